import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';

const session = sessionDesEssais({ hasTouch: true });

async function ouvrir(chemin: string, avant?: (page: Page) => Promise<void>): Promise<Page> {
  const page = await session.navigateur.contexte.newPage();
  await avant?.(page);
  await page.goto(session.serveur.url(chemin));
  await page.waitForFunction(() => window.essai?.pret === true);
  return page;
}

describe('plateforme in a real page', () => {
  it.each([
    { cas: 'an ordinary browser', global: false, attendu: 'web' },
    { cas: 'a page carrying the desktop bridge global', global: true, attendu: 'bureau' },
  ])('is $attendu in $cas', async ({ global, attendu }) => {
    const page = await ouvrir('/tests-navigateur/pages/kit.html', async (p) => {
      if (global)
        await p.addInitScript(() =>
          Object.defineProperty(window, '__TARVANE_BUREAU__', { value: Object.freeze({ fenetre: 'main' }) }),
        );
    });
    expect(await page.evaluate(() => window.essai.plateforme)).toBe(attendu);
    await page.close();
  });
});

describe('hold-to-confirm under a real touch', () => {
  async function toucher(page: Page, glisser: boolean): Promise<number> {
    const cadre = (await page.getByRole('button', { name: 'Tout monter (maintenir appuyé)' }).boundingBox())!;
    const cdp = await page.context().newCDPSession(page);
    const x = cadre.x + cadre.width / 2;
    const y = cadre.y + cadre.height / 2;
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await page.waitForTimeout(150);
    if (glisser) {
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: y + 20 }] });
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [{ x, y: cadre.y + cadre.height + 80 }] });
    }
    await page.waitForTimeout(800);
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
    return page.evaluate(() => window.essai.envois);
  }

  // Inside an area without browser gestures no pointer cancel comes: only the
  // slide itself can end the hold of a touch the button has captured.
  it('a finger kept on the button sends one command; a finger sliding off sends none', async () => {
    const page = await ouvrir('/tests-navigateur/pages/kit.html?sansdefilement');
    expect(await toucher(page, false)).toBe(1);
    await page.evaluate(() => (window.essai.envois = 0));
    expect(await toucher(page, true)).toBe(0);
    await page.close();
  });
});

describe('Feuille layout', () => {
  it('is a centred dialog on wide windows and a bottom sheet on narrow ones, and locks the page while open', async () => {
    const page = await ouvrir('/tests-navigateur/pages/kit.html?feuilles');
    const cadres = () =>
      page.evaluate(() =>
        [...document.querySelectorAll('.feuille')].map((f) => {
          const r = f.getBoundingClientRect();
          return { largeur: Math.round(r.width), bas: Math.round(innerHeight - r.bottom), gauche: Math.round(r.left) };
        }),
      );
    await page.waitForTimeout(400);
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden');
    const larges = await cadres();
    expect(larges.map((c) => c.largeur)).toEqual([520, 720]);
    expect(larges[0]!.gauche).toBe((1100 - 520) / 2);
    expect(larges[0]!.bas).toBeGreaterThan(0);

    await page.setViewportSize({ width: 600, height: 760 });
    expect(await cadres()).toEqual([
      { largeur: 600, bas: 0, gauche: 0 },
      { largeur: 600, bas: 0, gauche: 0 },
    ]);
    expect(await page.locator('.poignee').first().isVisible()).toBe(true);

    for (let i = 0; i < 2; i++) await page.getByRole('button', { name: 'Fermer' }).last().click();
    await page.waitForFunction(() => document.querySelectorAll('.feuille').length === 0);
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('');
    await page.close();
  });
});
