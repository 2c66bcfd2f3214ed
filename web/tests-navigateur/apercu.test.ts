// Design previews in Chromium: every text they draw stays readable, for every
// proposed colour on every background, in the light and in the dark half.
import { describe, expect, it } from 'vitest';
import { rapportContraste, versHex } from '../src/apparence/theme';
import { sessionDesEssais } from './essais';

const session = sessionDesEssais();

interface Texte {
  cas: string;
  ou: string;
  couleur: string;
  fond: string;
}

const hex = (rgb: string) => versHex(...((rgb.match(/\d+/g) ?? []).map(Number) as [number, number, number]));

describe('design preview', () => {
  it('keeps every text at 4.5:1 at least, for every swatch and background, light and dark', async () => {
    const page = await session.page('/tests-navigateur/pages/apercu.html');
    await page.waitForSelector('body[data-pret]');
    const textes = await page.evaluate(() => {
      const r: Texte[] = [];
      for (const boite of document.querySelectorAll<HTMLElement>('[data-cas]')) {
        for (const moitie of boite.querySelectorAll<HTMLElement>('.moitie')) {
          const cote = moitie.classList.contains('sombre') ? 'sombre' : 'clair';
          const titre = moitie.querySelector('.titre')!;
          r.push({ cas: boite.dataset['cas']!, ou: cote + ' titre', couleur: getComputedStyle(titre).color, fond: getComputedStyle(moitie).backgroundColor });
          for (const touche of moitie.querySelectorAll('.touche')) {
            const s = getComputedStyle(touche);
            r.push({ cas: boite.dataset['cas']!, ou: cote + ' ' + touche.className, couleur: s.color, fond: s.backgroundColor });
          }
        }
      }
      return r;
    });
    expect(textes.length).toBe(Number(await page.locator('body').getAttribute('data-pret')) * 6);
    const faibles = textes
      .map((t) => ({ ...t, rapport: rapportContraste(hex(t.couleur), hex(t.fond)) }))
      .filter((t) => !(t.rapport >= 4.5));
    expect(faibles).toEqual([]);
  });
});
