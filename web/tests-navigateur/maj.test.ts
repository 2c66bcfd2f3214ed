// The update store and its sheet in the real frame, in Chromium: the web
// build's reload when `version.json` changes, the demonstration's simulated
// install, ignoring a version, and the sheet's own checks.
import { afterEach, describe, expect, it } from 'vitest';
import type { Page, Route } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { attendreAccueil, ouvrirAccueil } from './accueil/outils';

const session = sessionDesEssais();

/** Evaluates with the page's update store and the opening of its sheet (`window.__cadre`). */
function maj<T>(page: Page, f: string): Promise<T> {
  return page.evaluate(`(({ maj, ouvrirMisesAJour }) => (${f}))(window.__cadre)`) as Promise<T>;
}

/** What `version.json` answers, and the addresses it was asked for. */
interface VersionServie {
  version: string;
  statut: number;
  delai: number;
  demandes: string[];
}

const VERSION_JSON = /\/version\.json(\?|$)/;
let servie: VersionServie;

/** Every page of the browser gets `version.json` from `servie`. */
async function servirVersion(version: string): Promise<VersionServie> {
  servie = { version, statut: 200, delai: 0, demandes: [] };
  await session.navigateur.contexte.route(VERSION_JSON, async (route: Route) => {
    const s = servie;
    s.demandes.push(route.request().url());
    if (s.delai) await new Promise((r) => setTimeout(r, s.delai));
    await route.fulfill({ status: s.statut, contentType: 'application/json', body: JSON.stringify({ version: s.version }) });
  });
  return servie;
}

afterEach(async () => {
  await session.navigateur.contexte.unroute(VERSION_JSON);
});

const banniere = '.bandeau.maj';
const feuille = '[role="dialog"][aria-label="Mises à jour"]';
const pied = (page: Page) => page.locator(`${feuille} footer button`).allTextContents();
const texte = async (page: Page, selecteur: string) => (await page.locator(selecteur).textContent())?.trim();

async function avec(test: (page: Page) => Promise<void>): Promise<void> {
  const page = await ouvrirAccueil(session);
  try {
    await test(page);
  } finally {
    await page.close();
  }
}

describe('on the web', () => {
  it('offers Recharger once version.json changes, asked for with a cache breaker, and reloads the page', async () => {
    const s = await servirVersion('0.7.5');
    await avec(async (page) => {
      // The automatic check, 4 s after the session started: nothing newer.
      await page.waitForFunction(() => (window as any).__cadre.maj.etat === 'a-jour', null, { timeout: 8000 });
      expect(s.demandes).toHaveLength(1);
      expect(s.demandes[0]).toMatch(/\/version\.json\?t=\d{13}$/);
      expect(await page.locator(banniere).count()).toBe(0);

      // The server is redeployed; the next check finds it.
      s.version = '0.7.6';
      await maj(page, 'maj.verifier(true)');
      expect(s.demandes).toHaveLength(2);
      expect(s.demandes[1]).not.toBe(s.demandes[0]);
      await page.waitForSelector(banniere);
      expect(await texte(page, `${banniere} b`)).toBe('Tarvane 0.7.6 est disponible');
      await page.locator(`${banniere} .bouton.primaire`).click();
      await page.waitForSelector(feuille);
      expect(await texte(page, `${feuille} header p`)).toBe('Site web · version 0.7.5');
      expect(await texte(page, `${feuille} .nouvelle h3`)).toBe('Tarvane 0.7.6');
      expect(await page.locator(`${feuille} .notes li`).allTextContents()).toEqual([
        'Une nouvelle version du site a été déployée sur le serveur.',
      ]);
      expect((await pied(page)).map((t) => t.trim())).toEqual(['Ignorer cette version', 'Recharger']);
      // Opening the sheet with a version known asks nothing more.
      expect(s.demandes).toHaveLength(2);

      await page.evaluate(() => ((window as any).avantRechargement = true));
      await Promise.all([page.waitForEvent('load'), page.locator(`${feuille} footer .bouton.primaire`).click()]);
      expect(await page.evaluate(() => (window as any).avantRechargement)).toBeUndefined();
      await attendreAccueil(page);
      expect(await maj(page, 'maj.etat')).toBe('inconnu');
    });
  });

  it('opening the sheet with nothing known checks at once, and a failed check offers to search again', async () => {
    const s = await servirVersion('0.7.5');
    s.statut = 503;
    s.delai = 600;
    await avec(async (page) => {
      await maj(page, 'ouvrirMisesAJour()');
      await page.waitForSelector(`${feuille} .roue.grande`);
      expect(await texte(page, `${feuille} .etat p`)).toBe('Recherche d’une nouvelle version…');
      await page.waitForSelector(`${feuille} .erreur[role="alert"]`);
      expect(await texte(page, `${feuille} .erreur`)).toBe(
        'Impossible de joindre le serveur de mises à jour. Vérifiez la connexion et réessayez.',
      );
      expect((await pied(page)).map((t) => t.trim())).toEqual(['Fermer', 'Rechercher maintenant']);
      expect(s.demandes).toHaveLength(1);

      s.statut = 200;
      s.delai = 0;
      await page.locator(`${feuille} footer .bouton.primaire`).click();
      await page.waitForSelector(`${feuille} .ok-rond`);
      expect(await texte(page, `${feuille} .etat b`)).toBe('Tarvane est à jour');
      expect(await texte(page, `${feuille} .liste small`)).toBe(
        'Au démarrage puis toutes les 6 heures · dernière recherche à l’instant',
      );

      // The automatic-check switch is stored.
      await page.locator(`${feuille} [role="switch"]`).click();
      expect(await page.evaluate(() => localStorage.getItem('fv.maj.auto'))).toBe('false');
      await page.keyboard.press('Escape');
      await page.waitForSelector(feuille, { state: 'detached' });
    });
  });
});

describe('the demonstration', () => {
  it('announces 0.9.0, counts to 100 in steps of 4, installs for 1.2 s and ends on its message', async () => {
    await servirVersion('0.7.5');
    await avec(async (page) => {
      // The start-up's automatic check, 4 s after the session opened, would otherwise land
      // in the middle of the play and announce the version again over its final message.
      await maj(page, '(maj.basculerAuto(false), maj.simulation = true, maj.verifier())');
      await page.waitForSelector(banniere);
      expect(await texte(page, `${banniere} b`)).toBe('Tarvane 0.9.0 est disponible');
      await page.locator(`${banniere} .bouton.primaire`).click();
      await page.waitForSelector(feuille);
      expect(await page.locator(`${feuille} .notes li`).allTextContents()).toEqual([
        'Démonstration : cette version n’existe pas.',
        'Les vraies notes de version s’afficheront ici.',
        'Rien n’est téléchargé ni installé.',
      ]);
      expect(await texte(page, `${feuille} .nouvelle small`)).toMatch(/^Publiée le .+ · 4,6 Mo$/);
      // On the web too, the demonstration installs.
      expect((await pied(page)).map((t) => t.trim())).toEqual(['Ignorer cette version', 'Installer']);

      await page.evaluate((selecteur) => {
        const racine = document.querySelector(selecteur)!;
        const t0 = performance.now();
        const releve: { t: number; texte: string }[] = [];
        const noter = () => {
          const p = racine.querySelector('.progres p, .erreur');
          const texte = p?.textContent?.trim() ?? '';
          if (texte && releve[releve.length - 1]?.texte !== texte) releve.push({ t: performance.now() - t0, texte });
        };
        new MutationObserver(noter).observe(racine, { subtree: true, childList: true, characterData: true });
        (window as any).releveMaj = releve;
      }, feuille);
      await page.locator(`${feuille} footer .bouton.primaire`).click();
      expect(await page.locator(`${feuille} footer .bouton.primaire`).isDisabled()).toBe(true);
      await page.waitForSelector(`${feuille} .erreur[role="alert"]`, { timeout: 6000 });
      const releve: { t: number; texte: string }[] = await page.evaluate(() => (window as any).releveMaj);
      const textes = releve.map((r) => r.texte);
      const fin = 'Démonstration : rien n’a été installé. Avec une vraie version, l’application redémarrerait ici.';
      expect(textes).toEqual([
        ...Array.from({ length: 26 }, (_, i) => `Téléchargement… ${i * 4} %`),
        'Installation…',
        fin,
      ]);
      const quand = (t: string) => releve.find((r) => r.texte === t)!.t;
      expect(quand('Installation…') - quand('Téléchargement… 0 %')).toBeGreaterThan(26 * 70 - 50);
      expect(quand(fin) - quand('Installation…')).toBeGreaterThan(1150);
      expect(quand(fin) - quand('Installation…')).toBeLessThan(1600);
      // The fictitious version stays on offer.
      expect(await texte(page, `${feuille} .nouvelle h3`)).toBe('Tarvane 0.9.0');
      expect((await pied(page)).map((t) => t.trim())).toEqual(['Ignorer cette version', 'Installer']);
      expect(await page.locator(`${feuille} footer .bouton.primaire`).isDisabled()).toBe(false);
    });
  });
});

describe('ignoring a version', () => {
  it('hides the sheet’s Ignorer button and the home banner, for good, while the install stays offered', async () => {
    const s = await servirVersion('0.8.0');
    await avec(async (page) => {
      await maj(page, 'maj.verifier()');
      await page.waitForSelector(banniere);
      await page.locator(`${banniere} .bouton.primaire`).click();
      await page.locator(`${feuille} footer .bouton.fantome`).click();
      await page.waitForSelector(feuille, { state: 'detached' });
      expect(await page.locator(banniere).count()).toBe(0);
      expect(await maj(page, 'maj.etat')).toBe('disponible');

      await maj(page, 'ouvrirMisesAJour()');
      await page.waitForSelector(feuille);
      expect(await texte(page, `${feuille} .nouvelle h3`)).toBe('Tarvane 0.8.0');
      expect((await pied(page)).map((t) => t.trim())).toEqual(['Recharger']);

      // After a reload the stored choice still holds: the check finds 0.8.0 and announces nothing.
      await page.reload();
      await attendreAccueil(page);
      await maj(page, 'maj.verifier()');
      expect(await maj(page, 'maj.etat')).toBe('disponible');
      expect(await page.locator(banniere).count()).toBe(0);
      expect(s.demandes.length).toBeGreaterThanOrEqual(2);
    });
  });
});
