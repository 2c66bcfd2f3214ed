// Applying a design in the real browser: the stylesheet's tokens pick up what
// appliquerDesign writes, and the computed colours of real elements move.
import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { DESIGN_DEFAUT, type Design } from '../src/apparence/design';
import { PALETTES, lireCouleur, paletteDuFond, tonsAccent } from '../src/apparence/theme';

const session = sessionDesEssais();
let page: Page;

beforeAll(async () => {
  page = await session.page('/tests-navigateur/pages/styles.html');
});

const rgb = (couleur: string) => `rgb(${lireCouleur(couleur).join(', ')})`;

async function appliquer(changes: Partial<Design>) {
  const design: Design = { ...DESIGN_DEFAUT, ...changes };
  // Given as text so that the test runner does not rewrite the import for Node.
  await page.evaluate(
    `import('/src/apparence/appliquerDesign.ts').then((m) => m.appliquerDesign(${JSON.stringify(design)}))`,
  );
}

/**
 * The computed value of a property once it has settled on the expected one
 * (the page's colour transitions may still be running), or the value it
 * shows after two seconds, for the assertion to report.
 */
async function calcule(selecteur: string, propriete: string, attendu: string): Promise<string> {
  const lire = ([s, p]: readonly [string, string]) => {
    const el = document.querySelector(s)!;
    el.removeAttribute('hidden');
    return getComputedStyle(el).getPropertyValue(p);
  };
  try {
    await page.waitForFunction(([s, p, a]) => {
      const el = document.querySelector(s!)!;
      el.removeAttribute('hidden');
      return getComputedStyle(el).getPropertyValue(p!) === a;
    }, [selecteur, propriete, attendu] as const, { timeout: 2000 });
  } catch {
    // Reported by the assertion below.
  }
  return page.evaluate(lire, [selecteur, propriete] as const);
}

/** Checks that a computed property reaches the expected value. */
async function attendre(selecteur: string, propriete: string, attendu: string) {
  expect(await calcule(selecteur, propriete, attendu)).toBe(attendu);
}

describe('appliquerDesign in Chromium', () => {
  it('moves the page and card colours, both sets, and the accent badge', async () => {
    await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
    // Before any design: the stylesheet's fallbacks, the table's uncorrected main colour.
    await attendre('body', 'background-color', rgb(PALETTES.lichen.clair.bg));
    await attendre('#pastille', 'color', rgb('#1d7a54'));

    await appliquer({});
    await attendre('#pastille', 'color', rgb('#1a6e4c'));

    await appliquer({ fond: 'ocean', accent: '#c2185b' });
    await attendre('body', 'background-color', rgb(PALETTES.ocean.clair.bg));
    await attendre('#carte', 'background-color', rgb(PALETTES.ocean.clair.surface));
    const tons = tonsAccent('#c2185b', PALETTES.ocean.clair, false);
    await attendre('#pastille', 'color', rgb(tons.texte));
    await attendre('#pastille', 'background-color', rgb(tons.doux));

    // The dark set is already written: the system preference alone switches to it.
    await page.emulateMedia({ colorScheme: 'dark', reducedMotion: 'reduce' });
    await attendre('body', 'background-color', rgb(PALETTES.ocean.sombre.bg));
    await attendre('#pastille', 'color', rgb(tonsAccent('#c2185b', PALETTES.ocean.sombre, true).texte));

    // A forced light theme wins over the dark preference, and back to automatic follows it again.
    await appliquer({ fond: 'ocean', accent: '#c2185b', theme: 'light' });
    await attendre('body', 'background-color', rgb(PALETTES.ocean.clair.bg));
    await appliquer({ fond: 'ocean', accent: '#c2185b', theme: 'auto' });
    await attendre('body', 'background-color', rgb(PALETTES.ocean.sombre.bg));
  });

  it('tints the background with the main colour and scales the corners', async () => {
    await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
    await appliquer({ fond: 'accent', accent: '#1d7a54', rayon: 2 });
    await attendre('body', 'background-color', rgb('#e0e8e6'));
    await attendre('#carte', 'border-top-left-radius', '28px');
    await appliquer({ fond: 'accent', accent: '#c2185b', rayon: 0, cartes: 'plat' });
    await attendre('body', 'background-color', rgb(paletteDuFond('accent', '#c2185b').clair.bg));
    await attendre('#carte', 'border-top-left-radius', '0px');
    await attendre('#carte', 'box-shadow', 'none');
  });
});
