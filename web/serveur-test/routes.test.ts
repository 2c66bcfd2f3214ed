// Every call the page makes, against the test home server: method, path, body sent and the
// fields of the answer the page reads; then the error body every refusal carries.
import { describe, expect, it } from 'vitest';
import { ClientApi, ErreurApi } from '../src/serveur/api';
import { periodeVersServeur, regleVersServeur, versPeriode, versRegle } from '../src/serveur/enregistrementsPlanning';
import { normaliserAvatar } from '../src/kit/avatar';
import { seConnecter, serveurDesEssais } from './aides';
import { CODE_APPAIRAGE_TEST, COMPTES_TEST, PERMISSIONS_ADMIN, type Json } from './donnees';
import { codeTotp } from './outils';

const serveur = serveurDesEssais();
const F = '/api/v1/foyers/f-maison';

const CLES = {
  utilisateur: ['id', 'totp_actif', 'foyers'],
  foyerUtilisateur: ['id', 'nom', 'role', 'permissions', 'totp_obligatoire'],
  sessionAppareil: ['id', 'appareil', 'client', 'ip', 'derniere_activite', 'courante'],
  membre: ['utilisateur_id', 'nom', 'email', 'role', 'permissions', 'totp_actif', 'couleur', 'avatar', 'vu_le'],
  invitation: ['id', 'role', 'expire_le'],
  journal: ['id', 'le', 'source', 'utilisateur_id', 'carte_id', 'type', 'texte', 'details'],
  carte: [
    'id', 'nom', 'en_ligne', 'vu_le', 'firmware', 'materiel', 'ip', 'rssi', 'impulsion_ms', 'delai_volets_ms',
    'version_config', 'version_appliquee', 'version_planif', 'version_planif_appliquee', 'demarree_le', 'volets',
  ],
  volet: ['id', 'carte_id', 'canal', 'nom', 'piece_id', 'ordre', 'derniere_action', 'derniere_action_le', 'derniere_source'],
  commande: ['id', 'libelle', 'etat', 'canaux'],
  canal: ['volet_id', 'etat', 'erreur'],
  paquet: ['id', 'version', 'materiel', 'taille'],
  maj: ['carte_id', 'etape', 'terminee', 'progression', 'erreur', 'version_cible'],
  enAttente: ['id', 'modele', 'firmware', 'ip', 'preuve_presence', 'vu_le'],
  occurrence: ['regle_id', 'date', 'minute', 'alea', 'borne'],
} as const;

/** The answer's shape: no body, one object with these keys, or a non-empty list of such objects. */
type Forme = 'vide' | 'lu' | { objet: readonly string[] } | { liste: readonly string[] };

function aLesCles(v: unknown, cles: readonly string[]) {
  expect(typeof v === 'object' && v !== null && !Array.isArray(v)).toBe(true);
  expect(Object.keys(v as Json)).toEqual(expect.arrayContaining([...cles]));
}

function verifierForme(r: unknown, forme: Forme) {
  if (forme === 'vide') expect(r).toBeUndefined();
  else if (forme === 'lu') return;
  else if ('objet' in forme) aLesCles(r, forme.objet);
  else {
    expect(Array.isArray(r) && r.length > 0).toBe(true);
    for (const x of r as unknown[]) aLesCles(x, forme.liste);
  }
}

const admin = () => seConnecter(serveur.adresse, 'admin');
const anonyme = () => new ClientApi(serveur.adresse);
const seed = () => serveur.controle.etat.foyers[0]!;
const paquet = (version: string) =>
  new Blob([new Uint8Array(serveur.controle.signerPaquet({ version, materiel: 'FE-ESP32-V2', notes: 'essai' }))]);
const planning = async (api: ClientApi) => api.get<Json>(F + '/planning');

interface Ligne {
  /** Method and path as the page calls them. */
  appel: string;
  faire: () => Promise<unknown>;
  forme: Forme;
  /** What else the page relies on in the answer or in the server's state afterwards. */
  ensuite?: (r: any) => void | Promise<void>;
}

const LIGNES: Ligne[] = [
  {
    appel: 'GET /api/v1/sante',
    faire: async () => {
      // A plain request: no header added, as the web page's health check sends it.
      const r = await fetch(serveur.adresse + '/api/v1/sante', { cache: 'no-store' });
      expect(r.status).toBe(200);
      return r.json();
    },
    forme: { objet: ['etat'] },
    ensuite: (r) => expect(r.etat).toBe('ok'),
  },
  {
    appel: 'POST /api/v1/auth/connexion',
    faire: () =>
      anonyme().post('/api/v1/auth/connexion', {
        email: COMPTES_TEST.admin.email,
        mot_de_passe: COMPTES_TEST.admin.motDePasse,
        client: 'bureau',
        appareil: 'Logiciel de bureau · Linux',
      }),
    forme: { objet: ['jeton', 'utilisateur'] },
    ensuite: (r) => aLesCles(r.utilisateur, CLES.utilisateur),
  },
  {
    appel: 'POST /api/v1/auth/connexion (second factor asked)',
    faire: () =>
      anonyme().post('/api/v1/auth/connexion', {
        email: COMPTES_TEST.totp.email,
        mot_de_passe: COMPTES_TEST.totp.motDePasse,
        client: 'android',
        appareil: 'Téléphone',
      }),
    forme: { objet: ['etape', 'jeton'] },
    ensuite: (r) => {
      expect(r.etape).toBe('totp');
      expect(r.utilisateur).toBeUndefined();
    },
  },
  {
    appel: 'POST /api/v1/auth/totp',
    faire: async () => {
      const { jeton } = await anonyme().post<{ jeton: string }>('/api/v1/auth/connexion', {
        email: COMPTES_TEST.totp.email,
        mot_de_passe: COMPTES_TEST.totp.motDePasse,
        client: 'bureau',
        appareil: 'x',
      });
      return new ClientApi(serveur.adresse, jeton).post('/api/v1/auth/totp', { code: codeTotp(COMPTES_TEST.totp.secret) });
    },
    forme: { objet: ['jeton', 'utilisateur'] },
    ensuite: (r) => aLesCles(r.utilisateur, CLES.utilisateur),
  },
  {
    appel: 'POST /api/v1/auth/inscription',
    faire: async () => {
      const { api } = await admin();
      const { code } = await api.post<{ code: string }>(F + '/invitations', { role: 'membre' });
      return anonyme().post('/api/v1/auth/inscription', {
        code_invitation: code,
        nom: 'Élise',
        email: 'elise@exemple.fr',
        mot_de_passe: 'elise-motdepasse',
        client: 'bureau',
        appareil: 'x',
      });
    },
    forme: { objet: ['jeton', 'utilisateur'] },
    ensuite: (r) => expect(r.utilisateur.foyers[0]).toMatchObject({ id: 'f-maison', role: 'membre' }),
  },
  {
    appel: 'POST /api/v1/auth/deconnexion',
    faire: async () => {
      const { api } = await admin();
      const r = await api.post('/api/v1/auth/deconnexion');
      await expect(api.get('/api/v1/moi')).rejects.toMatchObject({ statut: 401 });
      return r;
    },
    forme: 'vide',
  },
  {
    appel: 'GET /api/v1/moi',
    faire: async () => (await admin()).api.get('/api/v1/moi'),
    forme: { objet: CLES.utilisateur },
    ensuite: (r) => aLesCles(r.foyers[0], CLES.foyerUtilisateur),
  },
  {
    appel: 'PATCH /api/v1/moi',
    faire: async () => (await admin()).api.patch('/api/v1/moi', { avatar: normaliserAvatar(null, 'u-alice') }),
    forme: 'lu',
    ensuite: () => expect(serveur.controle.etat.comptes[0]!.avatar).toEqual(normaliserAvatar(null, 'u-alice')),
  },
  {
    appel: 'GET /api/v1/moi/sessions',
    faire: async () => (await admin()).api.get('/api/v1/moi/sessions'),
    forme: { liste: CLES.sessionAppareil },
    ensuite: (r) => expect(r.filter((s: Json) => s['courante'] === true)).toHaveLength(1),
  },
  {
    appel: 'DELETE /api/v1/moi/sessions/{id}',
    faire: async () => {
      const autre = await admin();
      const { api } = await admin();
      const sessions = await api.get<Json[]>('/api/v1/moi/sessions');
      const r = await api.supprimer('/api/v1/moi/sessions/' + String(sessions.find((s) => !s['courante'])!['id']));
      await expect(autre.api.get('/api/v1/moi')).rejects.toMatchObject({ statut: 401 });
      return r;
    },
    forme: 'vide',
  },
  {
    appel: 'POST /api/v1/moi/mot-de-passe',
    faire: async () => {
      await admin();
      const { api } = await admin();
      const r = await api.post('/api/v1/moi/mot-de-passe', { actuel: COMPTES_TEST.admin.motDePasse, nouveau: 'nouveau-motdepasse' });
      expect(await api.get('/api/v1/moi/sessions')).toHaveLength(1);
      return r;
    },
    forme: 'lu',
  },
  {
    appel: 'POST /api/v1/moi/totp/initier',
    faire: async () => (await admin()).api.post('/api/v1/moi/totp/initier'),
    forme: { objet: ['secret', 'uri'] },
    ensuite: (r) => expect(r.uri).toMatch(new RegExp('^otpauth://totp/.*secret=' + r.secret)),
  },
  {
    appel: 'POST /api/v1/moi/totp/activer',
    faire: async () => {
      const { api } = await admin();
      const { secret } = await api.post<{ secret: string }>('/api/v1/moi/totp/initier');
      return api.post('/api/v1/moi/totp/activer', { code: codeTotp(secret) });
    },
    forme: { objet: ['codes'] },
    ensuite: (r) => expect(r.codes.length > 0 && r.codes.every((c: string) => /^[A-Z0-9]{4}-[A-Z0-9]{4}$/.test(c))).toBe(true),
  },
  {
    appel: 'POST /api/v1/moi/totp/desactiver',
    faire: async () => {
      const { api } = await seConnecter(serveur.adresse, 'totp');
      // The sign-in used this time step's code: the next one is what an authenticator shows next.
      return api.post('/api/v1/moi/totp/desactiver', { code: codeTotp(COMPTES_TEST.totp.secret, Date.now() + 30_000) });
    },
    forme: 'lu',
    ensuite: () => expect(serveur.controle.etat.comptes.find((c) => c.id === COMPTES_TEST.totp.id)!.totpActif).toBe(false),
  },
  {
    appel: 'PATCH /api/v1/foyers/{foyer}',
    faire: async () => (await admin()).api.patch(F, { totp_obligatoire: false }),
    forme: { objet: ['nom', 'totp_obligatoire'] },
    ensuite: (r) => expect(r).toEqual({ nom: 'Maison Test', totp_obligatoire: false }),
  },
  { appel: 'GET /api/v1/foyers/{foyer}/pieces', faire: async () => (await admin()).api.get(F + '/pieces'), forme: { liste: ['id', 'nom'] } },
  {
    appel: 'GET /api/v1/foyers/{foyer}/groupes',
    faire: async () => (await admin()).api.get(F + '/groupes'),
    forme: { liste: ['id', 'nom', 'volets', 'systeme', 'bouton'] },
  },
  { appel: 'GET /api/v1/foyers/{foyer}/membres', faire: async () => (await admin()).api.get(F + '/membres'), forme: { liste: CLES.membre } },
  {
    appel: 'PATCH /api/v1/foyers/{foyer}/membres/{id}',
    faire: async () => (await admin()).api.patch(F + '/membres/u-bruno', { permissions: { ...PERMISSIONS_ADMIN, gerer_membres: false }, role: 'admin' }),
    forme: { objet: CLES.membre },
    ensuite: (r) => expect(r).toMatchObject({ utilisateur_id: 'u-bruno', role: 'admin', permissions: { gerer_membres: false, gerer_cartes: true } }),
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/membres/{id}',
    faire: async () => (await admin()).api.supprimer(F + '/membres/u-bruno'),
    forme: 'vide',
    ensuite: () => expect(seed().membres.map((m) => m.utilisateurId)).not.toContain('u-bruno'),
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/invitations',
    faire: async () => {
      const { api } = await admin();
      await api.post(F + '/invitations', { role: 'membre' });
      return api.get(F + '/invitations');
    },
    forme: { liste: CLES.invitation },
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/invitations',
    faire: async () => (await admin()).api.post(F + '/invitations', { role: 'admin' }),
    forme: { objet: [...CLES.invitation, 'code'] },
    ensuite: (r) => {
      expect(r.code).toMatch(/^FE-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
      expect(r.role).toBe('admin');
    },
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/invitations/{id}',
    faire: async () => {
      const { api } = await admin();
      const { id } = await api.post<{ id: string }>(F + '/invitations', { role: 'membre' });
      return api.supprimer(F + '/invitations/' + id);
    },
    forme: 'vide',
    ensuite: () => expect(seed().invitations).toEqual([]),
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/journal?limite=200',
    faire: async () => (await admin()).api.get(F + '/journal?limite=200'),
    forme: { liste: CLES.journal },
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/cartes',
    faire: async () => (await admin()).api.get(F + '/cartes'),
    forme: { liste: CLES.carte },
    ensuite: (r) => {
      for (const c of r) for (const v of c.volets) aLesCles(v, CLES.volet);
    },
  },
  {
    appel: 'PATCH /api/v1/foyers/{foyer}/cartes/{id}',
    faire: async () => (await admin()).api.patch(F + '/cartes/c-salon', { impulsion_ms: 700, delai_volets_ms: 250 }),
    forme: { objet: CLES.carte },
    ensuite: (r) => expect(r).toMatchObject({ id: 'c-salon', impulsion_ms: 700, delai_volets_ms: 250 }),
  },
  {
    appel: 'PATCH /api/v1/foyers/{foyer}/volets/{id}',
    faire: async () => (await admin()).api.patch(F + '/volets/v-salon-1', { nom: 'Grande baie' }),
    forme: 'lu',
    ensuite: () => expect(seed().volets[0]!['nom']).toBe('Grande baie'),
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/commandes',
    faire: async () => (await admin()).api.post(F + '/commandes', { cible: { type: 'piece', id: 'p-salon' }, action: 'monter' }),
    forme: { objet: CLES.commande },
    ensuite: (r) => {
      expect(r.canaux.map((c: Json) => c['volet_id'])).toEqual(['v-salon-1', 'v-salon-2']);
      for (const c of r.canaux) aLesCles(c, CLES.canal);
    },
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/firmwares',
    faire: async () => {
      const { api } = await admin();
      await api.post(F + '/firmwares', paquet('0.6.0'));
      return api.get(F + '/firmwares');
    },
    forme: { liste: CLES.paquet },
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/firmwares',
    faire: async () => (await admin()).api.post(F + '/firmwares', paquet('0.6.0')),
    forme: { objet: [...CLES.paquet, 'notes'] },
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/firmwares/{id}',
    faire: async () => {
      const { api } = await admin();
      const { id } = await api.post<{ id: string }>(F + '/firmwares', paquet('0.6.0'));
      return api.supprimer(F + '/firmwares/' + id);
    },
    forme: 'vide',
    ensuite: () => expect(seed().firmwares).toEqual([]),
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/cartes/{id}/mise-a-jour (none yet)',
    faire: async () => (await admin()).api.get(F + '/cartes/c-salon/mise-a-jour'),
    forme: 'vide',
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/cartes/{id}/mise-a-jour',
    faire: async () => {
      const { api } = await admin();
      const { id } = await api.post<{ id: string }>(F + '/firmwares', paquet('0.6.0'));
      return api.post(F + '/cartes/c-salon/mise-a-jour', { firmware_id: id, autoriser_version_anterieure: false });
    },
    forme: { objet: CLES.maj },
    ensuite: async (r) => {
      expect(r).toMatchObject({ carte_id: 'c-salon', terminee: false, version_cible: '0.6.0' });
      aLesCles(await (await admin()).api.get(F + '/cartes/c-salon/mise-a-jour'), CLES.maj);
    },
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/cartes/{id}/actions',
    faire: async () => (await admin()).api.post(F + '/cartes/c-salon/actions', { action: 'redemarrer' }),
    forme: 'lu',
    ensuite: () => expect(seed().cartes[0]!['en_ligne']).toBe(false),
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/cartes/en-attente',
    faire: async () => (await admin()).api.get(F + '/cartes/en-attente'),
    forme: { liste: CLES.enAttente },
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/cartes/{id}/adopter',
    faire: async () =>
      (await admin()).api.post(F + '/cartes/fe-3c71bf/adopter', {
        nom: 'Carte bureau',
        code: CODE_APPAIRAGE_TEST,
        exiger_preuve_presence: false,
      }),
    forme: 'lu',
    ensuite: () => expect(seed().cartes.map((c) => c['id'])).toContain('fe-3c71bf'),
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/planning',
    faire: async () => {
      const { api } = await admin();
      await api.post(F + '/planning/minuteries', { cible: { type: 'tous' }, action: 'monter', minutes: 30 });
      return planning(api);
    },
    forme: { objet: ['reglages', 'regles', 'periodes', 'scenes', 'minuteries', 'cartes'] },
    ensuite: (r) => {
      aLesCles(r.reglages, ['grasse_jour', 'grasse_minute', 'double_envoi']);
      verifierForme(r.minuteries, { liste: ['id', 'cible', 'action', 'echeance'] });
      verifierForme(r.cartes, { liste: ['id', 'version_planif', 'version_planif_appliquee'] });
    },
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/planning/prochaines?jours=3',
    faire: async () => (await admin()).api.get(F + '/planning/prochaines?jours=3'),
    forme: { objet: ['occurrences', 'regime'] },
    ensuite: (r) => {
      aLesCles(r.regime, ['regime', 'ferie']);
      verifierForme(r.occurrences, { liste: CLES.occurrence });
      expect(String(r.occurrences[0].date)).toMatch(/^\d{8}$/);
    },
  },
  {
    appel: 'GET /api/v1/foyers/{foyer}/planning/jour?date=YYYY-MM-DD',
    faire: async () => (await admin()).api.get(F + '/planning/jour?date=2027-03-05'),
    forme: { objet: ['regime', 'ferie', 'occurrences'] },
    ensuite: (r) => {
      verifierForme(r.occurrences, { liste: CLES.occurrence });
      expect(r.occurrences.every((o: Json) => o['date'] === 20270305)).toBe(true);
    },
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/planning/regles',
    faire: async () => {
      const { id: _id, ...sans } = { ...versRegle(seed().regles[0]!), nom: 'Autre lever' };
      return (await admin()).api.post(F + '/planning/regles', regleVersServeur({ ...sans, id: '' }));
    },
    forme: 'lu',
    ensuite: () => expect(seed().regles.map((r) => r['nom'])).toContain('Autre lever'),
  },
  {
    appel: 'PUT /api/v1/foyers/{foyer}/planning/regles/{id}',
    faire: async () =>
      (await admin()).api.put(F + '/planning/regles/r-matin', regleVersServeur({ ...versRegle(seed().regles[0]!), heure: '07:45' })),
    forme: 'lu',
    ensuite: () => expect(seed().regles[0]).toMatchObject({ id: 'r-matin', heure: 465 }),
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/planning/regles/{id}',
    faire: async () => (await admin()).api.supprimer(F + '/planning/regles/r-matin'),
    forme: 'vide',
    ensuite: () => expect(seed().regles.map((r) => r['id'])).toEqual(['r-soir']),
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/planning/periodes',
    faire: async () =>
      (await admin()).api.post(
        F + '/planning/periodes',
        periodeVersServeur({ id: '', nom: 'Toussaint', debut: '2027-10-23', fin: '2027-11-07', comportement: 'desactive', aleatoireMin: 0 }),
      ),
    forme: 'lu',
    ensuite: () => expect(seed().periodes.map((p) => p['nom'])).toContain('Toussaint'),
  },
  {
    appel: 'PUT /api/v1/foyers/{foyer}/planning/periodes/{id}',
    faire: async () =>
      (await admin()).api.put(F + '/planning/periodes/p-ete', periodeVersServeur({ ...versPeriode(seed().periodes[0]!), fin: '2027-08-31' })),
    forme: 'lu',
    ensuite: () => expect(seed().periodes[0]).toMatchObject({ id: 'p-ete', fin: '2027-08-31' }),
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/planning/periodes/{id}',
    faire: async () => (await admin()).api.supprimer(F + '/planning/periodes/p-ete'),
    forme: 'vide',
    ensuite: () => expect(seed().periodes).toEqual([]),
  },
  {
    appel: 'PATCH /api/v1/foyers/{foyer}/planning/reglages',
    faire: async () => {
      const { api } = await admin();
      const changements: Json[] = [
        { ville: 'Metz' },
        { latitude: 49.12 },
        { longitude: 6.18 },
        { reference: 'civil' },
        { alsace_moselle: true },
        { feries: 'dedie' },
        { suspendu_jour: '2027-03-05' },
        { desactive_jusqua: '2027-03-06T07:00:00.000Z' },
        { rattrapage_min: 0 },
        { grasse_jour: '2027-03-07', grasse_minute: 600 },
        { double_envoi: false },
      ];
      for (const corps of changements) await api.patch(F + '/planning/reglages', corps);
      return (await planning(api))['reglages'];
    },
    forme: 'lu',
    ensuite: (r) =>
      expect(r).toMatchObject({
        ville: 'Metz',
        latitude: 49.12,
        longitude: 6.18,
        reference: 'civil',
        alsace_moselle: true,
        feries: 'dedie',
        suspendu_jour: '2027-03-05',
        desactive_jusqua: '2027-03-06T07:00:00.000Z',
        rattrapage_min: 0,
        grasse_jour: '2027-03-07',
        grasse_minute: 600,
        double_envoi: false,
      }),
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/planning/scenes',
    faire: async () =>
      (await admin()).api.post(F + '/planning/scenes', { nom: 'Matin', icone: 'matin', pas: [{ cible: { type: 'tous' }, action: 'monter' }] }),
    forme: 'lu',
    ensuite: () => expect(seed().scenes.map((s) => s['nom'])).toContain('Matin'),
  },
  {
    appel: 'PUT /api/v1/foyers/{foyer}/planning/scenes/{id}',
    faire: async () =>
      (await admin()).api.put(F + '/planning/scenes/s-soiree', { nom: 'Cinéma', icone: 'cinema', pas: [{ cible: { type: 'volet', id: 'v-salon-1' }, action: 'descendre' }] }),
    forme: 'lu',
    ensuite: () => expect(seed().scenes[0]).toMatchObject({ id: 's-soiree', nom: 'Cinéma', icone: 'cinema' }),
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/planning/scenes/{id}',
    faire: async () => (await admin()).api.supprimer(F + '/planning/scenes/s-soiree'),
    forme: 'vide',
    ensuite: () => expect(seed().scenes).toEqual([]),
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/planning/scenes/{id}/lancer',
    faire: async () => (await admin()).api.post(F + '/planning/scenes/s-soiree/lancer'),
    forme: { objet: ['commandes'] },
    ensuite: (r) => verifierForme(r.commandes, { liste: CLES.commande }),
  },
  {
    appel: 'POST /api/v1/foyers/{foyer}/planning/minuteries',
    faire: async () => (await admin()).api.post(F + '/planning/minuteries', { cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre', minutes: 15 }),
    forme: { objet: ['id', 'echeance'] },
    ensuite: (r) => expect(Date.parse(r.echeance)).toBeGreaterThan(Date.now()),
  },
  {
    appel: 'DELETE /api/v1/foyers/{foyer}/planning/minuteries/{id}',
    faire: async () => {
      const { api } = await admin();
      const { id } = await api.post<{ id: string }>(F + '/planning/minuteries', { cible: { type: 'tous' }, action: 'monter', minutes: 15 });
      return api.supprimer(F + '/planning/minuteries/' + id);
    },
    forme: 'vide',
    ensuite: () => expect(seed().minuteries).toEqual([]),
  },
];

describe('every call of the page', () => {
  it.each(LIGNES.map((l) => [l.appel, l] as const))('%s', async (_appel, ligne) => {
    const r = await ligne.faire();
    verifierForme(r, ligne.forme);
    await ligne.ensuite?.(r);
  });
});

describe('refusals', () => {
  it.each([
    ['an unknown path', 'GET', '/api/v1/inconnu', true, 404],
    ['a method the path does not take', 'DELETE', F + '/pieces', true, 405],
    ['no session', 'GET', '/api/v1/moi', false, 401],
    ['an unknown household', 'GET', '/api/v1/foyers/f-autre/cartes', true, 404],
    ['a body that is not JSON', 'PATCH', F, true, 400],
  ] as const)('%s: the status and the detail body with a reason and a message', async (_nom, methode, chemin, connecte, statut) => {
    const entetes: Record<string, string> = { Accept: 'application/json', 'X-Ferrow': '1' };
    if (connecte) entetes['Authorization'] = 'Bearer ' + (await admin()).jeton;
    const corps = methode === 'PATCH' ? '{pas du json' : undefined;
    if (corps) entetes['Content-Type'] = 'application/json';
    const r = await fetch(serveur.adresse + chemin, { method: methode, headers: entetes, ...(corps ? { body: corps } : {}) });
    expect(r.status).toBe(statut);
    const j = (await r.json()) as { detail: Json };
    expect(Object.keys(j)).toEqual(['detail']);
    expect(Object.keys(j.detail).sort()).toEqual(['message', 'motif']);
    expect(typeof j.detail['motif'] === 'string' && typeof j.detail['message'] === 'string' && j.detail['message'] !== '').toBe(true);
  });

  it('reaches the page as an error with the reason and the message', async () => {
    const e = await (await admin()).api.post(F + '/commandes', { cible: { type: 'volet', id: 'fantome' }, action: 'monter' }).catch((x: unknown) => x);
    expect(e).toBeInstanceOf(ErreurApi);
    expect(e).toMatchObject({ statut: 404, motif: 'cible_inconnue', message: 'Ce volet n’existe plus.' });
  });
});
