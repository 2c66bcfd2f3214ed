import { afterEach, describe, expect, it, vi } from 'vitest';
import { installerBureau } from './bureauFactice';
import { MiseAJour, verifier, type EvenementTelechargement } from './majauto';
import { ouvrirUrl } from './ouvreur';
import { relancer } from './relance';


const OFFRE = {
  rid: 7,
  version: '0.7.6',
  body: '- Volets plus rapides',
  date: '2026-12-30T09:00:00Z',
  currentVersion: '0.7.5',
};

describe('verifier', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('rend null quand rien de plus récent n’est offert', async () => {
    const { appels } = installerBureau(() => ({ statut: 200, corps: 'null' }));
    await expect(verifier()).resolves.toBeNull();
    expect(appels().map((a) => a.cmd)).toEqual(['plugin:updater|check']);
  });

  it('rend une mise à jour avec sa version, ses notes, sa date et sa ressource', async () => {
    installerBureau(() => ({ statut: 200, corps: JSON.stringify(OFFRE) }));
    const maj = await verifier();
    expect(maj).toBeInstanceOf(MiseAJour);
    expect(maj).toMatchObject({ rid: 7, version: '0.7.6', body: '- Volets plus rapides', date: OFFRE.date });
    expect(maj?.versionActuelle).toBe('0.7.5');
  });

  it('rejette avec le texte natif', async () => {
    installerBureau(() => ({ statut: 400, corps: 'cannot reach https://exemple.fr/latest.json' }));
    await expect(verifier()).rejects.toThrow('cannot reach https://exemple.fr/latest.json');
  });
});

describe('MiseAJour', () => {
  afterEach(() => {
    vi.useRealTimers();
    vi.unstubAllGlobals();
  });

  it('télécharge et installe en suivant les évènements dans l’ordre', async () => {
    vi.useFakeTimers();
    const { appels, rappels } = installerBureau((appel, bureau) => {
      if (appel.cmd !== 'plugin:updater|download_and_install') return { statut: 400, corps: 'inattendu' };
      const canal = Number(String(appel.args.onEvent).replace('__CANAL__:', ''));
      // Sent out of order: the channel puts them back in order.
      bureau.recevoir(canal, 1, JSON.stringify({ event: 'Progress', data: { chunkLength: 600 } }));
      bureau.recevoir(canal, 0, JSON.stringify({ event: 'Started', data: { contentLength: 1000 } }));
      bureau.recevoir(canal, 2, JSON.stringify({ event: 'Progress', data: { chunkLength: 400 } }));
      bureau.recevoir(canal, 3, JSON.stringify({ event: 'Finished' }));
      return { statut: 200, corps: 'null' };
    });
    const maj = new MiseAJour(OFFRE);
    const recus: EvenementTelechargement[] = [];
    await maj.telechargerEtInstaller((e) => recus.push(e));
    expect(appels()).toHaveLength(1);
    expect(appels()[0]?.args.rid).toBe(7);
    expect(String(appels()[0]?.args.onEvent)).toMatch(/^__CANAL__:\d+$/);
    expect(recus).toEqual([
      { event: 'Started', data: { contentLength: 1000 } },
      { event: 'Progress', data: { chunkLength: 600 } },
      { event: 'Progress', data: { chunkLength: 400 } },
      { event: 'Finished' },
    ]);
    // The channel is let go a little after the answer.
    expect(rappels.size).toBe(1);
    vi.advanceTimersByTime(1000);
    expect(rappels.size).toBe(0);
  });

  it('rejette avec le texte natif, par exemple « not supported »', async () => {
    installerBureau(() => ({ statut: 400, corps: 'updating this installation is not supported' }));
    await expect(new MiseAJour(OFFRE).telechargerEtInstaller()).rejects.toThrow('not supported');
  });

  it('télécharge puis installe séparément, et se ferme par sa ressource', async () => {
    const { appels } = installerBureau(() => ({ statut: 200, corps: 'null' }));
    const maj = new MiseAJour(OFFRE);
    await maj.telecharger();
    await maj.installer();
    await maj.fermer();
    expect(appels().map((a) => [a.cmd, a.args.rid])).toEqual([
      ['plugin:updater|download', 7],
      ['plugin:updater|install', 7],
      ['plugin:resources|close', 7],
    ]);
  });
});

describe('ouvrirUrl et relancer', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('demandent l’ouverture de l’adresse et la relance', async () => {
    const { appels } = installerBureau(() => ({ statut: 200, corps: 'null' }));
    await ouvrirUrl('https://code.tarvane.fr/tarvane/tarvane/src/branch/versions');
    await relancer();
    expect(appels()).toEqual([
      {
        cmd: 'plugin:opener|open_url',
        cle: 'cle-du-haut',
        args: { url: 'https://code.tarvane.fr/tarvane/tarvane/src/branch/versions' },
      },
      { cmd: 'plugin:process|restart', cle: 'cle-du-haut', args: {} },
    ]);
  });

  it('rejettent avec le refus natif', async () => {
    installerBureau((a) => ({ statut: 400, corps: `${a.cmd} not allowed for this address` }));
    await expect(ouvrirUrl('https://exemple.fr/')).rejects.toThrow('plugin:opener|open_url not allowed');
  });
});
