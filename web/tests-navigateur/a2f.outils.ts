// Second-factor helpers of the browser tests: a code the server refuses, and
// the QR code drawn on the page read back into its text.
import type { Page } from 'playwright-core';
import jsQR from 'jsqr';
import { codeTotpPas, pasTotp } from '../serveur-test/outils';

/** A six-digit code that the server cannot take for the secret's current code. */
export function codeFaux(secret: string): string {
  const pas = pasTotp(Date.now());
  const proches = new Set([-2, -1, 0, 1, 2].map((d) => codeTotpPas(secret, pas + d)));
  for (let n = 0; ; n++) {
    const code = String(n).padStart(6, '0');
    if (!proches.has(code)) return code;
  }
}

/** Reads the QR code drawn on the page back into its text. */
export async function lireQr(page: Page, selecteur: string): Promise<string | null> {
  const image = await page.locator(selecteur).evaluate(async (svg) => {
    const texte = new XMLSerializer().serializeToString(svg);
    const img = new Image();
    img.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(texte);
    await img.decode();
    const cote = 400;
    const toile = document.createElement('canvas');
    toile.width = cote;
    toile.height = cote;
    const ctx = toile.getContext('2d')!;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(img, 0, 0, cote, cote);
    return { donnees: Array.from(ctx.getImageData(0, 0, cote, cote).data), cote };
  });
  const lu = jsQR(Uint8ClampedArray.from(image.donnees), image.cote, image.cote);
  return lu?.data ?? null;
}
