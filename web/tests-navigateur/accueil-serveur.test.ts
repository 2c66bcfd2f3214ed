import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { enregistrerSuivi, ouvrirAccueil, releve } from './accueil/outils';
import { demarrerServeurTest, type ServeurTest } from '../serveur-test/serveur';
import { seConnecter } from '../serveur-test/aides';

const session = sessionDesEssais();
let serveur: ServeurTest;

beforeAll(async () => {
  serveur = await demarrerServeurTest({ origines: [session.serveur.origine] });
});
afterAll(async () => {
  await serveur?.arreter();
});
beforeEach(async () => {
  await serveur.controle.reinitialiser();
});

/** The desktop program's page signed in to the test home server with a stored session. */
async function ouvrir(compte: 'admin' | 'membre' = 'admin'): Promise<Page> {
  const { jeton } = await seConnecter(serveur.adresse, compte);
  return ouvrirAccueil(session, {
    bureau: true,
    stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': jeton },
  });
}

const tuile = (id: string) => `.volet[data-volet="${id}"]`;
const attendreFin = (page: Page) =>
  page.waitForFunction(
    () => {
      const r = (window as unknown as { releveSuivi: { visible: boolean }[] }).releveSuivi;
      return r.length > 2 && !r[r.length - 1]!.visible;
    },
    null,
    { timeout: 8000 },
  );

describe('home screen against the test home server', () => {
  it('shows the household and follows a command through the server’s messages', async () => {
    const page = await ouvrir();
    expect(await page.locator('.entete h1').textContent()).toMatch(/, Alice$/);
    expect(await page.locator('.entete .titres p').textContent()).toBe('Foyer Maison Test · 5 volets');
    await page.waitForSelector(tuile('v-salon-1'));
    serveur.controle.viderRequetes();
    await enregistrerSuivi(page, 'v-salon-1');
    await page.locator(`${tuile('v-salon-1')} button.cmd.down`).click();
    await attendreFin(page);
    const r = await releve(page);
    const textes = r.filter((x) => x.visible).map((x) => x.texte);
    expect(textes.slice(0, 3)).toEqual(['Envoyé', 'Reçu', 'Exécuté']);
    expect(r.some((x) => x.err)).toBe(false);
    expect(r.find((x) => x.texte === 'Envoyé')!.t).toBeLessThan(150);

    const envoi = serveur.controle.requetes.find((q) => q.methode === 'POST' && q.chemin.endsWith('/commandes'));
    expect(JSON.parse(envoi!.corps.toString())).toEqual({ cible: { type: 'volet', id: 'v-salon-1' }, action: 'descendre' });
    // The shutter's movement and the journal entry came back over the stream.
    expect(await page.locator(`${tuile('v-salon-1')} .derniere b`).textContent()).toBe('descendre');
    await page.waitForFunction(() => document.querySelector('.journal ol li')?.textContent?.includes('exécuté'));
    await page.close();
  });

  it('a command the server refuses shows Carte injoignable and the server’s message', async () => {
    const page = await ouvrir();
    await page.waitForSelector(tuile('v-cuisine'));
    serveur.controle.forcer({
      methode: 'POST',
      chemin: '/api/v1/foyers/f-maison/commandes',
      statut: 403,
      corps: { detail: { motif: 'interdit', message: 'Vous ne pouvez pas commander ce volet.' } },
    });
    await enregistrerSuivi(page, 'v-cuisine');
    await page.locator(`${tuile('v-cuisine')} button.cmd.up`).click();
    await page.waitForSelector(`${tuile('v-cuisine')} .suivi.err`, { timeout: 3000 });
    expect(await page.locator(`${tuile('v-cuisine')} .suivi .lib`).textContent()).toBe('Carte injoignable');
    await page.waitForSelector('.toast.erreur');
    expect(await page.locator('.toast.erreur').textContent()).toContain('Vous ne pouvez pas commander ce volet.');
    await attendreFin(page);
    await page.close();
  });

  it('a shutter the member may not command fails on its channel', async () => {
    const page = await ouvrir('membre');
    await page.waitForSelector(tuile('v-cuisine'));
    await page.locator(`${tuile('v-cuisine')} button.cmd.down`).click();
    await page.waitForSelector(`${tuile('v-cuisine')} .suivi.err`, { timeout: 3000 });
    expect(await page.locator(`${tuile('v-cuisine')} .suivi .lib`).textContent()).toBe('Carte injoignable');
    await page.waitForSelector('.toast.erreur');
    expect(await page.locator('.toast.erreur').textContent()).toContain('non exécuté');
    await page.close();
  });

  it('the timer sheet starts on a target the household has, and the server gets that one', async () => {
    await serveur.controle.reinitialiser((e) => {
      for (const f of e.foyers) f.groupes = [];
    });
    const page = await ouvrir();
    await page.locator('.scene.minut').click();
    const feuille = page.locator('[role="dialog"][aria-label="Minuterie"]');
    await feuille.waitFor();
    expect(await feuille.locator('select').inputValue()).toBe('piece:p-salon');
    expect(await feuille.locator('.resume b').first().textContent()).toBe('Salon descend');
    serveur.controle.viderRequetes();
    await feuille.locator('button', { hasText: 'Programmer' }).click();
    await page.locator('.chip.minuterie').waitFor();
    const envoi = serveur.controle.requetes.find((q) => q.methode === 'POST' && q.chemin.endsWith('/minuteries'));
    expect(JSON.parse(envoi!.corps.toString())).toMatchObject({ cible: { type: 'piece', id: 'p-salon' }, action: 'descendre' });
    await page.close();
  });

  it('a shutter on an offline board turns to failure when the server reports it', async () => {
    serveur.controle.carteHorsLigne('c-etage');
    const page = await ouvrir();
    await page.waitForSelector(tuile('v-chambre'));
    await enregistrerSuivi(page, 'v-chambre');
    await page.locator(`${tuile('v-chambre')} button.cmd.up`).click();
    await page.waitForSelector(`${tuile('v-chambre')} .suivi.err`, { timeout: 4000 });
    const r = await releve(page);
    expect(r.find((x) => x.err)!.t).toBeGreaterThan(1200);
    expect(r.filter((x) => x.visible && !x.err).map((x) => x.texte)).toEqual(['Envoyé']);
    await page.close();
  });
});

describe('home screen of a household of many rooms', () => {
  let grand: ServeurTest;
  beforeAll(async () => {
    grand = await demarrerServeurTest({ origines: [session.serveur.origine], foyer: 60 });
  });
  afterAll(async () => {
    await grand?.arreter();
  });

  it('shows every block in view in the first frame, every other tile a moment later, in keyboard order', async () => {
    const { jeton } = await seConnecter(grand.adresse, 'admin');
    const page = await ouvrirAccueil(session, {
      bureau: true,
      stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': grand.adresse, 'fv.jeton': jeton },
    });
    // Back to the home screen from another one, looked at in each frame from the click on.
    const images = await page.evaluate(async () => {
      const image = () => new Promise((r) => requestAnimationFrame(r));
      const onglet = (nom: string) =>
        [...document.querySelectorAll<HTMLElement>('aside button')].find((b) => b.textContent?.trim() === nom)!;
      onglet('Journal').click();
      while (document.querySelector('.disposition')) await image();
      onglet('Accueil').click();
      const vues: { vides: { id: string; haut: number }[]; tuiles: number }[] = [];
      while (vues.length < 300) {
        await image();
        const blocs = [...document.querySelectorAll<HTMLElement>('.disposition [data-bloc]')];
        if (blocs.length === 0) continue;
        const vides = blocs
          .filter((b) => !b.querySelector('.contenu-bloc > *'))
          .map((b) => ({ id: b.dataset['bloc'] ?? '', haut: b.getBoundingClientRect().top }));
        vues.push({ vides, tuiles: document.querySelectorAll('.disposition .volet').length });
        if (vides.length === 0) break;
      }
      return vues;
    });
    expect(images[0]!.vides.filter((v) => v.haut < 900)).toEqual([]);
    expect(images.at(-1)).toEqual({ vides: [], tuiles: 60 });
    // Every room holds its shutters, and the keyboard goes from one room to the next.
    const pieces = await page.evaluate(() =>
      [...document.querySelectorAll<HTMLElement>('.disposition [data-bloc^="piece:"]')].map((b) => ({
        id: b.dataset['bloc'],
        volets: [...b.querySelectorAll<HTMLElement>('.volet')].map((v) => v.dataset['volet']),
      })),
    );
    expect(pieces.map((p) => p.volets.length)).toEqual(pieces.map(() => 3));
    const derniere = pieces.at(-2)!;
    await page.locator(`${tuile(derniere.volets.at(-1)!)} button.cmd.down`).focus();
    await page.keyboard.press('Tab');
    expect(
      await page.evaluate(() => {
        const b = document.activeElement as HTMLElement;
        return [b.closest<HTMLElement>('.volet')?.dataset['volet'], b.textContent?.trim()];
      }),
    ).toEqual([pieces.at(-1)!.volets[0], 'Monter']);
    await page.close();
  });

  it('a room block far below the view starts no transitions until it comes near, then does', async () => {
    const { jeton } = await seConnecter(grand.adresse, 'admin');
    const page = await ouvrirAccueil(session, {
      bureau: true,
      animations: true,
      stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': grand.adresse, 'fv.jeton': jeton },
    });
    const dernier = '.disposition [data-bloc="piece:p-20"]';
    const transition = (bloc: string) =>
      page.locator(`${bloc} .volet .tablier`).first().evaluate((e) => getComputedStyle(e).transitionDuration);
    await page.waitForSelector(`${dernier}.loin`);
    expect(await transition(dernier)).toBe('0s');
    // The first room, near the top, keeps the apron's transitions.
    expect(await transition('.disposition [data-bloc="piece:p-1"]')).toBe('1.25s, 0.8s');

    await page.locator(dernier).scrollIntoViewIfNeeded();
    await page.waitForSelector(`${dernier}:not(.loin)`);
    expect(await transition(dernier)).toBe('1.25s, 0.8s');
    // Far or near, every tile follows a command of all the shutters to its end.
    await page.locator('.groupe.tous button', { hasText: 'Tout descendre' }).press('Enter');
    await page.waitForFunction(
      () => [...document.querySelectorAll('.disposition .volet .suivi .lib')].every((e) => e.textContent === 'Exécuté'),
      null,
      { timeout: 15_000 },
    );
    await page.close();
  });
});
