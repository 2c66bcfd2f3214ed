// Opening the real frame on the planning screen in Chromium, with the page's
// clock fixed at a chosen local time (timers keep running).
import type { Page } from 'playwright-core';
import { PAGE_CADRE } from '../cadre.outils';
import { preparerPage, type Session } from '../navigateur';
import { attendreAccueil, magasins } from '../accueil/outils';

export interface OptionsPlanning {
  /** The page's fixed clock (a local time of the browser's Europe/Paris zone). */
  maintenant?: Date;
  /** Local storage to start from; the demonstration signed in by default. */
  stockage?: Record<string, unknown>;
  largeur?: number;
  /** Makes the page take itself for the desktop program. */
  bureau?: boolean;
}

/** A new tab on the frame's planning screen. */
export async function ouvrirPlanning(
  session: Pick<Session, 'navigateur' | 'serveur'>,
  o: OptionsPlanning = {},
): Promise<Page> {
  const page = await session.navigateur.contexte.newPage();
  await preparerPage(page, {
    largeur: o.largeur ?? 1280,
    hauteur: 900,
    mouvementReduit: true,
    stockage: o.stockage ?? { 'fv.connecte': true, 'fv.mode': 'demo' },
    bureau: o.bureau ?? false,
  });
  if (o.maintenant) await page.clock.setFixedTime(o.maintenant);
  await page.goto(session.serveur.url(PAGE_CADRE));
  await attendreAccueil(page);
  await magasins(page, "etat.aller('planning')");
  await page.waitForSelector('.planning .onglets-int');
  return page;
}

/** The texts of the elements matching a selector, blanks collapsed. */
export async function textes(page: Page, selecteur: string): Promise<string[]> {
  const t = await page.locator(selecteur).allTextContents();
  return t.map((x) => x.replace(/\s+/g, ' ').trim());
}

/** The open sheet titled `titre`. */
export const feuille = (page: Page, titre: string) => page.locator(`[role="dialog"][aria-label="${titre}"]`);
