/**
 * A bench for the frame's browser tests: the test home server, a Vite dev
 * server of the web project whose "/api" is proxied to it (so that on the web
 * platform the page's own origin is a home server), and Debian's Chromium.
 */
import { createServer as serveurTcp } from 'node:net';
import type { Page } from 'playwright-core';
import { demarrerServeurTest, type OptionsServeurTest, type ServeurTest } from '../serveur-test/serveur';
import { lancerNavigateur, preparerPage, servirPages, type Navigateur, type ServeurPages } from './navigateur';

export const PAGE_CADRE = '/tests-navigateur/pages/cadre.html';

function portLibre(): Promise<number> {
  return new Promise((resoudre, rejeter) => {
    const s = serveurTcp();
    s.once('error', rejeter);
    s.listen(0, '127.0.0.1', () => {
      const a = s.address();
      const port = typeof a === 'object' && a ? a.port : 0;
      s.close(() => resoudre(port));
    });
  });
}

export interface OptionsPage {
  /** `bureau` puts the desktop bridge global on the window before any script runs. */
  plateforme?: 'web' | 'bureau';
  /** Local storage entries (JSON values) written before the page's script runs. */
  stockage?: Record<string, unknown>;
  largeur?: number;
  hauteur?: number;
  mouvementReduit?: boolean;
  /** A script of the test's own, run in the page before the page's scripts. */
  initialisation?: () => void;
}

export interface Banc {
  serveur: ServeurTest;
  /** Origin of the pages (and, through the proxy, of the web platform's home server). */
  origine: string;
  nouvellePage(options?: OptionsPage): Promise<Page>;
  fermer(): Promise<void>;
}

export async function ouvrirBanc(options: Omit<OptionsServeurTest, 'origines'> = {}): Promise<Banc> {
  const port = await portLibre();
  const origine = `http://127.0.0.1:${port}`;
  const serveur = await demarrerServeurTest({ facteurTemps: 0.2, ...options, origines: [origine] });
  let servies: ServeurPages | null = null;
  let navigateur: Navigateur | null = null;
  try {
    servies = await servirPages({ port, proxy: { '/api': { target: serveur.adresse, ws: true } } });
    navigateur = await lancerNavigateur();
  } catch (e) {
    await servies?.fermer();
    await serveur.arreter();
    throw e;
  }
  const nav = navigateur;
  const pagesServies = servies;
  const pages: Page[] = [];
  return {
    serveur,
    origine,
    async nouvellePage(o = {}) {
      for (const p of pages.splice(0)) await p.close().catch(() => {});
      const page = await nav.contexte.newPage();
      pages.push(page);
      await preparerPage(page, {
        largeur: o.largeur ?? 1100,
        hauteur: o.hauteur ?? 760,
        mouvementReduit: o.mouvementReduit ?? false,
        stockage: o.stockage ?? {},
        bureau: o.plateforme === 'bureau',
      });
      if (o.initialisation) await page.addInitScript(o.initialisation);
      await page.goto(origine + PAGE_CADRE);
      return page;
    },
    async fermer() {
      try {
        await nav.fermer();
      } finally {
        await pagesServies.fermer();
        await serveur.arreter();
      }
    },
  };
}

/** The local storage of the page as JSON values. */
export function lireStockagePage(page: Page): Promise<Record<string, unknown>> {
  return page.evaluate(() => {
    const r: Record<string, unknown> = {};
    for (let i = 0; i < localStorage.length; i++) {
      const cle = localStorage.key(i)!;
      try {
        r[cle] = JSON.parse(localStorage.getItem(cle)!);
      } catch {
        r[cle] = localStorage.getItem(cle);
      }
    }
    return r;
  });
}

/** The API requests the test server received, as "METHOD path". */
export function requetesApi(banc: Pick<Banc, 'serveur'>): string[] {
  return banc.serveur.controle.requetes.map((r) => `${r.methode} ${r.chemin}`);
}
