import { describe, expect, it } from 'vitest';
import { generateKeyPairSync } from 'node:crypto';
import { mkdtemp, mkdir, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { WebSocket } from 'ws';
import { ClientApi } from '../src/serveur/api';
import { demarrerServeurTest, ORIGINE_BUREAU } from './serveur';
import { seConnecter, serveurDesEssais } from './aides';
import { COMPTES_TEST } from './donnees';
import { codeTotp, codeTotpPas, fabriquerPaquet, pasTotp } from './outils';

const serveur = serveurDesEssais();

const F = '/api/v1/foyers/f-maison';
const sansJeton = () => new ClientApi(serveur.adresse);
const connexion = (compte: keyof typeof COMPTES_TEST, client = 'bureau') =>
  sansJeton().post<{ etape?: string; jeton: string }>('/api/v1/auth/connexion', {
    email: COMPTES_TEST[compte].email,
    mot_de_passe: COMPTES_TEST[compte].motDePasse,
    client,
    appareil: 'essai',
  });

/** Opens a stream as the desktop program does and collects its messages. */
async function flux(jeton: string, foyer = 'f-maison') {
  const ws = new WebSocket(serveur.adresse.replace('http', 'ws') + `/api/v1/foyers/${foyer}/temps-reel`);
  const messages: string[] = [];
  const ferme = new Promise<number>((r) => ws.on('close', (code) => r(code)));
  ws.on('message', (d) => messages.push(d.toString()));
  await new Promise((r) => ws.on('open', r));
  ws.send(JSON.stringify({ jeton }));
  return { ws, messages, ferme, json: () => messages.filter((m) => m !== 'pong').map((m) => JSON.parse(m) as Record<string, any>) };
}

async function jusqua(condition: () => boolean, ms = 3000) {
  const fin = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > fin) throw new Error('délai dépassé');
    await new Promise((r) => setTimeout(r, 10));
  }
}

describe('sign-in and second factor', () => {
  it.each([
    ['a wrong password', { email: COMPTES_TEST.admin.email, mot_de_passe: 'faux' }],
    ['an unknown e-mail', { email: 'inconnu@exemple.fr', mot_de_passe: 'x' }],
  ])('refuses %s with 401', async (_nom, corps) => {
    await expect(sansJeton().post('/api/v1/auth/connexion', { ...corps, client: 'web', appareil: '' })).rejects.toMatchObject({
      statut: 401,
      motif: 'identifiants',
      message: 'E-mail ou mot de passe incorrect.',
    });
  });

  it('asks a second factor, refuses a wrong or replayed code, accepts the right one once', async () => {
    const r = await connexion('totp');
    expect(r.etape).toBe('totp');
    const attente = new ClientApi(serveur.adresse, r.jeton);
    await expect(attente.get('/api/v1/moi')).rejects.toMatchObject({ statut: 401 });
    await expect(attente.post('/api/v1/auth/totp', { code: '000000' })).rejects.toMatchObject({ statut: 401, motif: 'code_invalide' });
    const code = codeTotp(COMPTES_TEST.totp.secret);
    const ok = await attente.post<{ jeton: string; utilisateur: { id: string } }>('/api/v1/auth/totp', { code });
    expect(ok.utilisateur.id).toBe('u-chloe');
    await expect(new ClientApi(serveur.adresse, ok.jeton).get('/api/v1/moi')).resolves.toMatchObject({ totp_actif: true });
    await expect(attente.post('/api/v1/auth/totp', { code })).rejects.toMatchObject({ statut: 401, motif: 'attente_expiree' });
    const encore = await connexion('totp');
    await expect(new ClientApi(serveur.adresse, encore.jeton).post('/api/v1/auth/totp', { code })).rejects.toMatchObject({ motif: 'code_invalide' });
  });

  it('follows RFC 6238 (SHA-1 test vector at 59 s)', () => {
    // The RFC's secret "12345678901234567890" in base32; its 8-digit code 94287082 ends in 287082.
    expect(codeTotpPas('GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ', pasTotp(59_000))).toBe('287082');
  });

  it('enrols a second factor whose recovery codes each serve once', async () => {
    const { api } = await seConnecter(serveur.adresse, 'admin');
    const { secret, uri } = await api.post<{ secret: string; uri: string }>('/api/v1/moi/totp/initier');
    expect(uri).toContain('secret=' + secret);
    await expect(api.post('/api/v1/moi/totp/activer', { code: '123456' === codeTotp(secret) ? '654321' : '123456' })).rejects.toMatchObject({ statut: 400 });
    const { codes } = await api.post<{ codes: string[] }>('/api/v1/moi/totp/activer', { code: codeTotp(secret) });
    expect(codes).toHaveLength(8);
    expect(codes.every((c) => /^[A-Z2-7]{4}-[A-Z2-7]{4}$/.test(c))).toBe(true);
    for (const attendu of ['ok', 'refus']) {
      const r = await connexion('admin');
      expect(r.etape).toBe('totp');
      const essai = new ClientApi(serveur.adresse, r.jeton).post('/api/v1/auth/totp', { code: codes[0]!.toLowerCase() });
      if (attendu === 'ok') await expect(essai).resolves.toHaveProperty('jeton');
      else await expect(essai).rejects.toMatchObject({ motif: 'code_invalide' });
    }
  });

  it('keeps password hashes, never the passwords', () => {
    const alice = serveur.controle.etat.comptes.find((c) => c.id === 'u-alice')!;
    expect(alice.motDePasse).toMatch(/^scrypt\$16384\$/);
    expect(alice.motDePasse).not.toContain(COMPTES_TEST.admin.motDePasse);
  });

  it('lists device sessions and revokes one', async () => {
    const a = await seConnecter(serveur.adresse, 'admin');
    const b = await seConnecter(serveur.adresse, 'admin');
    const liste = await a.api.get<{ id: string; courante: boolean }[]>('/api/v1/moi/sessions');
    expect(liste.filter((s) => s.courante)).toHaveLength(1);
    const autre = liste.find((s) => !s.courante)!;
    await a.api.supprimer('/api/v1/moi/sessions/' + autre.id);
    await expect(b.api.get('/api/v1/moi')).rejects.toMatchObject({ statut: 401 });
  });
});

describe('the web page: same-origin cookie and X-Ferrow', () => {
  it('accepts the cookie only with X-Ferrow and from its own origin', async () => {
    const r = await fetch(serveur.adresse + '/api/v1/auth/connexion', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Ferrow': '1' },
      body: JSON.stringify({ email: COMPTES_TEST.admin.email, mot_de_passe: COMPTES_TEST.admin.motDePasse, client: 'web', appareil: 'Firefox sur Linux' }),
    });
    const cookie = r.headers.get('set-cookie')!.split(';')[0]!;
    expect(r.headers.get('set-cookie')).toContain('HttpOnly');
    const moi = (entetes: Record<string, string>) => fetch(serveur.adresse + '/api/v1/moi', { headers: { Cookie: cookie, ...entetes } });
    expect((await moi({ 'X-Ferrow': '1' })).status).toBe(200);
    expect((await moi({})).status).toBe(403);
    expect((await moi({ 'X-Ferrow': '1', Origin: 'https://ailleurs.exemple' })).status).toBe(403);
    expect((await moi({ 'X-Ferrow': '1', Origin: serveur.adresse })).status).toBe(200);

    const ws = new WebSocket(serveur.adresse.replace('http', 'ws') + F + '/temps-reel', { headers: { Cookie: cookie, Origin: serveur.adresse } });
    const premier = await new Promise<string>((r) => ws.on('message', (d) => r(d.toString())));
    expect(JSON.parse(premier)).toEqual({ type: 'pret' });
    ws.send('ping');
    expect(await new Promise<string>((r) => ws.on('message', (d) => r(d.toString())))).toBe('pong');
    ws.close();
  });

  it.each([
    [ORIGINE_BUREAU, ORIGINE_BUREAU],
    ['https://ailleurs.exemple', null],
  ])('answers the preflight of %s', async (origine, attendu) => {
    const r = await fetch(serveur.adresse + F + '/cartes', {
      method: 'OPTIONS',
      headers: { Origin: origine, 'Access-Control-Request-Method': 'GET', 'Access-Control-Request-Headers': 'authorization' },
    });
    expect(r.headers.get('access-control-allow-origin')).toBe(attendu);
    if (attendu) expect(r.headers.get('access-control-allow-headers')).toContain('Authorization');
  });
});

describe('rights', () => {
  it.each([
    ['PATCH', `${F}/membres/u-alice`, { permissions: { commander: 'tous', voir_journal: true, modifier_horaires: true, gerer_cartes: true, gerer_membres: true } }],
    ['GET', `${F}/journal?limite=200`, undefined],
    ['GET', `${F}/invitations`, undefined],
    ['POST', `${F}/invitations`, { role: 'membre' }],
    ['PATCH', F, { nom: 'Pris' }],
    ['POST', `${F}/planning/regles`, { nom: 'x' }],
    ['PATCH', `${F}/cartes/c-salon`, { impulsion_ms: 500, delai_volets_ms: 400 }],
    ['POST', `${F}/cartes/c-salon/mise-a-jour`, { firmware_id: 'x', autoriser_version_anterieure: false }],
    ['GET', `${F}/cartes/en-attente`, undefined],
  ] as const)('refuses a plain member %s %s with 403', async (methode, chemin, corps) => {
    const { api } = await seConnecter(serveur.adresse, 'membre');
    await expect(api.requete(methode, chemin, corps)).rejects.toMatchObject({ statut: 403 });
  });

  it('refuses a household that imposes a second factor to a member without one', async () => {
    serveur.controle.etat.foyers[0]!.totp_obligatoire = true;
    const { api } = await seConnecter(serveur.adresse, 'admin');
    await expect(api.get(F + '/cartes')).rejects.toMatchObject({ statut: 403, motif: 'totp_obligatoire' });
    await expect(api.get('/api/v1/moi')).resolves.toMatchObject({ totp_actif: false });
  });

  it.each(['/api/v1/foyers/f-maison%2F..%2F..%2Fmoi/cartes', '/api/v1/foyers/..%2Fmoi/cartes'])('an escaped id never reaches another endpoint: %s', async (chemin) => {
    const { api } = await seConnecter(serveur.adresse, 'admin');
    await expect(api.get(chemin)).rejects.toMatchObject({ statut: 404 });
  });
});

describe('invitations', () => {
  it('serves once, with its role, for 48 hours', async () => {
    const { api } = await seConnecter(serveur.adresse, 'admin');
    const inv = await api.post<{ code: string; expire_le: string; role: string }>(F + '/invitations', { role: 'admin' });
    expect(inv.code).toMatch(/^FE-[A-Z2-7]{4}-[A-Z2-7]{4}$/);
    expect(Date.parse(inv.expire_le) - Date.now()).toBeGreaterThan(47.9 * 3_600_000);
    const liste = await api.get<Record<string, unknown>[]>(F + '/invitations');
    expect(liste).toHaveLength(1);
    expect(liste[0]).not.toHaveProperty('code');
    const corps = { code_invitation: inv.code, nom: 'Élise', email: 'elise@exemple.fr', mot_de_passe: 'elise-motdepasse', client: 'bureau', appareil: 'x' };
    const r = await sansJeton().post<{ utilisateur: { foyers: { role: string }[] } }>('/api/v1/auth/inscription', corps);
    expect(r.utilisateur.foyers[0]!.role).toBe('admin');
    await expect(sansJeton().post('/api/v1/auth/inscription', { ...corps, email: 'autre@exemple.fr' })).rejects.toMatchObject({ statut: 400, motif: 'invitation_invalide' });
  });

  it('refuses an expired invitation', async () => {
    const { api } = await seConnecter(serveur.adresse, 'admin');
    const inv = await api.post<{ code: string }>(F + '/invitations', { role: 'membre' });
    serveur.controle.etat.foyers[0]!.invitations[0]!.expireLe = Date.now() - 1;
    await expect(
      sansJeton().post('/api/v1/auth/inscription', { code_invitation: inv.code, nom: 'X', email: 'x@exemple.fr', mot_de_passe: 'longmotdepasse', client: 'web', appareil: '' }),
    ).rejects.toMatchObject({ motif: 'invitation_invalide' });
  });
});

describe('commands like the boards', () => {
  it('stagger the shutters of a board, report each step, then one journal entry', async () => {
    const { api, jeton } = await seConnecter(serveur.adresse, 'admin');
    const f = await flux(jeton);
    await jusqua(() => f.messages.length > 0);
    const reponse = await api.post<{ id: string; canaux: { etat: string }[] }>(F + '/commandes', { cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre' });
    expect(reponse.canaux.map((c) => c.etat)).toEqual(['envoyee', 'envoyee']);
    await jusqua(() => f.json().some((m) => m['type'] === 'journal'));
    const types = f.json().map((m) => (m['type'] === 'commande' ? `commande:${m['commande'].etat}` : m['type']));
    expect(types[0]).toBe('pret');
    expect(types.at(-1)).toBe('journal');
    expect(types.filter((t) => t === 'volet')).toHaveLength(2);
    expect(types.at(-2)).toBe('commande:executee');
    expect(types.indexOf('commande:en_cours')).toBeLessThan(types.indexOf('volet'));
    const journal = f.json().at(-1)!['evenement'];
    expect(journal).toMatchObject({ type: 'commande', source: 'bureau', utilisateur_id: 'u-alice', details: { etat: 'executee', action: 'descendre' } });
    f.ws.close();
  });

  it('fail on an offline board and refuse forbidden shutters', async () => {
    serveur.controle.carteHorsLigne('c-etage');
    const { api, jeton } = await seConnecter(serveur.adresse, 'membre');
    const f = await flux(jeton);
    const r = await api.post<{ id: string; canaux: { volet_id: string; etat: string }[] }>(F + '/commandes', { cible: { type: 'groupe', id: 'g-baies' }, action: 'monter' });
    expect(r.canaux).toEqual([
      { volet_id: 'v-salon-1', etat: 'envoyee', erreur: null },
      { volet_id: 'v-chambre', etat: 'refusee', erreur: 'non autorisé' },
    ]);
    await jusqua(() => f.json().some((m) => m['type'] === 'commande' && m['commande'].etat === 'partielle'));
    const tous = await api.post<{ id: string }>(F + '/commandes', { cible: { type: 'volet', id: 'v-salon-2' }, action: 'monter' });
    expect(tous.id).toBeDefined();
    // The member has no journal right: no journal message reached it.
    expect(f.json().some((m) => m['type'] === 'journal')).toBe(false);
    f.ws.close();
    const admin = await seConnecter(serveur.adresse, 'admin');
    const fa = await flux(admin.jeton);
    await admin.api.post(F + '/commandes', { cible: { type: 'volet', id: 'v-chambre' }, action: 'monter' });
    await jusqua(() => fa.json().some((m) => m['type'] === 'commande' && m['commande'].etat === 'erreur'));
    const final = fa.json().find((m) => m['type'] === 'commande' && m['commande'].etat === 'erreur')!;
    expect(final['commande'].canaux).toEqual([{ volet_id: 'v-chambre', etat: 'erreur', erreur: 'carte hors ligne' }]);
    fa.ws.close();
  });

  it('a timer fires as an automation command and is gone', async () => {
    const { api, jeton } = await seConnecter(serveur.adresse, 'admin');
    const f = await flux(jeton);
    const t = await api.post<{ id: string; echeance: string }>(F + '/planning/minuteries', { cible: { type: 'tous' }, action: 'descendre', minutes: 30 });
    expect(Date.parse(t.echeance)).toBeGreaterThan(Date.now());
    serveur.controle.declencherMinuterie(t.id);
    await jusqua(() => f.json().some((m) => m['type'] === 'journal'));
    expect(f.json().find((m) => m['type'] === 'journal')!['evenement']).toMatchObject({ source: 'automatisme', utilisateur_id: null });
    expect((await api.get<{ minuteries: unknown[] }>(F + '/planning')).minuteries).toEqual([]);
    f.ws.close();
  });

  it('a timer fires with the rights of the member who programmed it', async () => {
    const { api, jeton } = await seConnecter(serveur.adresse, 'membre');
    const f = await flux(jeton);
    const t = await api.post<{ id: string }>(F + '/planning/minuteries', { cible: { type: 'tous' }, action: 'monter', minutes: 5 });
    serveur.controle.declencherMinuterie(t.id);
    await jusqua(() => f.json().some((m) => m['type'] === 'commande'));
    const canaux = f.json().find((m) => m['type'] === 'commande')!['commande'].canaux as { volet_id: string; etat: string }[];
    expect(canaux.filter((c) => c.etat !== 'refusee').map((c) => c.volet_id).sort()).toEqual(['v-salon-1', 'v-salon-2']);
    expect(canaux.filter((c) => c.etat === 'refusee').map((c) => c.volet_id).sort()).toEqual(['v-chambre', 'v-cuisine', 'v-grenier']);
    f.ws.close();
  });

  it('the lie-in holds back the morning rule of its own day only', async () => {
    const { api } = await seConnecter(serveur.adresse, 'admin');
    await api.patch(F + '/planning/reglages', { grasse_jour: '2027-03-01', grasse_minute: 600 });
    const matin = async (date: string) =>
      (await api.get<{ occurrences: Record<string, unknown>[] }>(F + `/planning/jour?date=${date}`)).occurrences.find(
        (o) => o['regle_id'] === 'r-matin',
      );
    expect(await matin('2027-03-01')).toMatchObject({ date: 20270301, minute: 600, alea: 0, borne: 'grasse_matinee' });
    const lendemain = await matin('2027-03-02');
    expect(lendemain).toMatchObject({ date: 20270302, minute: 450 });
    expect(lendemain?.['borne']).not.toBe('grasse_matinee');
  });
});

describe('firmware', () => {
  it('accepts only packages signed with the test key, refuses downgrades unless allowed, and reports progress', async () => {
    const { api, jeton } = await seConnecter(serveur.adresse, 'admin');
    const etranger = generateKeyPairSync('ed25519').privateKey;
    const fauxSigne = fabriquerPaquet({ version: '0.6.0', materiel: 'FE-ESP32-V2' }, new Uint8Array(16), etranger);
    await expect(api.post(F + '/firmwares', new Blob([new Uint8Array(fauxSigne)]))).rejects.toMatchObject({ statut: 422, motif: 'signature_invalide' });
    await expect(api.post(F + '/firmwares', new Blob([new Uint8Array(100)]))).rejects.toMatchObject({ statut: 400, motif: 'paquet_invalide' });
    const signe = serveur.controle.signerPaquet({ version: '0.4.0', materiel: 'FE-ESP32-V2', notes: 'ancienne' });
    const paquet = await api.post<{ id: string; version: string; taille: number }>(F + '/firmwares', new Blob([new Uint8Array(signe)]));
    expect(paquet).toMatchObject({ version: '0.4.0', materiel: 'FE-ESP32-V2', taille: signe.length, notes: 'ancienne' });
    const chemin = F + '/cartes/c-salon/mise-a-jour';
    await expect(api.post(chemin, { firmware_id: paquet.id, autoriser_version_anterieure: false })).rejects.toMatchObject({ statut: 409, motif: 'version_anterieure' });
    expect(await api.get(chemin)).toBeUndefined();
    const f = await flux(jeton);
    const maj = await api.post(chemin, { firmware_id: paquet.id, autoriser_version_anterieure: true });
    expect(maj).toMatchObject({ carte_id: 'c-salon', etape: 'telechargement', terminee: false, version_cible: '0.4.0' });
    await jusqua(() => f.json().some((m) => m['type'] === 'maj' && m['maj'].terminee));
    const etapes = f.json().filter((m) => m['type'] === 'maj').map((m) => `${m['maj'].etape}:${m['maj'].progression}`);
    expect(etapes).toEqual(['telechargement:25', 'telechargement:50', 'telechargement:75', 'telechargement:100', 'verification:100', 'installee:100', 'reussie:100']);
    expect(await api.get(chemin)).toMatchObject({ etape: 'reussie', terminee: true });
    expect(serveur.controle.etat.foyers[0]!.cartes[0]!['firmware']).toBe('0.4.0');
    f.ws.close();
  });
});

describe('firmware updates that fail', () => {
  it.each([
    ['retablie', ['telechargement', 'verification', 'installee', 'retablie']],
    ['refusee', ['telechargement', 'verification', 'refusee']],
  ] as const)('end as %s and keep the board on its version', async (etape, attendues) => {
    const { api, jeton } = await seConnecter(serveur.adresse, 'admin');
    const paquet = await api.post<{ id: string }>(F + '/firmwares', new Blob([new Uint8Array(serveur.controle.signerPaquet({ version: '0.7.0', materiel: 'FE-ESP32-V2' }))]));
    serveur.controle.etat.foyers[0]!.echecMaj = { etape, erreur: 'la carte ne s’est pas reconnectée' };
    const f = await flux(jeton);
    await api.post(F + '/cartes/c-salon/mise-a-jour', { firmware_id: paquet.id, autoriser_version_anterieure: false });
    await jusqua(() => f.json().some((m) => m['type'] === 'maj' && m['maj'].terminee));
    const etapes = [...new Set(f.json().filter((m) => m['type'] === 'maj').map((m) => m['maj'].etape as string))];
    expect(etapes).toEqual(attendues);
    expect(f.json().filter((m) => m['type'] === 'maj').at(-1)!['maj']).toMatchObject({ terminee: true, erreur: 'la carte ne s’est pas reconnectée' });
    expect(serveur.controle.etat.foyers[0]!.cartes[0]!['firmware']).toBe('0.5.0');
    f.ws.close();
  });
});

describe('adoption', () => {
  it('needs the pairing code and hides it from the list', async () => {
    const { api } = await seConnecter(serveur.adresse, 'admin');
    const attente = await api.get<Record<string, unknown>[]>(F + '/cartes/en-attente');
    expect(attente.map((c) => c['id'])).toEqual(['fe-3c71bf']);
    expect(attente[0]).not.toHaveProperty('code');
    const chemin = F + '/cartes/fe-3c71bf/adopter';
    await expect(api.post(chemin, { nom: 'Garage', code: 'ABCD-EFGA', exiger_preuve_presence: false })).rejects.toMatchObject({ statut: 403, motif: 'code_invalide' });
    await expect(api.post(chemin, { nom: 'Garage', code: 'ABCD-EFGH', exiger_preuve_presence: true })).rejects.toMatchObject({ motif: 'preuve_absente' });
    await api.post(chemin, { nom: 'Garage', code: 'abcd efgh', exiger_preuve_presence: false });
    expect(await api.get(F + '/cartes/en-attente')).toEqual([]);
    const cartes = await api.get<{ id: string; nom: string; volets: unknown[] }[]>(F + '/cartes');
    expect(cartes.find((c) => c.id === 'fe-3c71bf')).toMatchObject({ nom: 'Garage', volets: [expect.anything(), expect.anything()] });
  });
});

describe('the stream handshake', () => {
  it.each([
    ['a wrong token', 'faux'],
    ['no token', ''],
  ])('closes on %s', async (_nom, jeton) => {
    const f = await flux(jeton);
    expect(await f.ferme).toBe(4401);
    expect(f.messages).toEqual([]);
  });

  it('a badly escaped cookie is no session and leaves the server running', async () => {
    const ws = new WebSocket(serveur.adresse.replace('http', 'ws') + F + '/temps-reel', {
      headers: { Cookie: 'fv_session=%E0%A4%A', Origin: serveur.adresse },
    });
    const ferme = await new Promise<number>((r) => {
      ws.on('open', () => ws.send(JSON.stringify({ jeton: 'faux' })));
      ws.on('close', (code) => r(code));
    });
    expect(ferme).toBe(4401);
    const r = await fetch(serveur.adresse + '/api/v1/moi', { headers: { Cookie: 'fv_session=%E0%A4%A', 'X-Ferrow': '1' } });
    expect(r.status).toBe(401);
  });

  it('refuses a household the user is not part of', async () => {
    const { jeton } = await seConnecter(serveur.adresse, 'sansFoyer');
    const f = await flux(jeton);
    expect(await f.ferme).toBe(4403);
  });
});

describe('a restart', () => {
  it('drops the streams, answers nothing for the pause, then comes back with the same state', async () => {
    const { api, jeton } = await seConnecter(serveur.adresse);
    const f = await flux(jeton);
    await jusqua(() => f.messages.length > 0);
    expect(serveur.controle.admissionsSockets()).toBe(1);
    const fini = serveur.controle.redemarrer(400);
    expect(await f.ferme).not.toBe(4401);
    await expect(fetch(serveur.adresse + '/api/v1/sante')).rejects.toThrow();
    await fini;
    // The session outlived the restart, as a home server's database does.
    await expect(api.get('/api/v1/moi')).resolves.toMatchObject({ id: COMPTES_TEST.admin.id });
    const g = await flux(jeton);
    await jusqua(() => g.json().some((m) => m['type'] === 'pret'));
    expect(serveur.controle.admissionsSockets()).toBe(2);
    g.ws.close();
  });
});

describe('a seeded household of many shutters', () => {
  it('spreads them over twenty rooms, ten groups and boards of eight, the same way every time', async () => {
    const lire = async (s: { adresse: string }) => {
      const { api } = await seConnecter(s.adresse);
      const cartes = await api.get<{ id: string; volets: { id: string; nom: string; canal: number; piece_id: string }[] }[]>(F + '/cartes');
      const pieces = await api.get<{ id: string }[]>(F + '/pieces');
      const groupes = await api.get<{ id: string; volets: string[] }[]>(F + '/groupes');
      return { api, cartes, pieces, groupes };
    };
    const [a, b] = await Promise.all([demarrerServeurTest({ foyer: 200, facteurTemps: 0.05 }), demarrerServeurTest({ foyer: 200 })]);
    try {
      const x = await lire(a);
      const volets = x.cartes.flatMap((c) => c.volets);
      expect(volets).toHaveLength(200);
      expect(new Set(volets.map((v) => v.nom)).size).toBe(200);
      expect(x.cartes).toHaveLength(25);
      expect(x.cartes.every((c) => c.volets.length === 8 && c.volets.every((v, k) => v.canal === k))).toBe(true);
      expect(x.pieces).toHaveLength(20);
      expect(new Set(volets.map((v) => v.piece_id))).toEqual(new Set(x.pieces.map((p) => p.id)));
      expect(x.groupes.map((g) => g.volets.length)).toEqual(Array(10).fill(20));
      expect(new Set(x.groupes.flatMap((g) => g.volets))).toEqual(new Set(volets.map((v) => v.id)));
      // The same household, its times aside: each server dates its boards from its own start.
      const sansDates = (v: object): unknown =>
        JSON.parse(JSON.stringify(v, (k, w: unknown) => (k.endsWith('_le') ? undefined : w)));
      const { api: _a, ...donnees } = x;
      const { api: _b, ...memes } = await lire(b);
      expect(sansDates(memes)).toEqual(sansDates(donnees));

      await a.controle.reinitialiser();
      const commande = await (await lire(a)).api.post<{ canaux: unknown[] }>(F + '/commandes', { cible: { type: 'tous' }, action: 'descendre' });
      expect(commande.canaux).toHaveLength(200);
    } finally {
      await a.arreter();
      await b.arreter();
    }
  });
});

describe('the built web interface', () => {
  it('is served at "/" without letting a path leave its folder', async () => {
    const racine = await mkdtemp(join(tmpdir(), 'serveur-test-'));
    await mkdir(join(racine, 'site'));
    await writeFile(join(racine, 'site', 'index.html'), '<!doctype html><title>Tarvane</title>');
    await writeFile(join(racine, 'secret.txt'), 'secret');
    const site = await demarrerServeurTest({ statique: join(racine, 'site') });
    try {
      const page = await fetch(site.adresse + '/');
      expect(page.headers.get('content-type')).toContain('text/html');
      expect(await page.text()).toContain('<title>Tarvane</title>');
      for (const chemin of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt']) {
        const r = await fetch(site.adresse + chemin);
        expect(r.status).toBe(404);
        expect(await r.text()).not.toContain('secret');
      }
      expect((await fetch(site.adresse + '/api/v1/sante')).status).toBe(200);
    } finally {
      await site.arreter();
      await rm(racine, { recursive: true });
    }
  });
});

describe('the command', () => {
  it('starts on a free port and answers the control interface over HTTP', async () => {
    const tsx = join(import.meta.dirname, '..', 'node_modules', '.bin', 'tsx');
    const enfant = spawn(tsx, [join(import.meta.dirname, 'principal.ts'), '--port', '0', '--controle', '--facteur-temps', '0.05'], {
      stdio: ['ignore', 'pipe', 'inherit'],
    });
    const fin = new Promise((r) => enfant.on('exit', r));
    try {
      const premiere = await new Promise<string>((r) => createInterface({ input: enfant.stdout! }).once('line', r));
      const adresse = /^Serveur de test sur (http:\/\/127\.0\.0\.1:\d+)$/.exec(premiere)?.[1];
      expect(adresse).toBeDefined();
      const piloter = (methode: string, action: string, corps?: unknown, entete = true) =>
        fetch(`${adresse}/__controle/${action}`, {
          method: methode,
          headers: { 'Content-Type': 'application/json', ...(entete ? { 'X-Controle': '1' } : {}) },
          ...(corps === undefined ? {} : { body: JSON.stringify(corps) }),
        });
      expect((await piloter('POST', 'reinitialiser', undefined, false)).status).toBe(403);
      expect((await piloter('POST', 'forcer', { chemin: '/api/v1/sante', statut: 503 })).status).toBe(204);
      expect((await fetch(adresse + '/api/v1/sante')).status).toBe(503);
      expect((await fetch(adresse + '/api/v1/sante')).status).toBe(200);
      const requetes = (await (await piloter('GET', 'requetes')).json()) as { chemin: string }[];
      expect(requetes.map((r) => r.chemin)).toEqual(['/api/v1/sante', '/api/v1/sante']);
      const paquet = await (await piloter('POST', 'paquet', { version: '0.9.0', materiel: 'FE-ESP32-V2' })).arrayBuffer();
      const { api } = await seConnecter(adresse!, 'admin');
      await expect(api.post(F + '/firmwares', new Blob([paquet]))).resolves.toMatchObject({ version: '0.9.0' });
    } finally {
      enfant.kill('SIGTERM');
      await fin;
    }
  }, 15_000);
});
