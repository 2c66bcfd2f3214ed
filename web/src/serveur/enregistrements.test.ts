import { describe, expect, it } from 'vitest';
import { normaliserAvatar } from '../kit/avatar';
import type { Regle } from '../kit/typesPlanning';
import {
  dateVersMs,
  permissionsVersServeur,
  versCarte,
  versGroupe,
  versInvitationDe,
  versMembreDe,
  versPermissions,
  versSessionAppareil,
  versVolet,
} from './enregistrements';
import {
  grasseMatineeVersServeur,
  periodeVersServeur,
  reglagesVersServeur,
  regleVersServeur,
  versGrasseMatinee,
  versOccurrences,
  versPeriode,
  versRegime,
  versRegle,
  versReglagesPlanning,
} from './enregistrementsPlanning';
import { versEntreeDe } from './journal';

describe('household records', () => {
  it.each([[undefined], [null], ['']])('dateVersMs of %j is 0', (v) => {
    expect(dateVersMs(v)).toBe(0);
  });

  it('dateVersMs reads ISO text', () => {
    expect(dateVersMs('2027-03-05T10:00:00.000Z')).toBe(Date.UTC(2027, 2, 5, 10));
  });

  it('a board with only an id takes every default', () => {
    expect(versCarte({ id: 'c9' })).toEqual({
      id: 'c9',
      nom: 'c9',
      enLigne: false,
      vuLe: 0,
      firmware: '',
      materiel: '',
      ip: '',
      rssi: 0,
      impulsionMs: 500,
      delaiVoletsMs: 400,
      versionConfig: 0,
      versionAppliquee: 0,
      versionPlanif: 0,
      versionPlanifAppliquee: 0,
      demarreeLe: 0,
    });
  });

  it.each([
    ['an empty name', { id: 'c1', nom: '' }, { nom: 'c1' }],
    ['nulls', { id: 'c1', impulsion_ms: null, rssi: null, en_ligne: null }, { impulsionMs: 500, rssi: 0, enLigne: false }],
    ['no start time', { id: 'c1', vu_le: '2027-01-01T00:00:00Z' }, { demarreeLe: Date.UTC(2027, 0, 1) }],
    [
      'a start time',
      { id: 'c1', vu_le: '2027-01-01T00:00:00Z', demarree_le: '2026-12-31T00:00:00Z' },
      { demarreeLe: Date.UTC(2026, 11, 31) },
    ],
  ])('a board with %s', (_nom, json, attendu) => {
    expect(versCarte(json)).toMatchObject(attendu);
  });

  it.each([
    ['no room', { piece_id: null }, { pieceId: 'sans-piece', derniere: null }],
    ['a null last action with a time', { derniere_action: null, derniere_action_le: '2027-01-01T00:00:00Z' }, { derniere: null }],
    ['an empty last action', { derniere_action: '' }, { derniere: null }],
    [
      'an unknown source',
      { derniere_action: 'monter', derniere_action_le: '2027-01-01T00:00:00Z', derniere_source: 'satellite' },
      { derniere: { action: 'monter', le: Date.UTC(2027, 0, 1), source: 'web' } },
    ],
    ['a known source', { derniere_action: 'descendre', derniere_source: 'bouton' }, { derniere: { action: 'descendre', le: 0, source: 'bouton' } }],
  ])('a shutter with %s', (_nom, json, attendu) => {
    expect(versVolet({ id: 'v1', carte_id: 'c1', canal: 2, nom: 'Baie', piece_id: 'p1', ...json })).toMatchObject(attendu);
  });

  it('a group with bouton null has no bouton field', () => {
    const g = versGroupe({ id: 'g', nom: 'G', volets: ['a', 'b'], systeme: true, bouton: null });
    expect(g).toEqual({ id: 'g', nom: 'G', volets: ['a', 'b'], systeme: true });
    expect('bouton' in g).toBe(false);
    expect(versGroupe({ id: 'g', nom: 'G', volets: [], systeme: false, bouton: 'salon' }).bouton).toBe('salon');
  });

  it('permissions travel both ways with all five keys', () => {
    const p = versPermissions({ commander: ['v1', 'v2'], voir_journal: true });
    expect(p).toEqual({ commander: ['v1', 'v2'], voirJournal: true, modifierHoraires: false, gererCartes: false, gererMembres: false });
    expect(permissionsVersServeur(p)).toEqual({
      commander: ['v1', 'v2'],
      voir_journal: true,
      modifier_horaires: false,
      gerer_cartes: false,
      gerer_membres: false,
    });
    expect(versPermissions(null).commander).toEqual([]);
    expect(versPermissions({ commander: 'tous' }).commander).toBe('tous');
  });

  it('a member is mine by user id and its avatar is completed from its id', () => {
    const json = { utilisateur_id: 'u1', nom: 'Alice', role: 'admin', avatar: { corps: 'violet' }, totp_actif: true };
    const m = versMembreDe(json, 'u1');
    expect(m).toMatchObject({ id: 'u1', nom: 'Alice', role: 'admin', totp: true, moi: true, vuLe: 0 });
    expect(m.avatar).toEqual(normaliserAvatar({ corps: 'violet' }, 'u1'));
    expect(versMembreDe(json, 'u2').moi).toBe(false);
    expect(versMembreDe(json, undefined).moi).toBe(false);
  });

  it.each([
    ['#1d7a54', '#1d7a54'],
    ['#ABC', '#ABC'],
    ['#123456; position:fixed; inset:0; z-index:2147483647', ''],
    ['red', ''],
    ['url(data:image/png;base64,AAAA)', ''],
    ['#12345', ''],
    [12, ''],
    [null, ''],
  ])('a member colour %j is held as %j', (couleur, attendu) => {
    expect(versMembreDe({ utilisateur_id: 'u1', couleur }, 'u1').couleur).toBe(attendu);
  });

  it('an invitation without a code is masked', () => {
    expect(versInvitationDe({ id: 'i', role: 'membre', expire_le: null })).toEqual({ id: 'i', code: '••••-••••', role: 'membre', expireLe: 0 });
    expect(versInvitationDe({ id: 'i', code: 'FE-ABCD-EFGH', role: 'admin' }).code).toBe('FE-ABCD-EFGH');
  });

  it.each([
    [{ appareil: '', client: 'android' }, { appareil: 'android', client: 'android' }],
    [{ appareil: 'Jeton', client: 'api' }, { appareil: 'Jeton', client: 'web' }],
    [{ appareil: '', client: 'api' }, { appareil: 'web', client: 'web' }],
  ])('device session %j', (json, attendu) => {
    expect(versSessionAppareil({ id: 's', ip: '10.0.0.2', courante: true, ...json })).toMatchObject({ ...attendu, lieu: '10.0.0.2', courante: true });
  });
});

const REGLE: Regle = {
  id: 'r1',
  nom: 'Soir',
  cible: { type: 'tous' },
  action: 'descendre',
  jours: [true, true, true, true, true, false, false],
  declencheur: 'heure',
  heure: '20:30',
  decalageMin: 0,
  pasAvant: null,
  pasApres: null,
  aleatoireMin: 0,
  active: true,
  planning: 'hebdo',
  periodeId: null,
};

describe('planning records', () => {
  it.each([
    [31, [true, true, true, true, true, false, false]],
    [96, [false, false, false, false, false, true, true]],
    [127, [true, true, true, true, true, true, true]],
  ])('days mask %i', (jours, attendu) => {
    expect(versRegle({ id: 'r', jours }).jours).toEqual(attendu);
    expect(regleVersServeur({ ...REGLE, jours: attendu })['jours']).toBe(jours);
  });

  it.each([
    [null, '20:00'],
    [1500, '01:00'],
    [450, '07:30'],
  ])('rule time %j reads %s', (heure, attendu) => {
    expect(versRegle({ id: 'r', heure }).heure).toBe(attendu);
  });

  it.each([
    ['a sunset rule sends no time', { declencheur: 'coucher', heure: '21:00', decalageMin: -15 }, { heure: null, decalage_min: -15 }],
    ['a fixed rule sends no offset', { declencheur: 'heure', heure: '07:15', decalageMin: 15 }, { heure: 435, decalage_min: 0 }],
    ['a weekly rule with a period sends none', { planning: 'hebdo', periodeId: 'p1' }, { periode_id: null, planning: 'hebdo' }],
    ['a period rule sends its period', { planning: 'periode', periodeId: 'p1' }, { periode_id: 'p1' }],
    ['a target tous with an id', { cible: { type: 'tous', id: 'x' } }, { cible: { type: 'tous' } }],
    ['a room target', { cible: { type: 'piece', id: 'p-salon' } }, { cible: { type: 'piece', id: 'p-salon' } }],
    ['bounds', { pasAvant: '19:00', pasApres: null }, { pas_avant: 1140, pas_apres: null }],
  ])('%s', (_nom, champs, attendu) => {
    const j = regleVersServeur({ ...REGLE, ...(champs as Partial<Regle>) });
    expect(j).toMatchObject(attendu);
    expect(j).not.toHaveProperty('id');
  });

  it('a rule read back gives the same record', () => {
    const r: Regle = { ...REGLE, declencheur: 'lever', heure: '20:00', decalageMin: 10, pasAvant: '06:45', planning: 'feries' };
    expect(versRegle({ id: 'r1', ...regleVersServeur(r) })).toEqual(r);
  });

  it('a period sends its spread only for vacances', () => {
    const p = versPeriode({ id: 'p', nom: 'Ski', debut: '2027-02-01', fin: '2027-02-08', comportement: 'desactive', aleatoire_min: 30 });
    expect(periodeVersServeur(p)).toEqual({ nom: 'Ski', debut: '2027-02-01', fin: '2027-02-08', comportement: 'desactive', aleatoire_min: 0 });
    expect(periodeVersServeur({ ...p, comportement: 'vacances' })['aleatoire_min']).toBe(30);
  });

  it('settings are read with their conversions', () => {
    expect(
      versReglagesPlanning({
        ville: 'Lyon',
        latitude: 45.7,
        longitude: 4.8,
        reference: 'civil',
        alsace_moselle: true,
        feries: 'dedie',
        suspendu_jour: '',
        desactive_jusqua: '2027-01-02T00:00:00Z',
        rattrapage_min: 60,
      }),
    ).toEqual({
      ville: 'Lyon',
      latitude: 45.7,
      longitude: 4.8,
      reference: 'civil',
      alsaceMoselle: true,
      feries: 'dedie',
      suspenduJour: null,
      desactiveJusqua: Date.UTC(2027, 0, 2),
      rattrapage: true,
    });
    expect(versReglagesPlanning({ desactive_jusqua: null, rattrapage_min: 0 })).toMatchObject({ desactiveJusqua: null, rattrapage: false });
  });

  it.each([
    [{ rattrapage: true }, { rattrapage_min: 60 }],
    [{ rattrapage: false }, { rattrapage_min: 0 }],
    [{ desactiveJusqua: null }, { desactive_jusqua: null }],
    [{ desactiveJusqua: 0 }, { desactive_jusqua: null }],
    [{ desactiveJusqua: Date.UTC(2027, 0, 2) }, { desactive_jusqua: '2027-01-02T00:00:00.000Z' }],
    [{ suspenduJour: null }, { suspendu_jour: null }],
    [{ alsaceMoselle: true, feries: 'normal' as const }, { alsace_moselle: true, feries: 'normal' }],
    [{}, {}],
  ])('settings %j are sent as exactly %j', (partiel, attendu) => {
    expect(reglagesVersServeur(partiel)).toEqual(attendu);
  });

  it.each([
    [{ grasse_jour: '2027-03-05', grasse_minute: 600 }, { jour: '2027-03-05', heure: '10:00' }],
    [{ grasse_jour: '2027-03-05', grasse_minute: 1505 }, { jour: '2027-03-05', heure: '25:05' }],
    [{ grasse_jour: '2027-03-05', grasse_minute: null }, null],
    [{ grasse_jour: null, grasse_minute: 600 }, null],
  ])('lie-in of %j', (json, attendu) => {
    expect(versGrasseMatinee(json)).toEqual(attendu);
  });

  it('a lie-in is sent as day and minutes, or cleared', () => {
    expect(grasseMatineeVersServeur({ jour: '2027-03-05', heure: '09:45' })).toEqual({ grasse_jour: '2027-03-05', grasse_minute: 585 });
    expect(grasseMatineeVersServeur(null)).toEqual({ grasse_jour: null, grasse_minute: null });
  });

  it('server occurrences map to held rules with their detail', () => {
    const soleil: Regle = { ...REGLE, id: 'r2', declencheur: 'coucher', decalageMin: -15, pasAvant: '19:00', action: 'descendre' };
    const matin: Regle = { ...REGLE, id: 'r3', action: 'monter' };
    const occ = versOccurrences(
      [
        { regle_id: 'r2', date: 20270305, minute: 1140, alea: 5, borne: 'avant' },
        { regle_id: 'inconnue', date: 20270305, minute: 600, alea: 0, borne: null },
        { regle_id: 'r3', date: 20270306, minute: 600, alea: 0, borne: 'grasse_matinee' },
        { regle_id: 'r1', date: 20270307, minute: 1230, alea: 0, borne: null },
      ],
      [REGLE, soleil, matin],
    );
    expect(occ.map((o) => [o.regle.id, o.date, o.minutes, o.aleatoire, o.borne, o.detail])).toEqual([
      ['r2', new Date(2027, 2, 5).getTime(), 1140, 5, 'avant', 'coucher − 15 min, pas avant 19:00'],
      ['r3', new Date(2027, 2, 6).getTime(), 600, 0, null, 'grasse matinée, pas avant 10:00'],
      ['r1', new Date(2027, 2, 7).getTime(), 1230, 0, null, 'heure fixe'],
    ]);
  });

  const jour = new Date(2027, 2, 5);
  const periodes = [versPeriode({ id: 'p', nom: 'Vacances', debut: '2027-03-01', fin: '2027-03-10', comportement: 'vacances' })];
  it.each([
    [{ regime: 'suspendu' }, { suspenduJour: '2027-03-05' }, [], { type: 'suspendu', libelle: 'suspendu aujourd’hui' }],
    [{ regime: 'suspendu' }, { suspenduJour: null }, [], { type: 'suspendu', libelle: 'automatismes désactivés' }],
    [{ regime: 'periode' }, { suspenduJour: null }, periodes, { type: 'periode', libelle: 'Vacances', periode: periodes[0] }],
    [{ regime: 'periode', ferie: null }, { suspenduJour: null }, [], { type: 'hebdo', libelle: 'planning hebdomadaire' }],
    [{ regime: 'periode', ferie: 'Pâques' }, { suspenduJour: null }, [], { type: 'ferie', libelle: 'jour férié (Pâques)', nom: 'Pâques' }],
    [{ regime: 'ferie', ferie: 'Noël' }, { suspenduJour: null }, [], { type: 'ferie', libelle: 'jour férié (Noël)', nom: 'Noël' }],
    [{ regime: 'hebdo', ferie: null }, { suspenduJour: null }, [], { type: 'hebdo', libelle: 'planning hebdomadaire' }],
    [null, { suspenduJour: null }, [], { type: 'hebdo', libelle: 'planning hebdomadaire' }],
  ])('regime %j', (json, reglages, lesPeriodes, attendu) => {
    expect(versRegime(json, jour, reglages, lesPeriodes)).toEqual(attendu);
  });
});

describe('journal entries', () => {
  const membres = [versMembreDe({ utilisateur_id: 'u1', nom: 'Alice' }, 'u1')];
  const cartes = [versCarte({ id: 'c1', nom: 'Carte salon' })];
  const entree = (j: Record<string, unknown>) =>
    versEntreeDe({ id: 'e', le: '2027-01-01T00:00:00Z', source: 'web', texte: '', details: null, ...j }, membres, cartes);

  it.each([
    ['a board not held, no id', { source: 'carte', carte_id: null }, { qui: 'Carte' }],
    ['a board not held', { source: 'carte', carte_id: 'c7' }, { qui: 'Carte c7' }],
    ['a held board', { source: 'carte', carte_id: 'c1', utilisateur_id: 'u1' }, { qui: 'Carte salon' }, ['auteurId']],
    ['a former member', { source: 'web', utilisateur_id: 'u9' }, { qui: 'Un membre', auteurId: 'u9' }],
    ['no user', { source: 'admin', utilisateur_id: null }, { qui: 'Serveur' }],
    ['a member', { source: 'android', utilisateur_id: 'u1' }, { qui: 'Alice', auteurId: 'u1', source: 'android' }],
    ['the button', { source: 'bouton', utilisateur_id: 'u1' }, { qui: 'Bouton physique' }, ['auteurId']],
    ['an automation', { source: 'automatisme' }, { qui: 'Automatisme' }],
    ['an unknown source', { source: 'satellite' }, { source: 'admin' }],
    ['a security entry', { type: 'securite' }, { type: 'config', etat: 'info' }],
    ['a config entry', { type: 'config' }, { type: 'config', etat: 'ok' }],
    ['a sign-in entry', { type: 'connexion' }, { type: 'connexion', etat: 'info' }],
    ['a command without details', { type: 'commande', details: null }, { etat: 'ok' }],
    ['an executed command', { type: 'commande', details: { etat: 'executee' } }, { etat: 'ok' }],
    ['a partial command', { type: 'commande', details: { etat: 'partielle', erreur: 'carte hors ligne' } }, { etat: 'erreur', detail: 'carte hors ligne' }],
    ['a board offline in capitals', { type: 'carte', texte: 'Carte HORS LIGNE' }, { etat: 'erreur' }],
    ['a refused board', { type: 'carte', texte: 'Mise à jour Refusée' }, { etat: 'erreur' }],
    ['a board back', { type: 'carte', texte: 'Carte de retour' }, { etat: 'ok' }],
    ['an action at the end of the text', { type: 'commande', texte: 'Salon · descendre' }, { action: 'descendre' }],
    ['an action in the details', { type: 'commande', texte: 'Salon · descendre', details: { action: 'monter' } }, { action: 'monter' }],
    ['an action outside the two', { type: 'commande', details: { action: 'tourner' } }, {}, ['action']],
    ['shutters in the details', { type: 'commande', details: { volets: ['v1', 'v2'] } }, { volets: ['v1', 'v2'] }],
  ])('%s', (_nom, json, attendu, absents: string[] = []) => {
    const e = entree(json);
    expect(e).toMatchObject(attendu);
    for (const cle of absents) expect(e).not.toHaveProperty(cle);
  });

  it('keeps the id and the time', () => {
    expect(entree({ id: 17 })).toMatchObject({ id: 17, le: Date.UTC(2027, 0, 1) });
  });
});
