// The browser and bench of one test file, opened before its tests and closed
// after them (vitest hooks, so kept apart from the harness the build scripts use).
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, beforeEach } from 'vitest';
import type { ServeurTest } from '../serveur-test/serveur';
import { ouvrirBanc, type Banc, type OptionsPage } from './cadre.outils';
import { ouvrirSession, type OptionsNavigateur, type Session } from './navigateur';

/** Chromium and the page server for the file's tests. */
export function sessionDesEssais(options: OptionsNavigateur = {}): Omit<Session, 'fermer'> {
  let ouverte: Session | null = null;
  const session = (): Session => {
    if (!ouverte) throw new Error('la session du navigateur n’est pas ouverte');
    return ouverte;
  };
  beforeAll(async () => {
    ouverte = await ouvrirSession(options);
  });
  afterAll(async () => {
    await ouverte?.fermer();
  });
  return {
    get navigateur() {
      return session().navigateur;
    },
    get serveur() {
      return session().serveur;
    },
    page: (chemin) => session().page(chemin),
  };
}

/** The bench of one test file's tests, and the pages they open. */
export interface BancDesEssais {
  /** The test home server of the open bench. */
  readonly serveur: ServeurTest;
  readonly origine: string;
  /** Errors thrown by the pages `ouvrir` opened since the test began. */
  readonly erreursPage: string[];
  /** A new page on the frame, whose errors land in `erreursPage`. */
  ouvrir(options?: OptionsPage): Promise<Page>;
}

/**
 * Opens the bench before the file's tests and closes it after them; before
 * each test the server's data, recorded requests and the page errors start anew.
 */
export function bancDesEssais(): BancDesEssais {
  let ouvert: Banc | null = null;
  const banc = (): Banc => {
    if (!ouvert) throw new Error('le banc n’est pas ouvert');
    return ouvert;
  };
  const erreursPage: string[] = [];
  beforeAll(async () => {
    ouvert = await ouvrirBanc();
  });
  afterAll(async () => {
    await ouvert?.fermer();
  });
  beforeEach(async () => {
    await banc().serveur.controle.reinitialiser();
    banc().serveur.controle.viderRequetes();
    erreursPage.length = 0;
  });
  return {
    get serveur() {
      return banc().serveur;
    },
    get origine() {
      return banc().origine;
    },
    erreursPage,
    async ouvrir(options = {}) {
      const page = await banc().nouvellePage(options);
      page.on('pageerror', (e) => erreursPage.push(e.message));
      return page;
    },
  };
}
