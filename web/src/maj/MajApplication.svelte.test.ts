// The update store against stubbed hosts, with a fake clock where time matters.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installerStockage, lu, type StockageMemoire } from '../etat/outilsTest';
import type { Plateforme } from '../kit/plateforme';
import type { Abonnement, EvenementTelechargement, Hotes, MiseAJourBureau } from './hotes';
import {
  ECHEC_VERIFICATION,
  FIN_DEMONSTRATION,
  INSTALLE_PAR_PAQUET,
  MajApplication,
  PERIODE_VERIF_MS,
} from './MajApplication.svelte';
import { FLUX_VERSIONS, PAGE_VERSIONS } from './versions';

const SHA = '0123456789abcdef'.repeat(4);

/** Hosts whose answers a test sets, recording what the store asked of them. */
function hotes() {
  const appels: string[] = [];
  const s = {
    appels,
    version: '0.7.6' as unknown,
    statut: 200,
    echecReseau: null as Error | null,
    bureau: null as null | { version: string; evenements: EvenementTelechargement[]; echec?: unknown },
    fermes: [] as string[],
    flux: null as unknown,
    progressionAndroid: [] as number[],
    rejetAndroid: undefined as unknown,
    retours: [] as (() => void)[],
    abonnements: 0,
    /** Called after each download event the desktop stub delivers. */
    apresEvenement: () => {},
  };
  const abonnement = (): Abonnement => {
    s.abonnements += 1;
    return { remove: async () => void (s.abonnements -= 1) };
  };
  const h: Hotes = {
    bureau: {
      async verifier() {
        appels.push('check');
        if (s.echecReseau) throw s.echecReseau;
        const b = s.bureau;
        if (!b) return null;
        const maj: MiseAJourBureau = {
          version: b.version,
          body: '- Volets plus rapides',
          date: '2026-12-30T09:00:00Z',
          async telechargerEtInstaller(rappel) {
            appels.push('download_and_install ' + b.version);
            for (const e of b.evenements) {
              rappel(e);
              s.apresEvenement();
            }
            if (b.echec !== undefined) throw b.echec;
          },
          async fermer() {
            s.fermes.push(b.version);
          },
        };
        return maj;
      },
      async ouvrirUrl(url) {
        appels.push('open_url ' + url);
      },
      async relancer() {
        appels.push('restart');
      },
    },
    android: {
      async lire(url) {
        appels.push('GET ' + url);
        if (s.echecReseau) throw s.echecReseau;
        return { status: s.statut, data: s.flux };
      },
      async suivreProgression(rappel) {
        queueMicrotask(() => s.progressionAndroid.forEach((p) => rappel({ pourcentage: p })));
        return abonnement();
      },
      async installer(paquet) {
        appels.push(`installer ${paquet.url} ${paquet.sha256}`);
        await new Promise((r) => setTimeout(r, 0));
        if (s.rejetAndroid !== undefined) throw s.rejetAndroid;
      },
      async auRetour(rappel) {
        s.retours.push(rappel);
        return abonnement();
      },
    },
    web: {
      async lire(url) {
        appels.push('GET ' + url);
        if (s.echecReseau) throw s.echecReseau;
        return { ok: s.statut === 200, status: s.statut, json: async () => ({ version: s.version }) };
      },
      recharger() {
        appels.push('reload');
      },
    },
  };
  return { s, h };
}

let stockage: StockageMemoire;
beforeEach(() => {
  stockage = installerStockage();
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

function magasin(plateforme: Plateforme = 'web') {
  const { s, h } = hotes();
  return { s, maj: new MajApplication(plateforme, h) };
}

describe('stored choices', () => {
  it('reads the last check, the automatic choice and the ignored version once, with their defaults', () => {
    expect(magasin().maj).toMatchObject({ derniereVerif: null, auto: true, ignoree: null, etat: 'inconnu' });
    installerStockage({ 'fv.maj.verif': 1234, 'fv.maj.auto': false, 'fv.maj.ignoree': '0.8.0' });
    expect(magasin().maj).toMatchObject({ derniereVerif: 1234, auto: false, ignoree: '0.8.0' });
    installerStockage({ 'fv.maj.verif': 'hier', 'fv.maj.auto': 'non', 'fv.maj.ignoree': 8 });
    expect(magasin().maj).toMatchObject({ derniereVerif: null, auto: true, ignoree: null });
  });

  it('stores the automatic choice, and ignores only a version on offer, without changing the state', async () => {
    const { maj } = magasin();
    maj.basculerAuto(false);
    expect(lu(stockage, 'fv.maj.auto')).toBe(false);
    maj.ignorer();
    expect(lu(stockage, 'fv.maj.ignoree')).toBeUndefined();
    await maj.verifier();
    expect(maj.aAnnoncer).toBe(true);
    maj.ignorer();
    expect(lu(stockage, 'fv.maj.ignoree')).toBe('0.7.6');
    expect(maj.aAnnoncer).toBe(false);
    expect(maj.etat).toBe('disponible');
  });
});

describe('automatic checks', () => {
  it('check 4 s after the first start, then every six hours, with one timer however often started', async () => {
    vi.useFakeTimers();
    const { s, maj } = magasin();
    maj.demarrer();
    maj.demarrer();
    await vi.advanceTimersByTimeAsync(3999);
    expect(s.appels).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.appels).toHaveLength(1);
    expect(maj.etat).toBe('disponible');
    await vi.advanceTimersByTimeAsync(PERIODE_VERIF_MS - 4000 - 1);
    expect(s.appels).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(s.appels).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(PERIODE_VERIF_MS);
    expect(s.appels).toHaveLength(3);
    maj.demarrer();
    await vi.advanceTimersByTimeAsync(4000);
    expect(s.appels).toHaveLength(3);
  });

  it('with automatic checks off check nothing, while a requested check still runs', async () => {
    vi.useFakeTimers();
    const { s, maj } = magasin();
    maj.basculerAuto(false);
    maj.demarrer();
    await vi.advanceTimersByTimeAsync(2 * PERIODE_VERIF_MS);
    expect(s.appels).toEqual([]);
    await maj.verifier();
    expect(s.appels).toHaveLength(1);
    // Switching them back on does not check by itself; the next tick does.
    maj.basculerAuto(true);
    expect(s.appels).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(PERIODE_VERIF_MS);
    expect(s.appels).toHaveLength(2);
  });
});

describe('a check', () => {
  it.each([
    ['0.7.4', 'a-jour'],
    ['0.7.5', 'a-jour'],
    ['0.7.5-rc1', 'a-jour'],
    ['0.7.6', 'disponible'],
    ['v0.8', 'disponible'],
    ['v1.0.0', 'disponible'],
  ])('of a site announcing %s ends %s', async (version, etat) => {
    vi.useFakeTimers({ now: 1_700_000_000_000 });
    const { s, maj } = magasin();
    maj.dispo = { version: '0.9.9', notes: '', date: null, taille: null };
    s.version = version;
    await maj.verifier();
    expect(s.appels).toEqual([`GET ./version.json?t=1700000000000`]);
    expect(maj.etat).toBe(etat);
    expect(maj.dispo).toEqual(
      etat === 'disponible'
        ? { version, notes: 'Une nouvelle version du site a été déployée sur le serveur.', date: null, taille: null }
        : null,
    );
    expect(maj.derniereVerif).toBe(1_700_000_000_000);
    expect(lu(stockage, 'fv.maj.verif')).toBe(1_700_000_000_000);
  });

  it.each([
    ['an unreachable server', (s: ReturnType<typeof hotes>['s']) => (s.echecReseau = new Error('hors ligne'))],
    ['an HTTP error', (s: ReturnType<typeof hotes>['s']) => (s.statut = 503)],
    ['an answer without a version', (s: ReturnType<typeof hotes>['s']) => (s.version = undefined)],
  ])('failing on %s keeps the version on offer and the last check, silently or not', async (_cas, casser) => {
    const { s, maj } = magasin();
    await maj.verifier();
    const offre = maj.dispo;
    const derniere = maj.derniereVerif;
    stockage.clear();
    casser(s);
    await maj.verifier(true);
    expect([maj.etat, maj.erreur]).toEqual(['inconnu', ECHEC_VERIFICATION]);
    await maj.verifier();
    expect([maj.etat, maj.erreur]).toEqual(['erreur', ECHEC_VERIFICATION]);
    expect(maj.dispo).toBe(offre);
    expect(maj.derniereVerif).toBe(derniere);
    expect(lu(stockage, 'fv.maj.verif')).toBeUndefined();
    expect(console.error).toHaveBeenCalledWith('Mise à jour :', expect.anything());
  });

  it('is dropped while a check or an install is under way', async () => {
    const { s, maj } = magasin();
    const premiere = maj.verifier();
    expect(maj.etat).toBe('verification');
    await maj.verifier();
    await premiere;
    expect(s.appels).toHaveLength(1);
    for (const etat of ['telechargement', 'installation'] as const) {
      maj.etat = etat;
      await maj.verifier();
      expect(maj.etat).toBe(etat);
    }
    expect(s.appels).toHaveLength(1);
  });
});

describe('the demonstration', () => {
  it('announces 0.9.0 without a request and plays an install that ends on its message', async () => {
    vi.useFakeTimers();
    const { s, maj } = magasin('bureau');
    maj.simulation = true;
    await maj.verifier();
    expect(s.appels).toEqual([]);
    expect(maj.etat).toBe('disponible');
    expect(maj.dispo).toMatchObject({ version: '0.9.0', taille: 4_600_000 });
    const vus: number[] = [];
    const fin = maj.installer();
    for (let i = 0; i < 26; i++) {
      vus.push(maj.progression!);
      expect(maj.etat).toBe('telechargement');
      await vi.advanceTimersByTimeAsync(70);
    }
    expect(vus).toEqual(Array.from({ length: 26 }, (_, i) => i * 4));
    expect(maj.etat).toBe('installation');
    await vi.advanceTimersByTimeAsync(1199);
    expect(maj.etat).toBe('installation');
    await vi.advanceTimersByTimeAsync(1);
    await fin;
    expect(maj).toMatchObject({ etat: 'erreur', erreur: FIN_DEMONSTRATION, progression: null });
    expect(maj.dispo?.version).toBe('0.9.0');
    expect(s.appels).toEqual([]);
  });
});

describe('on the web', () => {
  it('installs by reloading the page', async () => {
    const { s, maj } = magasin('web');
    await maj.installer();
    expect(s.appels).toEqual([]);
    await maj.verifier();
    await maj.installer();
    expect(s.appels.at(-1)).toBe('reload');
    expect(maj.etat).toBe('telechargement');
  });
});

describe('on the desktop', () => {
  const demarre = (n: number): EvenementTelechargement => ({ event: 'Started', data: { contentLength: n } });
  const morceau = (n: number): EvenementTelechargement => ({ event: 'Progress', data: { chunkLength: n } });

  it('shows the percentage as the events come, installs, then restarts', async () => {
    const { s, maj } = magasin('bureau');
    s.bureau = { version: '0.7.6', evenements: [demarre(400), morceau(100), morceau(33), morceau(267), { event: 'Finished' }] };
    await maj.verifier();
    expect(maj.dispo).toEqual({ version: '0.7.6', notes: '- Volets plus rapides', date: '2026-12-30T09:00:00Z', taille: null });
    const vus: [string, number | null][] = [];
    s.apresEvenement = () => vus.push([maj.etat, maj.progression]);
    const avant = s.appels.length;
    await maj.installer();
    expect(vus).toEqual([
      ['telechargement', 0],
      ['telechargement', 25],
      ['telechargement', 33],
      ['telechargement', 100],
      ['installation', 100],
    ]);
    expect(s.appels.slice(avant)).toEqual(['download_and_install 0.7.6', 'restart']);
    expect(maj.etat).toBe('installation');
  });

  it('without a known total shows no percentage', async () => {
    const { s, maj } = magasin('bureau');
    s.bureau = { version: '0.7.6', evenements: [demarre(0), morceau(10)], echec: new Error('cut') };
    await maj.verifier();
    await maj.installer();
    expect(maj.progression).toBeNull();
    expect(maj.erreur).toBe('La mise à jour a échoué : cut');
  });

  it.each([
    ['AppImage', 'the AppImage cannot be replaced'],
    ['not supported', 'updating a program installed from a system package is not supported'],
    ['Unsupported', 'Unsupported installation'],
  ])('a refusal naming %s opens exactly the release page and says why', async (_motif, texte) => {
    const { s, maj } = magasin('bureau');
    s.bureau = { version: '0.7.6', evenements: [], echec: new Error(texte) };
    await maj.verifier();
    await maj.installer();
    expect(s.appels.filter((a) => a.startsWith('open_url'))).toEqual([`open_url ${PAGE_VERSIONS}`]);
    expect(s.appels).not.toContain('restart');
    expect([maj.etat, maj.erreur]).toEqual(['erreur', INSTALLE_PAR_PAQUET]);
    expect(maj.dispo?.version).toBe('0.7.6');
  });

  it('reports a bad signature with its cause, and a failure to open the release page with its own', async () => {
    const { s, maj } = magasin('bureau');
    s.bureau = { version: '0.7.6', evenements: [demarre(10)], echec: 'signature does not match' };
    await maj.verifier();
    await maj.installer();
    expect(maj.erreur).toBe('La mise à jour a échoué : signature does not match');
    expect(s.appels).not.toContain('restart');

    const { s: s2, h } = hotes();
    const ouvrir = vi.fn(async () => {
      throw new Error('adresse refusée');
    });
    const autre = new MajApplication('bureau', { ...h, bureau: { ...h.bureau, ouvrirUrl: ouvrir } });
    s2.bureau = { version: '0.7.6', evenements: [], echec: new Error('AppImage') };
    await autre.verifier();
    await autre.installer();
    expect(ouvrir).toHaveBeenCalledWith(PAGE_VERSIONS);
    expect([autre.etat, autre.erreur]).toEqual(['erreur', 'adresse refusée']);
  });

  it('checks again when no handle is held, releases the handles it replaces, and says when nothing is left', async () => {
    const { s, maj } = magasin('bureau');
    s.bureau = { version: '0.7.6', evenements: [] };
    await maj.verifier();
    s.bureau = { version: '0.7.7', evenements: [] };
    await maj.verifier();
    expect(s.fermes).toEqual(['0.7.6']);
    maj.miseAJourBureau = null;
    await maj.installer();
    expect(s.appels.slice(-3)).toEqual(['check', 'download_and_install 0.7.7', 'restart']);
    maj.miseAJourBureau = null;
    s.bureau = null;
    await maj.installer();
    expect([maj.etat, maj.erreur]).toEqual(['erreur', 'La mise à jour n’est plus disponible.']);
  });
});

describe('on Android', () => {
  const entree = (android: unknown) => ({ version: '0.7.6', notes: '- a\n- b', pub_date: '2026-12-30T09:00:00Z', platforms: { android } });

  it('reads the feed through the host with a cache breaker, and installs the package with its progress', async () => {
    vi.useFakeTimers({ now: 1_700_000_000_000, toFake: ['Date'] });
    const { s, maj } = magasin('android');
    s.flux = JSON.stringify(entree({ url: 'https://exemple.fr/t.apk', sha256: SHA, taille: 123 }));
    await maj.verifier();
    expect(s.appels).toEqual([`GET ${FLUX_VERSIONS}?t=1700000000000`]);
    expect(maj.dispo).toEqual({ version: '0.7.6', notes: '- a\n- b', date: '2026-12-30T09:00:00Z', taille: 123 });
    s.progressionAndroid = [10, -1];
    await maj.installer();
    expect(s.appels.at(-1)).toBe(`installer https://exemple.fr/t.apk ${SHA}`);
    expect(maj.etat).toBe('installation');
    expect(maj.progression).toBeNull();
    // Only the comeback listener is left; coming back without installing offers it again.
    expect(s.abonnements).toBe(1);
    s.retours[0]!();
    expect([maj.etat, maj.progression]).toEqual(['disponible', null]);
    await Promise.resolve();
    expect(s.abonnements).toBe(0);
    await maj.verifier();
    expect(maj.etat).toBe('disponible');
  });

  it.each([
    ['without sha256', { url: 'https://exemple.fr/t.apk' }, 'a-jour'],
    ['without an android entry', undefined, 'a-jour'],
    ['with a package over http', { url: 'http://exemple.fr/t.apk', sha256: SHA }, 'erreur'],
    ['with a short digest', { url: 'https://exemple.fr/t.apk', sha256: 'abcd' }, 'erreur'],
  ])('a feed %s ends %s and asks the host to install nothing', async (_cas, android, etat) => {
    const { s, maj } = magasin('android');
    s.flux = entree(android);
    await maj.verifier();
    expect(maj.etat).toBe(etat);
    expect(maj.dispo).toBeNull();
    maj.dispo = { version: '0.7.6', notes: '', date: null, taille: null };
    await maj.installer();
    expect(s.appels.some((a) => a.startsWith('installer'))).toBe(false);
    expect(maj.etat).toBe('erreur');
    expect(maj.erreur).toMatch(etat === 'a-jour' ? /^La mise à jour n’est plus disponible\.$/ : /https|SHA-256/);
  });

  it('fails a feed answered with another status than 200', async () => {
    const { s, maj } = magasin('android');
    s.statut = 404;
    await maj.verifier();
    expect(maj.etat).toBe('erreur');
    expect(console.error).toHaveBeenCalledWith('Mise à jour :', new Error('HTTP 404'));
  });

  it.each([
    ['with its message', new Error('Signature invalide'), 'Signature invalide'],
    ['without a message', {}, 'Installation impossible.'],
    ['with nothing', null, 'Installation impossible.'],
  ])('an install rejected %s ends in error and removes its subscription', async (_cas, rejet, texte) => {
    const { s, maj } = magasin('android');
    s.flux = entree({ url: 'https://exemple.fr/t.apk', sha256: SHA });
    await maj.verifier();
    s.rejetAndroid = rejet;
    await maj.installer();
    expect([maj.etat, maj.erreur]).toEqual(['erreur', texte]);
    await Promise.resolve();
    expect(s.abonnements).toBe(0);
    expect(maj.dispo?.version).toBe('0.7.6');
  });
});
