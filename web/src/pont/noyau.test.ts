import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Canal, Ressource, invoquer } from './noyau';
import { installerBureau as installerBureauAvec } from './bureauFactice';
import { ecouter, emettre } from './evenements';

/** A bridge that answers from `reponses` (by command); anything else is refused. */
function installerBureau(reponses: Record<string, { statut: number; corps: string }>) {
  return installerBureauAvec(
    (appel) => reponses[appel.cmd] ?? { statut: 400, corps: `${appel.cmd} not allowed` },
  );
}

describe('invoquer', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('passe la commande et les arguments au global du bureau, et rend le résultat', async () => {
    const { requetes } = installerBureau({ 'plugin:app|version': { statut: 200, corps: '"0.7.5"' } });
    await expect(invoquer<string>('plugin:app|version', { a: 1 })).resolves.toBe('0.7.5');
    expect(requetes).toEqual([
      {
        adresse: 'ipc://localhost/plugin%3Aapp%7Cversion',
        corps: { cmd: 'plugin:app|version', cle: 'cle-du-haut', args: { a: 1 } },
      },
    ]);
  });

  it('rejette avec le texte de l’erreur native', async () => {
    installerBureau({});
    await expect(invoquer('plugin:window|close')).rejects.toThrow('plugin:window|close not allowed');
  });

  it('rejette hors du programme de bureau', async () => {
    await expect(invoquer('plugin:app|version')).rejects.toThrow('le pont du bureau est absent');
  });

  it('rend undefined pour une réponse vide', async () => {
    installerBureau({ 'plugin:x|y': { statut: 200, corps: '' } });
    await expect(invoquer('plugin:x|y')).resolves.toBeUndefined();
  });
});

describe('Canal', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('livre les messages dans l’ordre même s’ils arrivent dans le désordre', () => {
    const { bureau } = installerBureau({});
    const canal = new Canal<string>();
    const recus: string[] = [];
    canal.onmessage = (m) => recus.push(m);
    bureau.recevoir(canal.id, 2, '"c"');
    bureau.recevoir(canal.id, 0, '"a"');
    expect(recus).toEqual(['a']);
    bureau.recevoir(canal.id, 1, '"b"');
    bureau.recevoir(canal.id, 1, '"double"');
    expect(recus).toEqual(['a', 'b', 'c']);
    expect(JSON.stringify({ canal })).toBe(`{"canal":"__CANAL__:${canal.id}"}`);
  });

  it('ne reçoit plus rien une fois fermé', () => {
    const { bureau, rappels } = installerBureau({});
    const canal = new Canal<number>();
    const recus: number[] = [];
    canal.onmessage = (m) => recus.push(m);
    canal.fermer();
    expect(rappels.has(canal.id)).toBe(false);
    bureau.recevoir(canal.id, 0, '1');
    expect(recus).toEqual([]);
  });
});

describe('Ressource', () => {
  afterEach(() => vi.unstubAllGlobals());

  it('se ferme par plugin:resources|close', async () => {
    const { requetes } = installerBureau({ 'plugin:resources|close': { statut: 200, corps: 'null' } });
    await new Ressource(7).fermer();
    expect(requetes[0]?.corps).toMatchObject({ cmd: 'plugin:resources|close', args: { rid: 7 } });
  });
});

describe('ecouter et emettre', () => {
  let env: ReturnType<typeof installerBureau>;
  beforeEach(() => {
    env = installerBureau({
      'plugin:event|listen': { statut: 200, corps: '5' },
      'plugin:event|unlisten': { statut: 200, corps: 'null' },
      'plugin:event|emit': { statut: 200, corps: 'null' },
    });
  });
  afterEach(() => vi.unstubAllGlobals());

  it('reçoit les événements de son canal puis cesse d’écouter', async () => {
    const recus: unknown[] = [];
    const arreter = await ecouter<string>('commande-rapide', (e) => recus.push(e));
    const ecoute = env.requetes[0]!.corps;
    expect(ecoute.cmd).toBe('plugin:event|listen');
    expect(ecoute.args.evenement).toBe('commande-rapide');
    expect(ecoute.args.cible).toBeNull();
    const id = Number(String(ecoute.args.canal).replace('__CANAL__:', ''));
    env.bureau.recevoir(id, 0, JSON.stringify({ event: 'commande-rapide', payload: 'monter', id: 5 }));
    env.bureau.recevoir(id, 1, JSON.stringify({ event: 'commande-rapide', payload: 'descendre', id: 5 }));
    expect(recus).toEqual([
      { event: 'commande-rapide', payload: 'monter' },
      { event: 'commande-rapide', payload: 'descendre' },
    ]);
    await arreter();
    expect(env.requetes[1]!.corps).toMatchObject({
      cmd: 'plugin:event|unlisten',
      args: { evenement: 'commande-rapide', id: 5 },
    });
    expect(env.rappels.has(id)).toBe(false);
  });

  it('libère le canal quand l’écoute est refusée', async () => {
    vi.unstubAllGlobals();
    env = installerBureau({});
    await expect(ecouter('x', () => {})).rejects.toThrow('plugin:event|listen not allowed');
    expect(env.rappels.size).toBe(0);
  });

  it('émet avec la charge', async () => {
    await emettre('essai', { a: 1 });
    expect(env.requetes[0]!.corps).toMatchObject({ cmd: 'plugin:event|emit', args: { evenement: 'essai', charge: { a: 1 } } });
  });
});
