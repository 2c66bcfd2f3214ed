import { beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { trouverChromium } from './navigateur';
import { sessionDesEssais } from './essais';
import { ICONES } from '../src/kit/icones';
import { EMBLEME, cheminPixels, svgLogoPixel } from '../src/kit/embleme';

const session = sessionDesEssais();
let page: Page;

beforeAll(async () => {
  page = await session.page('/tests-navigateur/pages/styles.html');
});

async function preparer(options: { schema: 'light' | 'dark'; mouvement?: 'reduce' | 'no-preference'; attributs?: Record<string, string> }) {
  await page.emulateMedia({ colorScheme: options.schema, reducedMotion: options.mouvement ?? 'no-preference' });
  await page.evaluate((attributs) => {
    const racine = document.documentElement;
    for (const nom of [...racine.getAttributeNames()]) if (nom.startsWith('data-')) racine.removeAttribute(nom);
    for (const [nom, valeur] of Object.entries(attributs)) racine.setAttribute(nom, valeur);
  }, options.attributs ?? {});
}

const style = (selecteur: string, propriete: string) =>
  page.evaluate(
    ([s, p]) => getComputedStyle(document.querySelector(s!)!).getPropertyValue(p!),
    [selecteur, propriete] as const,
  );

describe('harness', () => {
  it('drives the Chromium found on PATH', async () => {
    expect(trouverChromium()).toMatch(/chromium/);
    expect(await page.evaluate(() => navigator.userAgent)).toMatch(/Chrome\//);
  });
});

describe('light and dark switch', () => {
  it.each([
    { schema: 'light', theme: undefined, fond: 'rgb(250, 252, 250)', mode: 'light' },
    { schema: 'dark', theme: undefined, fond: 'rgb(20, 28, 25)', mode: 'dark' },
    { schema: 'dark', theme: 'light', fond: 'rgb(250, 252, 250)', mode: 'light' },
    { schema: 'light', theme: 'dark', fond: 'rgb(20, 28, 25)', mode: 'dark' },
    { schema: 'dark', theme: 'dark', fond: 'rgb(20, 28, 25)', mode: 'dark' },
  ] as const)('system $schema with data-theme $theme is $mode', async ({ schema, theme, fond, mode }) => {
    await preparer({ schema, attributs: theme ? { 'data-theme': theme } : {} });
    expect(await style('html', 'color-scheme')).toBe(mode);
    // The body fades between themes; the card has no transition and shows the token at once.
    expect(await style('#carte', 'background-color')).toBe(fond);
    expect((await style('html', '--bg')).trim()).toBe(mode === 'dark' ? '#0d1311' : '#edf1ee');
  });

  it('colours follow the palette the design writes, dark set under dark', async () => {
    await preparer({ schema: 'light', attributs: { 'data-theme': 'dark' } });
    await page.evaluate(() => {
      document.documentElement.style.setProperty('--pl-surface', '#ff0000');
      document.documentElement.style.setProperty('--pd-surface', '#0000ff');
    });
    expect(await style('#carte', 'background-color')).toBe('rgb(0, 0, 255)');
    await page.evaluate(() => document.documentElement.removeAttribute('data-theme'));
    expect(await style('#carte', 'background-color')).toBe('rgb(255, 0, 0)');
    await page.evaluate(() => document.documentElement.removeAttribute('style'));
  });

  it.each([
    { cartes: 'contour', ombre: 'rgb(41, 54, 47) 0px 0px 0px 1px' },
    { cartes: 'plat', ombre: 'none' },
  ])('in dark mode, cards "$cartes" show $ombre', async ({ cartes, ombre }) => {
    await preparer({ schema: 'dark', attributs: { 'data-cartes': cartes } });
    expect(await style('#carte', 'box-shadow')).toBe(ombre);
  });

  it('hidden zone labels disappear and tighten the zone', async () => {
    await preparer({ schema: 'light' });
    expect(await style('#etiquette', 'display')).not.toBe('none');
    expect(await style('#zone', 'padding-top')).toBe('26px');
    await preparer({ schema: 'light', attributs: { 'data-etiquettes': 'masquees' } });
    expect(await style('#etiquette', 'display')).toBe('none');
    expect(await style('#zone', 'padding-top')).toBe('14px');
  });
});

describe('base rules', () => {
  it('[hidden] wins over a class that sets a display', async () => {
    await preparer({ schema: 'light' });
    expect(await style('#cache', 'display')).toBe('none');
    expect(await style('#pastille', 'display')).toBe('none');
    await page.evaluate(() => document.querySelector('#pastille')!.removeAttribute('hidden'));
    expect(await style('#pastille', 'display')).toBe('inline-flex');
  });

  it('the pixel captions use the packaged pixel font, served by the page itself', async () => {
    expect(await style('#pixel', 'text-transform')).toBe('uppercase');
    const charge = await page.evaluate(async () => {
      await document.fonts.load('11px Silkscreen', 'QUOI');
      return document.fonts.check('11px Silkscreen', 'QUOI');
    });
    expect(charge).toBe(true);
  });
});

const SOUS_ENSEMBLES = {
  vietnamese:
    'U+102-103, U+110-111, U+128-129, U+168-169, U+1A0-1A1, U+1AF-1B0, U+300-301, U+303-304, U+308-309, U+323, U+329, U+1EA0-1EF9, U+20AB',
  'latin-ext':
    'U+100-2BA, U+2BD-2C5, U+2C7-2CC, U+2CE-2D7, U+2DD-2FF, U+304, U+308, U+329, U+1D00-1DBF, U+1E00-1E9F, U+1EF2-1EFF, U+2020, U+20A0-20AB, U+20AD-20C0, U+2113, U+2C60-2C7F, U+A720-A7FF',
  latin:
    'U+0-FF, U+131, U+152-153, U+2BB-2BC, U+2C6, U+2DA, U+2DC, U+304, U+308, U+329, U+2000-206F, U+20AC, U+2122, U+2191, U+2193, U+2212, U+2215, U+FEFF, U+FFFD',
} as const;

/** A unicode range as a sorted list of "first-last" code points, whatever the text's spelling. */
const plages = (texte: string) =>
  texte
    .split(',')
    .map((p) => {
      const [debut, fin = debut] = p.trim().replace(/^U\+/i, '').split('-') as [string, string?];
      return `${parseInt(debut, 16)}-${parseInt(fin!, 16)}`;
    })
    .sort();

describe('font faces', () => {
  it.each([
    { famille: 'Bricolage Grotesque Variable', graisse: '200 800', sous: ['vietnamese', 'latin-ext', 'latin'] },
    { famille: 'Instrument Sans', graisse: '400', sous: ['latin-ext', 'latin'] },
    { famille: 'Instrument Sans', graisse: '500', sous: ['latin-ext', 'latin'] },
    { famille: 'Instrument Sans', graisse: '600', sous: ['latin-ext', 'latin'] },
    { famille: 'Silkscreen', graisse: '400', sous: ['latin-ext', 'latin'] },
  ] as const)('$famille $graisse covers its subsets exactly', async ({ famille, graisse, sous }) => {
    const faces = await page.evaluate(
      ([f, g]) =>
        [...document.fonts]
          .filter((face) => face.family.replace(/["']/g, '') === f && face.weight === g)
          .map((face) => ({ style: face.style, affichage: face.display, plage: face.unicodeRange })),
      [famille, graisse] as const,
    );
    expect(faces.map((f) => [f.style, f.affichage])).toEqual(sous.map(() => ['normal', 'swap']));
    expect(faces.map((f) => plages(f.plage)).sort()).toEqual(sous.map((s) => plages(SOUS_ENSEMBLES[s])).sort());
  });
});

/** Adds an entrance item at cascade position 8 (360 ms delay) and reads its opacity at the next frame. */
const opaciteEntree = () =>
  page.evaluate(async () => {
    const liste = document.querySelector('#liste')!;
    liste.replaceChildren();
    const li = document.createElement('li');
    li.className = 'apparait';
    li.style.setProperty('--i', '8');
    li.textContent = 'Volet';
    liste.append(li);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
    return Number(getComputedStyle(li).opacity);
  });

describe('motion', () => {
  it('entrance items cascade with normal motion', async () => {
    await preparer({ schema: 'light' });
    expect(await opaciteEntree()).toBe(0);
  });

  const casImmediats: { cas: string; mouvement: 'reduce' | 'no-preference'; attributs: Record<string, string> }[] = [
    { cas: 'the system asks for reduced motion', mouvement: 'reduce', attributs: {} },
    { cas: 'the design has no motion', mouvement: 'no-preference', attributs: { 'data-anim': 'aucune' } },
    { cas: 'the design has reduced motion', mouvement: 'no-preference', attributs: { 'data-anim': 'reduites' } },
  ];
  it.each(casImmediats)('items appear at once when $cas', async ({ mouvement, attributs }) => {
    await preparer({ schema: 'light', mouvement, attributs });
    expect(await opaciteEntree()).toBe(1);
  });

  it('an item that has come in shows its own opacity and transform again', async () => {
    await preparer({ schema: 'light' });
    const apres = await page.evaluate(async () => {
      const liste = document.querySelector('#liste')!;
      liste.replaceChildren();
      const li = document.createElement('li');
      li.className = 'apparait';
      li.style.setProperty('--i', '1');
      // What a dimmed schedule rule and a pressed scene button set on themselves.
      li.style.opacity = '0.55';
      li.style.transform = 'scale(0.96)';
      liste.append(li);
      const pendant = Number(getComputedStyle(li).opacity);
      await Promise.all(li.getAnimations().map((a) => a.finished));
      const s = getComputedStyle(li);
      return { pendant, opacite: s.opacity, transformation: s.transform };
    });
    expect(apres).toEqual({ pendant: 0, opacite: '0.55', transformation: 'matrix(0.96, 0, 0, 0.96, 0, 0)' });
  });

  it('under the system preference the status dot does not pulse', async () => {
    await preparer({ schema: 'light', mouvement: 'no-preference' });
    expect(await page.evaluate(() => document.querySelector('#point')!.getAnimations({ subtree: true }).length)).toBe(1);
    await preparer({ schema: 'light', mouvement: 'reduce' });
    await page.waitForFunction(() => document.querySelector('#point')!.getAnimations({ subtree: true }).length === 0, null, { timeout: 2000 });
  });
});

describe('drawings', () => {
  it('every icon stays inside its 24 by 24 grid and draws something', async () => {
    const cadres = await page.evaluate((icones) => {
      const ns = 'http://www.w3.org/2000/svg';
      const svg = document.createElementNS(ns, 'svg');
      svg.setAttribute('viewBox', '0 0 24 24');
      document.body.append(svg);
      const resultat: Record<string, number[]> = {};
      for (const [nom, d] of Object.entries(icones)) {
        const chemin = document.createElementNS(ns, 'path');
        chemin.setAttribute('d', d);
        svg.append(chemin);
        const b = chemin.getBBox();
        resultat[nom] = [b.x, b.y, b.x + b.width, b.y + b.height];
      }
      svg.remove();
      return resultat;
    }, ICONES);
    for (const [nom, [x0, y0, x1, y1]] of Object.entries(cadres) as [string, number[]][]) {
      expect([nom, x0! >= 0 && y0! >= 0 && x1! <= 24 && y1! <= 24]).toEqual([nom, true]);
      expect([nom, x1! - x0! + (y1! - y0!) > 2]).toEqual([nom, true]);
    }
  });

  it('the page icon is the full emblem, served as SVG', async () => {
    const reponse = await page.request.get(session.serveur.url('/logo-pixel.svg'));
    expect(reponse.headers()['content-type']).toBe('image/svg+xml');
    const texte = await reponse.text();
    expect(texte).toBe(svgLogoPixel());
    expect(texte).toContain(`d="${cheminPixels(EMBLEME)}"`);
  });
});

describe('sheet animations on a wide window', () => {
  it('a closing sheet shrinks about its own centre, which stays at the centre of the window', async () => {
    const feuilles = await session.page('/tests-navigateur/pages/kit.html?feuilles');
    await feuilles.waitForFunction(() => window.essai?.pret === true);
    await feuilles.waitForFunction(() => document.querySelector('.feuille')!.getAnimations().length === 0);
    const centres = await feuilles.evaluate(async () => {
      const feuille = document.querySelector('.feuille:not(.large)') as HTMLElement;
      const centre = () => {
        const r = feuille.getBoundingClientRect();
        return [r.left + r.width / 2 - innerWidth / 2, r.top + r.height / 2 - innerHeight / 2, r.width];
      };
      const repos = centre();
      (feuille.querySelector('button.fermer') as HTMLElement).click();
      let animation: Animation | undefined;
      for (let i = 0; i < 20 && !animation; i++) {
        await new Promise((r) => requestAnimationFrame(r));
        animation = feuille.getAnimations()[0];
      }
      animation!.pause();
      animation!.currentTime = 150;
      return { repos, fin: centre() };
    });
    await feuilles.close();
    expect(centres.repos.slice(0, 2).map(Math.round)).toEqual([0, 0]);
    // Near the end of the close the sheet is visibly smaller, yet still centred.
    expect(centres.fin[2]!).toBeLessThan(centres.repos[2]! - 8);
    expect(centres.fin.slice(0, 2).map((v) => Math.abs(v!) < 1)).toEqual([true, true]);
  });
});

describe('command button ripple', () => {
  it.each([{ echelle: 1 }, { echelle: 1.5 }])(
    'at interface scale $echelle the ripple is centred on the press and as large as the button',
    async ({ echelle }) => {
      const kit = await session.page('/tests-navigateur/pages/kit.html');
      await kit.waitForFunction(() => window.essai?.pret === true);
      await kit.evaluate((e) => document.documentElement.style.setProperty('--echelle', String(e)), echelle);
      const cadre = (await kit.getByRole('button', { name: 'Tout monter (maintenir appuyé)' }).boundingBox())!;
      const appui = { x: cadre.x + cadre.width * 0.25, y: cadre.y + cadre.height * 0.4 };
      await kit.mouse.move(appui.x, appui.y);
      await kit.mouse.down();
      await kit.waitForFunction(() => document.querySelector('.ripple') !== null);
      const onde = await kit.evaluate(() => {
        const r = document.querySelector('.ripple')!.getBoundingClientRect();
        const cote = (document.querySelector('.ripple') as HTMLElement).offsetWidth;
        return { x: r.left + r.width / 2, y: r.top + r.height / 2, cote };
      });
      await kit.mouse.up();
      await kit.close();
      expect(Math.abs(onde.x - appui.x)).toBeLessThan(1.5);
      expect(Math.abs(onde.y - appui.y)).toBeLessThan(1.5);
      expect(Math.abs(onde.cote * echelle - Math.max(cadre.width, cadre.height))).toBeLessThan(1.5);
    },
  );
});

describe('sheets under the interface scale', () => {
  it.each([
    { cas: 'a bottom sheet on a narrow window', largeur: 600, hauteur: 500 },
    { cas: 'a centred dialog on a wide window', largeur: 800, hauteur: 600 },
  ])('with long content, $cas stays inside the window at scale 1.3', async ({ largeur, hauteur }) => {
    const feuilles = await session.page('/tests-navigateur/pages/kit.html?feuilles');
    await feuilles.setViewportSize({ width: largeur, height: hauteur });
    await feuilles.waitForFunction(() => window.essai?.pret === true);
    const cadres = await feuilles.evaluate(async () => {
      document.documentElement.style.setProperty('--echelle', '1.3');
      for (const corps of document.querySelectorAll('.feuille .corps')) {
        const long = document.createElement('div');
        long.style.height = '2000px';
        corps.append(long);
      }
      await Promise.all(document.getAnimations().map((a) => a.finished));
      return [...document.querySelectorAll('.feuille')].map((f) => {
        const r = f.getBoundingClientRect();
        return [r.left, r.top, r.right, r.bottom].map(Math.round);
      });
    });
    await feuilles.close();
    expect(cadres).toHaveLength(2);
    for (const [gauche, haut, droite, bas] of cadres) {
      expect([gauche! >= 0, haut! >= 0, droite! <= largeur, bas! <= hauteur]).toEqual([true, true, true, true]);
    }
  });
});
