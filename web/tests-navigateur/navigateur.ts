/**
 * Real-browser test harness: Debian's Chromium driven by playwright-core (never
 * a downloaded browser), pages served by a Vite dev server of this project.
 *
 *   const session = await ouvrirSession();
 *   const page = await session.page('/tests-navigateur/pages/styles.html');
 *   …
 *   await session.fermer();
 */
import { execFileSync } from 'node:child_process';
import { accessSync, constants, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { delimiter, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium, type BrowserContext, type Page } from 'playwright-core';
import { createServer, preview, type ProxyOptions, type ViteDevServer } from 'vite';

/** The web project's folder (where vite.config.ts lives). */
export const RACINE_WEB = fileURLToPath(new URL('..', import.meta.url));

const NOMS_CHROMIUM = ['chromium', 'chromium-browser'];

/** Chromium found on PATH (then /usr/bin), or an error that says what to install. */
export function trouverChromium(chemin = process.env.PATH ?? ''): string {
  const dossiers = [...chemin.split(delimiter).filter(Boolean), '/usr/bin'];
  for (const dossier of dossiers) {
    for (const nom of NOMS_CHROMIUM) {
      const candidat = join(dossier, nom);
      try {
        accessSync(candidat, constants.X_OK);
        return candidat;
      } catch {
        // not here
      }
    }
  }
  throw new Error('Chromium introuvable sur le PATH : installer le paquet Debian « chromium ».');
}

/** Flags that keep Chromium off the network and free of first-run work. */
export const DRAPEAUX_CHROMIUM = [
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];

export interface Navigateur {
  contexte: BrowserContext;
  fermer(): Promise<void>;
}

export interface OptionsNavigateur {
  viewport?: { width: number; height: number };
  /** Emulate a touch screen (touch events and pointer type "touch"). */
  hasTouch?: boolean;
}

/** Starts Chromium headless with a fresh user-data folder, removed on close. */
export async function lancerNavigateur(options: OptionsNavigateur = {}): Promise<Navigateur> {
  const profil = mkdtempSync(join(tmpdir(), 'tarvane-chromium-'));
  let contexte: BrowserContext;
  try {
    contexte = await chromium.launchPersistentContext(profil, {
      executablePath: trouverChromium(),
      headless: true,
      args: DRAPEAUX_CHROMIUM,
      viewport: options.viewport ?? { width: 1100, height: 760 },
      hasTouch: options.hasTouch ?? false,
      locale: 'fr-FR',
      timezoneId: 'Europe/Paris',
    });
  } catch (e) {
    rmSync(profil, { recursive: true, force: true });
    throw e;
  }
  return {
    contexte,
    async fermer() {
      try {
        await contexte.close();
      } finally {
        rmSync(profil, { recursive: true, force: true });
      }
    },
  };
}

export interface ServeurPages {
  /** Origin of the served pages, e.g. http://127.0.0.1:5173. */
  origine: string;
  /** Absolute address of a path served from the web project's root. */
  url(chemin: string): string;
  fermer(): Promise<void>;
}

export interface OptionsPages {
  /** The port to listen on (a free one when absent). */
  port?: number;
  /** Paths handed on to another server, as Vite's `server.proxy`. */
  proxy?: Record<string, ProxyOptions>;
}

/** A Vite dev server of the web project (its own config and plugins) on a local port. */
export async function servirPages(options: OptionsPages = {}): Promise<ServeurPages> {
  const serveur: ViteDevServer = await createServer({
    root: RACINE_WEB,
    configFile: join(RACINE_WEB, 'vite.config.ts'),
    logLevel: 'error',
    clearScreen: false,
    server: {
      host: '127.0.0.1',
      port: options.port ?? 0,
      strictPort: options.port !== undefined,
      hmr: false,
      watch: null,
      ...(options.proxy ? { proxy: options.proxy } : {}),
    },
  });
  await serveur.listen();
  const adresse = serveur.httpServer?.address();
  if (!adresse || typeof adresse === 'string') {
    await serveur.close();
    throw new Error('le serveur de pages n’a pas d’adresse');
  }
  return pagesServies(adresse.port, () => serveur.close());
}

function pagesServies(port: number, fermer: () => Promise<void>): ServeurPages {
  const origine = `http://127.0.0.1:${port}`;
  return { origine, url: (chemin) => origine + (chemin.startsWith('/') ? chemin : `/${chemin}`), fermer };
}

/**
 * The web build as `npm run build` makes it, into a folder of its own, served over http as the
 * web site is (index.html for any unknown path); the folder is removed on close.
 */
export async function servirConstruction(): Promise<ServeurPages> {
  const dossier = mkdtempSync(join(tmpdir(), 'tarvane-construction-'));
  try {
    // Built outside the test runner's environment, which would change what the build makes.
    const env = Object.fromEntries(
      Object.entries(process.env).filter(([nom]) => !nom.startsWith('VITEST') && nom !== 'NODE_ENV'),
    );
    execFileSync(join(RACINE_WEB, 'node_modules', '.bin', 'vite'), ['build', '--outDir', dossier, '--emptyOutDir'], {
      cwd: RACINE_WEB,
      env,
      stdio: 'ignore',
    });
    const serveur = await preview({
      root: RACINE_WEB,
      configFile: join(RACINE_WEB, 'vite.config.ts'),
      logLevel: 'error',
      build: { outDir: dossier },
      preview: { host: '127.0.0.1', port: 0 },
    });
    const adresse = serveur.httpServer.address();
    if (!adresse || typeof adresse === 'string') {
      await serveur.close();
      throw new Error('le serveur de la construction n’a pas d’adresse');
    }
    return pagesServies(adresse.port, async () => {
      try {
        await serveur.close();
      } finally {
        rmSync(dossier, { recursive: true, force: true });
      }
    });
  } catch (e) {
    rmSync(dossier, { recursive: true, force: true });
    throw e;
  }
}

export interface PreparationPage {
  largeur: number;
  hauteur: number;
  mouvementReduit: boolean;
  /** Local storage entries (JSON values), written before the page's script runs. */
  stockage: Record<string, unknown>;
  /** Puts the desktop bridge global on the window before any script runs. */
  bureau: boolean;
}

/**
 * Sets a new tab's window size and motion preference and the start of its
 * scripts: local storage is seeded once per tab (a reload keeps what the page
 * wrote since), the desktop bridge global set on every load when asked for.
 */
export async function preparerPage(page: Page, o: PreparationPage): Promise<void> {
  await page.setViewportSize({ width: o.largeur, height: o.hauteur });
  await page.emulateMedia({ reducedMotion: o.mouvementReduit ? 'reduce' : 'no-preference' });
  await page.addInitScript(
    ({ bureau, stockage }) => {
      if (bureau) Object.defineProperty(window, '__TARVANE_BUREAU__', { value: Object.freeze({}) });
      if (sessionStorage.getItem('page.semee') !== '1') {
        localStorage.clear();
        for (const [cle, valeur] of Object.entries(stockage)) localStorage.setItem(cle, JSON.stringify(valeur));
        sessionStorage.setItem('page.semee', '1');
      }
    },
    { bureau: o.bureau, stockage: o.stockage },
  );
}

export interface Session {
  navigateur: Navigateur;
  serveur: ServeurPages;
  /** Opens a new tab on a served path and waits for it to load. */
  page(chemin: string): Promise<Page>;
  fermer(): Promise<void>;
}

/** The browser and the page server together; `fermer` closes both whatever happens. */
export async function ouvrirSession(options: OptionsNavigateur = {}): Promise<Session> {
  const serveur = await servirPages();
  let navigateur: Navigateur;
  try {
    navigateur = await lancerNavigateur(options);
  } catch (e) {
    await serveur.fermer();
    throw e;
  }
  return {
    navigateur,
    serveur,
    async page(chemin) {
      const page = await navigateur.contexte.newPage();
      await page.goto(serveur.url(chemin));
      return page;
    },
    async fermer() {
      try {
        await navigateur.fermer();
      } finally {
        await serveur.fermer();
      }
    },
  };
}
