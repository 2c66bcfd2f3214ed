// The built page's fonts in Chromium, served as the web site serves it: the faces the first
// screen draws with come from index.html's preloads, each fetched once, and the page fetches
// no face it does not draw with (no other subset, no other weight).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  lancerNavigateur,
  preparerPage,
  servirConstruction,
  type Navigateur,
  type ServeurPages,
} from './navigateur';

let serveur: ServeurPages;
let navigateur: Navigateur;

beforeAll(async () => {
  serveur = await servirConstruction();
  navigateur = await lancerNavigateur();
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.fermer();
});

/** "instrument-sans-latin-400-normal" for ".../assets/instrument-sans-latin-400-normal-DRC__1Mx.woff2". */
const face = (adresse: string) => adresse.replace(/^.*\/assets\//, '').replace(/-[\w-]{8}\.woff2$/, '');

const PRECHARGEES = [
  'bricolage-grotesque-latin-wght-normal',
  'instrument-sans-latin-400-normal',
  'instrument-sans-latin-600-normal',
  'silkscreen-latin-400-normal',
];

describe('fonts of the first screen', () => {
  it.each([
    { ecran: 'the sign-in screen', stockage: {}, pret: 'button', deCss: [] },
    {
      ecran: 'the home screen of a stored demonstration session',
      stockage: { 'fv.connecte': true, 'fv.mode': 'demo' },
      pret: '.disposition .volet',
      deCss: ['instrument-sans-latin-500-normal'],
    },
  ])('$ecran: each face fetched once, the preloaded ones by their preload', async ({ stockage, pret, deCss }) => {
    const page = await navigateur.contexte.newPage();
    try {
      await preparerPage(page, { largeur: 1100, hauteur: 760, mouvementReduit: false, stockage, bureau: false });
      const demandees: string[] = [];
      page.on('request', (r) => {
        if (r.url().endsWith('.woff2')) demandees.push(face(r.url()));
      });
      await page.goto(serveur.url('/'));
      await page.locator(pret).first().waitFor();
      await page.evaluate(() => document.fonts.ready);
      await page.waitForTimeout(300);

      const lues = await page.evaluate(() => ({
        prechargees: [...document.querySelectorAll<HTMLLinkElement>('link[rel="preload"][as="font"]')].map(
          (l) => l.href,
        ),
        chargees: performance
          .getEntriesByType('resource')
          .filter((e) => e.name.endsWith('.woff2'))
          .map((e) => [e.name, (e as PerformanceResourceTiming).initiatorType]),
      }));
      expect(lues.prechargees.map(face).sort()).toEqual(PRECHARGEES);
      expect(demandees.sort()).toEqual([...PRECHARGEES, ...deCss].sort());
      // Taken from the preload (initiated by the link), not fetched again by the stylesheet.
      expect(lues.chargees.map(([nom, initiateur]) => [face(nom!), initiateur]).sort()).toEqual(
        [...PRECHARGEES.map((p) => [p, 'link']), ...deCss.map((p) => [p, 'css'])].sort(),
      );
    } finally {
      await page.close();
    }
  });
});
