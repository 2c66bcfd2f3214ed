import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { magasins, ouvrirAccueil } from './accueil/outils';

const session = sessionDesEssais();

/** The journal screen with a journal of six entries at known distances from now. */
async function ouvrirJournal(largeur = 1280): Promise<Page> {
  const page = await ouvrirAccueil(session, { largeur });
  await page.evaluate(() => {
    const { etat } = (window as unknown as { __cadre: { etat: Record<string, unknown> } }).__cadre;
    const m = Date.now();
    const h = 3_600_000;
    etat['journal'] = [
      { id: 'a', le: m - 10 * 60_000, source: 'android', qui: 'Camille', type: 'commande', texte: 'Salon 1 · monter', action: 'monter', volets: ['s1'], etat: 'ok' },
      { id: 'b', le: m - 2 * h, source: 'bureau', qui: 'Clément', type: 'commande', texte: 'Baies vitrées · descendre', action: 'descendre', volets: ['s1', 's2'], etat: 'erreur', detail: 'carte injoignable' },
      { id: 'c', le: m - 30 * h, source: 'automatisme', qui: 'Minuterie', type: 'commande', texte: 'Minuterie · Salon 3 descend', action: 'descendre', volets: ['s3'], etat: 'ok' },
      { id: 'd', le: m - 72 * h, source: 'bouton', qui: 'Bouton physique', type: 'commande', texte: 'Cuisine groupé · monter', action: 'monter', volets: ['c1'], etat: 'ok' },
      { id: 'e', le: m - 240 * h, source: 'web', qui: 'Clément', type: 'connexion', texte: 'Connexion', etat: 'info' },
      { id: 'f', le: m - 960 * h, source: 'automatisme', qui: 'Automatisme', type: 'carte', texte: 'Carte hors ligne', etat: 'erreur' },
    ];
    (etat['aller'] as (e: string) => void).call(etat, 'journal');
  });
  await page.waitForSelector('.compte');
  return page;
}

const compte = (page: Page) => page.locator('.compte').textContent();
const badge = async (page: Page) => ((await page.locator('.compteur').count()) ? page.locator('.compteur').textContent() : null);
const ids = (page: Page) =>
  page.locator('.jour li .entree b').allTextContents();

describe('journal screen', () => {
  it('starts on 7 days with the filters open on a wide window, and follows the period', async () => {
    const page = await ouvrirJournal();
    expect(await page.locator('.filtres-btn').getAttribute('aria-expanded')).toBe('true');
    expect(await page.locator('.periode button[aria-pressed="true"]').textContent()).toBe('7 jours');
    expect(await compte(page)).toBe('4 événements');
    expect(await page.locator('.jour h2').first().textContent()).toBe('Aujourd’hui');
    expect(await page.locator('.jour li').first().textContent()).toContain('Salon 1 · monter');
    for (const [periode, attendu] of [
      ['24 h', '2 événements'],
      ['30 jours', '5 événements'],
      ['Tout', '6 événements'],
      ['7 jours', '4 événements'],
    ]) {
      await page.locator('.periode button', { hasText: periode }).click();
      expect(await compte(page)).toBe(attendu);
    }
    await page.close();
  });

  it('filters by shutter, person and origin, sources, with the badge count', async () => {
    const page = await ouvrirJournal();
    const [volet, personne] = [page.locator('.selects select').nth(0), page.locator('.selects select').nth(1)];

    await volet.selectOption({ label: 'Salon 1' });
    expect(await compte(page)).toBe('2 événements');
    expect(await badge(page)).toBe('1');
    await volet.selectOption({ label: 'Tous les volets' });

    // Origins match the entry's source: a timer's command counts as an automation.
    await personne.selectOption({ label: 'Automatisme' });
    expect(await compte(page)).toBe('1 événement');
    expect(await page.locator('.jour li').textContent()).toContain('Minuterie · Salon 3 descend');
    await personne.selectOption({ label: 'Bouton physique' });
    expect(await page.locator('.jour li').textContent()).toContain('Cuisine groupé · monter');
    await personne.selectOption({ label: 'Camille' });
    expect(await compte(page)).toBe('1 événement');
    expect(await page.locator('.jour li').textContent()).toContain('Salon 1 · monter');
    await personne.selectOption({ label: 'Tout le monde' });

    await page.locator('.sources .src', { hasText: 'Android' }).click();
    await page.locator('.sources .src', { hasText: 'Bureau' }).click();
    expect(await compte(page)).toBe('2 événements');
    expect(await badge(page)).toBe('2');
    expect(await page.locator('.sources .src[aria-pressed="true"] svg').count()).toBe(2);
    await volet.selectOption({ label: 'Salon 2' });
    expect(await badge(page)).toBe('3');
    expect(await compte(page)).toBe('1 événement');
    expect(await page.locator('.jour li').textContent()).toContain('non exécuté');

    await page.locator('.effacer').click();
    expect(await badge(page)).toBeNull();
    expect(await compte(page)).toBe('4 événements');
    expect(await page.locator('.periode button[aria-pressed="true"]').textContent()).toBe('7 jours');
    await page.close();
  });

  it('shows the empty box and clears from it', async () => {
    const page = await ouvrirJournal();
    await page.locator('.sources .src', { hasText: 'Admin' }).click();
    expect(await compte(page)).toBe('0 événement');
    expect(await page.locator('.vide').textContent()).toContain('Aucun événement ne correspond à ces filtres.');
    await page.locator('.vide .bouton').click();
    expect(await compte(page)).toBe('4 événements');
    await page.close();
  });

  it('puts a new live entry on top', async () => {
    const page = await ouvrirJournal();
    await magasins(page, 'etat.demoBoutonPhysique()');
    await page.waitForFunction(() => document.querySelector('.jour li')?.textContent?.includes('Tous · monter'), null, {
      timeout: 5000,
    });
    const premiere = page.locator('.jour li').first();
    expect(await premiere.textContent()).toContain('Bouton physique · Tous · monter');
    expect(await premiere.locator('.ok').textContent()).toBe('exécuté');
    expect(await premiere.locator('.src.up').count()).toBe(1);
    expect(await compte(page)).toBe('5 événements');
    await page.close();
  });

  it('starts with the filters closed on a narrow window', async () => {
    const page = await ouvrirJournal(600);
    expect(await page.locator('.filtres-btn').getAttribute('aria-expanded')).toBe('false');
    expect(await page.locator('.filtres').count()).toBe(0);
    await page.locator('.filtres-btn').click();
    await page.waitForSelector('.filtres');
    expect(await ids(page)).toHaveLength(4);
    await page.close();
  });
});
