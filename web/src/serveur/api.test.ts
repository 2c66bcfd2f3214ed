import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { ClientApi, ErreurApi, normaliserAdresse, segment } from './api';
import { demarrerServeurTest, type ServeurTest } from '../../serveur-test/serveur';

const DEMANDE_HTTPS = 'L’application exige une adresse en https:// (le nom de domaine du NAS).';

describe('normaliserAdresse', () => {
  it.each([
    ['  nas.exemple.fr:8443/ ', 'https://nas.exemple.fr:8443'],
    ['localhost:8787', 'http://localhost:8787'],
    ['127.0.0.1', 'http://127.0.0.1'],
    ['127.0.0.1:9000//', 'http://127.0.0.1:9000'],
    ['localhost/api', 'https://localhost/api'],
    ['LOCALHOST:8787', 'https://LOCALHOST:8787'],
    ['HTTPS://Nas.Exemple.fr/maison', 'HTTPS://Nas.Exemple.fr/maison'],
    ['http://LOCALHOST:3000', 'http://LOCALHOST:3000'],
    ['http://127.0.0.1', 'http://127.0.0.1'],
  ])('accepts %j as %j', (saisie, attendu) => {
    expect(normaliserAdresse(saisie)).toBe(attendu);
  });

  it.each([
    ['http://192.168.1.20', DEMANDE_HTTPS],
    ['http://localhost/api', DEMANDE_HTTPS],
    ['http://localhost:1@192.168.1.20', DEMANDE_HTTPS],
    ['http://127.0.0.1:80@evil.exemple', DEMANDE_HTTPS],
    ['https://alice:secret@nas.exemple.fr', DEMANDE_HTTPS],
    ['ftp://nas.exemple.fr', DEMANDE_HTTPS],
    ['https://nas.exemple.fr:99999', DEMANDE_HTTPS],
    ['', 'Saisissez l’adresse du serveur.'],
    ['   //  ', 'Saisissez l’adresse du serveur.'],
  ])('refuses %j', (saisie, message) => {
    let erreur: unknown;
    try {
      normaliserAdresse(saisie);
    } catch (e) {
      erreur = e;
    }
    expect(erreur).toBeInstanceOf(ErreurApi);
    expect(erreur).toBeInstanceOf(Error);
    expect(erreur).toMatchObject({ statut: 0, motif: 'adresse', message });
  });
});

describe('segment', () => {
  it.each([
    ['c-salon', 'c-salon'],
    ['a/b', 'a%2Fb'],
    ['../moi', '..%2Fmoi'],
    ['x?y#z', 'x%3Fy%23z'],
    [42, '42'],
  ])('escapes %j as one segment', (id, attendu) => {
    expect(segment(id)).toBe(attendu);
  });

  it.each(['', '.', '..'])('refuses the dot segment or empty id %j', (id) => {
    expect(() => segment(id)).toThrow(ErreurApi);
  });
});

describe('urlWebSocket', () => {
  it.each([
    ['https://nas.exemple.fr:8443', 'wss://nas.exemple.fr:8443'],
    ['HTTPS://Nas.exemple.fr', 'wss://Nas.exemple.fr'],
    ['http://127.0.0.1:8787', 'ws://127.0.0.1:8787'],
    ['Http://localhost', 'ws://localhost'],
  ])('of %j is %j', (base, attendu) => {
    expect(new ClientApi(base).urlWebSocket).toBe(attendu);
  });

  it('takes the page origin when the base is empty', () => {
    vi.stubGlobal('location', { origin: 'https://maison.exemple.fr:8443' });
    try {
      expect(new ClientApi('').urlWebSocket).toBe('wss://maison.exemple.fr:8443');
    } finally {
      vi.unstubAllGlobals();
    }
  });
});

describe('requete: what is sent', () => {
  type Appel = { url: string; init: RequestInit };
  function enregistreur(reponse = () => new Response('{"ok":true}', { status: 200 })) {
    const appels: Appel[] = [];
    const f = async (url: string, init: RequestInit) => {
      appels.push({ url, init });
      return reponse();
    };
    return { appels, f };
  }
  const entetes = (a: Appel) => a.init.headers as Record<string, string>;

  it.each([
    ['GET without a body', (c: ClientApi) => c.get('/api/v1/moi'), 'GET', undefined, undefined],
    ['DELETE without a body', (c: ClientApi) => c.supprimer('/api/v1/x'), 'DELETE', undefined, undefined],
    ['POST without a body sends {}', (c: ClientApi) => c.post('/api/v1/x'), 'POST', '{}', 'application/json'],
    ['PATCH with a body', (c: ClientApi) => c.patch('/api/v1/x', { nom: 'A' }), 'PATCH', '{"nom":"A"}', 'application/json'],
    ['PUT with a body', (c: ClientApi) => c.put('/api/v1/x', [1]), 'PUT', '[1]', 'application/json'],
  ])('%s', async (_nom, appeler, methode, corps, type) => {
    const { appels, f } = enregistreur();
    await appeler(new ClientApi('https://nas.exemple.fr', null, f));
    expect(appels).toHaveLength(1);
    expect(appels[0]!.init.method).toBe(methode);
    expect(appels[0]!.init.body).toBe(corps);
    expect(entetes(appels[0]!)['Content-Type']).toBe(type);
    expect(entetes(appels[0]!)['Accept']).toBe('application/json');
  });

  it('sends a file as its raw bytes', async () => {
    const { appels, f } = enregistreur();
    const fichier = new Blob([new Uint8Array([1, 2, 3])]);
    await new ClientApi('https://nas.exemple.fr', 'j', f).post('/api/v1/foyers/f/firmwares', fichier);
    expect(appels[0]!.init.body).toBe(fichier);
    expect(entetes(appels[0]!)['Content-Type']).toBe('application/octet-stream');
  });

  it.each([
    ['a token', 'https://nas.exemple.fr', 'abc', { Authorization: 'Bearer abc' }, 'X-Ferrow', 'omit', 'https://nas.exemple.fr/api/v1/moi'],
    ['no token', 'https://nas.exemple.fr', null, { 'X-Ferrow': '1' }, 'Authorization', 'omit', 'https://nas.exemple.fr/api/v1/moi'],
    ['the page origin', '', null, { 'X-Ferrow': '1' }, 'Authorization', 'same-origin', '/api/v1/moi'],
  ])('with %s', async (_nom, base, jeton, present, absent, credentials, url) => {
    const { appels, f } = enregistreur();
    await new ClientApi(base, jeton, f).get('/api/v1/moi');
    expect(entetes(appels[0]!)).toMatchObject(present);
    expect(entetes(appels[0]!)).not.toHaveProperty(absent);
    expect(appels[0]!.init.credentials).toBe(credentials);
    expect(appels[0]!.url).toBe(url);
  });

  it('a token set later applies to the next requests', async () => {
    const { appels, f } = enregistreur();
    const c = new ClientApi('https://nas.exemple.fr', null, f);
    await c.get('/a');
    c.jeton = 'tardif';
    await c.get('/b');
    expect(entetes(appels[0]!)['Authorization']).toBeUndefined();
    expect(entetes(appels[1]!)['Authorization']).toBe('Bearer tardif');
  });

  it('reports no answer as reason reseau', async () => {
    const c = new ClientApi('https://nas.exemple.fr', null, async () => {
      throw new TypeError('fetch failed');
    });
    await expect(c.get('/api/v1/moi')).rejects.toMatchObject({
      statut: 0,
      motif: 'reseau',
      message: 'Serveur injoignable : vérifiez l’adresse et la connexion.',
    });
  });
});

describe('requete against the test server', () => {
  let serveur: ServeurTest;
  beforeAll(async () => {
    serveur = await demarrerServeurTest();
  });
  afterAll(() => serveur.arreter());
  beforeEach(() => serveur.controle.reinitialiser());

  const chemin = '/api/v1/foyers/f-maison/pieces';

  it.each([
    ['an error body with detail', { statut: 409, corps: { detail: { motif: 'totp_obligatoire', message: 'Activez la validation.' } } }, 409, 'totp_obligatoire', 'Activez la validation.'],
    ['a proxy page', { statut: 502, brut: '<html>Bad gateway</html>' }, 502, 'erreur', 'Erreur 502'],
    ['detail as plain text', { statut: 400, corps: { detail: 'non' } }, 400, 'erreur', 'Erreur 400'],
    ['no body', { statut: 500 }, 500, 'erreur', 'Erreur 500'],
  ])('turns %s into ErreurApi', async (_nom, forcage, statut, motif, message) => {
    const { api } = await seConnecterAdmin();
    serveur.controle.forcer({ chemin, ...forcage });
    await expect(api.get(chemin)).rejects.toMatchObject({ statut, motif, message });
  });

  it.each([
    ['204 gives nothing', { statut: 204 }, undefined],
    ['an empty 200 gives null', { statut: 200, brut: '' }, null],
    ['a 200 that is not JSON gives null', { statut: 200, brut: 'bonjour' }, null],
  ])('%s', async (_nom, forcage, attendu) => {
    const { api } = await seConnecterAdmin();
    serveur.controle.forcer({ chemin, ...forcage });
    expect(await api.get(chemin)).toBe(attendu);
  });

  it('carries the bearer token and no X-Ferrow header', async () => {
    const { api } = await seConnecterAdmin();
    serveur.controle.viderRequetes();
    expect(await api.get(chemin)).toEqual(serveur.controle.etat.foyers[0]!.pieces);
    const r = serveur.controle.requetes[0]!;
    expect(r.entetes['authorization']).toBe('Bearer ' + api.jeton);
    expect(r.entetes['x-ferrow']).toBeUndefined();
    expect(r.entetes['content-type']).toBeUndefined();
  });

  it('reports a closed port as reason reseau', async () => {
    const ferme = await demarrerServeurTest();
    const adresse = ferme.adresse;
    await ferme.arreter();
    await expect(new ClientApi(adresse).get('/api/v1/sante')).rejects.toMatchObject({ statut: 0, motif: 'reseau' });
  });

  async function seConnecterAdmin() {
    const { seConnecter } = await import('../../serveur-test/aides');
    return seConnecter(serveur.adresse);
  }
});
