// Applying a design in the real browser: the stylesheet's tokens pick up what
// appliquerDesign writes, and the computed colours of real elements move.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { ouvrirSession, type Session } from './navigateur';
import { DESIGN_DEFAUT, type Design } from '../src/apparence/design';
import { PALETTES, lireCouleur, paletteDuFond, tonsAccent } from '../src/apparence/theme';

let session: Session;
let page: Page;

beforeAll(async () => {
  session = await ouvrirSession();
  page = await session.page('/tests-navigateur/pages/styles.html');
});
afterAll(async () => {
  await session?.fermer();
});

const rgb = (couleur: string) => `rgb(${lireCouleur(couleur).join(', ')})`;

async function appliquer(changes: Partial<Design>) {
  const design: Design = { ...DESIGN_DEFAUT, ...changes };
  await page.evaluate(async (d) => {
    const module = '/src/apparence/appliquerDesign.ts';
    const { appliquerDesign } = await import(/* @vite-ignore */ module);
    appliquerDesign(d);
  }, design);
}

async function calcule(selecteur: string, propriete: string): Promise<string> {
  return page.evaluate(
    ([s, p]) => {
      const el = document.querySelector(s!)!;
      el.removeAttribute('hidden');
      return getComputedStyle(el).getPropertyValue(p!);
    },
    [selecteur, propriete] as const,
  );
}

describe('appliquerDesign in Chromium', () => {
  it('moves the page and card colours, both sets, and the accent badge', async () => {
    await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
    // Before any design: the stylesheet's fallbacks, the table's uncorrected main colour.
    expect(await calcule('body', 'background-color')).toBe(rgb(PALETTES.lichen.clair.bg));
    expect(await calcule('#pastille', 'color')).toBe(rgb('#1d7a54'));

    await appliquer({});
    expect(await calcule('#pastille', 'color')).toBe(rgb('#1a6e4c'));

    await appliquer({ fond: 'ocean', accent: '#c2185b' });
    expect(await calcule('body', 'background-color')).toBe(rgb(PALETTES.ocean.clair.bg));
    expect(await calcule('#carte', 'background-color')).toBe(rgb(PALETTES.ocean.clair.surface));
    const tons = tonsAccent('#c2185b', PALETTES.ocean.clair, false);
    expect(await calcule('#pastille', 'color')).toBe(rgb(tons.texte));
    expect(await calcule('#pastille', 'background-color')).toBe(rgb(tons.doux));

    // The dark set is already written: the system preference alone switches to it.
    await page.emulateMedia({ colorScheme: 'dark', reducedMotion: 'reduce' });
    expect(await calcule('body', 'background-color')).toBe(rgb(PALETTES.ocean.sombre.bg));
    expect(await calcule('#pastille', 'color')).toBe(rgb(tonsAccent('#c2185b', PALETTES.ocean.sombre, true).texte));

    // A forced light theme wins over the dark preference, and back to automatic follows it again.
    await appliquer({ fond: 'ocean', accent: '#c2185b', theme: 'light' });
    expect(await calcule('body', 'background-color')).toBe(rgb(PALETTES.ocean.clair.bg));
    await appliquer({ fond: 'ocean', accent: '#c2185b', theme: 'auto' });
    expect(await calcule('body', 'background-color')).toBe(rgb(PALETTES.ocean.sombre.bg));
  });

  it('tints the background with the main colour and scales the corners', async () => {
    await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
    await appliquer({ fond: 'accent', accent: '#1d7a54', rayon: 2 });
    expect(await calcule('body', 'background-color')).toBe(rgb('#e0e8e6'));
    expect(await calcule('#carte', 'border-top-left-radius')).toBe('28px');
    await appliquer({ fond: 'accent', accent: '#c2185b', rayon: 0, cartes: 'plat' });
    expect(await calcule('body', 'background-color')).toBe(rgb(paletteDuFond('accent', '#c2185b').clair.bg));
    expect(await calcule('#carte', 'border-top-left-radius')).toBe('0px');
    expect(await calcule('#carte', 'box-shadow')).toBe('none');
  });
});
