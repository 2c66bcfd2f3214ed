import { describe, expect, it } from 'vitest';
import { nomAppareilDepuis } from './nomAppareil';
import { appliquerGrasseMatinee, calculerProchaines, instantOccurrence } from './prochaines';
import { donneesDemo, jourA } from './donneesDemo';
import type { Action, Occurrence, Regle } from '../kit/typesPlanning';
import { AVATAR_DEFAUT } from '../kit/avatar';

describe('nom de l’appareil', () => {
  it.each([
    ['android', 'Mozilla/5.0 (Linux; Android 14; Pixel 8 Build/AP1A.240305.019; wv)', 'Pixel 8'],
    ['android', 'Mozilla/5.0 (Linux; Android 14)', 'Téléphone Android'],
    ['bureau', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit', 'Logiciel de bureau · Windows'],
    ['bureau', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Logiciel de bureau · Linux'],
    ['web', 'Mozilla/5.0 (Windows NT 10.0; rv:128.0) Gecko/20100101 Firefox/128.0', 'Firefox sur Windows'],
    ['web', 'Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 Chrome/126.0 Safari/537.36 Edg/126.0', 'Edge sur Windows'],
    ['web', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 Version/17.5 Safari/605.1.15', 'Safari sur macOS'],
    ['web', 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) Safari', 'Safari sur iOS'],
    ['web', 'Mozilla/5.0 (Linux; Android 14) Chrome/126.0 Mobile Safari', 'Chrome sur Android'],
    ['web', 'curl/8.0', 'Navigateur sur Linux'],
  ] as const)('%s « %s » donne %s', (plateforme, ua, nom) => {
    expect(nomAppareilDepuis(plateforme, ua)).toBe(nom);
  });
});

const regle = (id: string, action: Action): Regle => ({
  id, nom: id, cible: { type: 'tous' }, action, jours: Array(7).fill(true) as boolean[], declencheur: 'heure', heure: '08:00',
  decalageMin: 0, pasAvant: null, pasApres: null, aleatoireMin: 5, active: true, planning: 'hebdo', periodeId: null,
});
const occ = (r: Regle, date: Date, minutes: number): Occurrence => ({
  regle: r, date: date.getTime(), minutes, aleatoire: 5, borne: null, detail: 'heure fixe',
});

describe('prochaines actions', () => {
  it('l’instant d’une occurrence vient des parties de la date, même un jour de changement d’heure', () => {
    // 28 mars 2027 : passage à l’heure d’été à 2 h ; 10:00 locale n’est pas minuit + 600 min.
    const jour = new Date(2027, 2, 28);
    expect(instantOccurrence({ date: jour.getTime(), minutes: 600 })).toBe(new Date(2027, 2, 28, 10, 0).getTime());
    expect(instantOccurrence({ date: jour.getTime(), minutes: 600 })).not.toBe(jour.getTime() + 600 * 60_000);
  });

  it('l’aperçu du serveur garde une occurrence due il y a 59 s, pas celle due il y a 61 s', () => {
    const r = regle('r', 'monter');
    const jour = new Date(2027, 2, 28);
    const maintenant = new Date(2027, 2, 28, 10, 1, 0).getTime();
    const base = { regles: [], reglages: donneesDemo().reglages, periodes: [], grasseMatinee: null };
    const a = occ(r, jour, 600); // 10:00, il y a 60 s pile
    const liste = [a, occ(r, jour, 601)];
    expect(calculerProchaines({ ...base, prochainesServeur: liste, maintenant: maintenant - 1000 })).toHaveLength(2);
    expect(calculerProchaines({ ...base, prochainesServeur: liste, maintenant: maintenant + 1000 })).toEqual([liste[1]]);
    expect(calculerProchaines({ ...base, prochainesServeur: [], maintenant, grasseMatinee: { jour: '2027-03-28', heure: '12:00' } })).toEqual([]);
  });

  it('la grasse matinée repousse les montées de son jour prévues avant son heure', () => {
    const monte = regle('m', 'monter');
    const descend = regle('d', 'descendre');
    const demain = new Date(2027, 2, 2);
    const apres = new Date(2027, 2, 3);
    const liste = [occ(monte, demain, 450), occ(descend, demain, 450), occ(monte, demain, 600), occ(monte, demain, 660), occ(monte, apres, 450)];
    const r = appliquerGrasseMatinee(liste, { jour: '2027-03-02', heure: '10:00' });
    expect(r[0]).toEqual({ ...liste[0], minutes: 600, aleatoire: 0, detail: 'grasse matinée, pas avant 10:00' });
    expect(r.slice(1)).toEqual(liste.slice(1));
  });

  it('sans aperçu du serveur, le calcul local applique la grasse matinée', () => {
    const d = donneesDemo(new Date(2027, 2, 1, 6, 0).getTime()); // lundi 6 h
    const sans = calculerProchaines({ prochainesServeur: null, regles: d.regles, reglages: d.reglages, periodes: d.periodes, grasseMatinee: null, maintenant: new Date(2027, 2, 1, 6, 0).getTime() });
    const avec = calculerProchaines({ prochainesServeur: null, regles: d.regles, reglages: d.reglages, periodes: d.periodes, grasseMatinee: { jour: '2027-03-02', heure: '10:00' }, maintenant: new Date(2027, 2, 1, 6, 0).getTime() });
    const reveilMardi = (l: Occurrence[]) => l.find((o) => o.regle.id === 'r1' && new Date(o.date).getDate() === 2);
    expect(reveilMardi(sans)!.minutes).toBeLessThan(600);
    expect(reveilMardi(avec)).toMatchObject({ minutes: 600, aleatoire: 0, detail: 'grasse matinée, pas avant 10:00' });
  });
});

describe('foyer de démonstration', () => {
  it('construit un lundi à 08:00, le jour 0 à 08:05 est dimanche et le jour 0 à 07:40 lundi', () => {
    const lundi = new Date(2027, 2, 1, 8, 0).getTime();
    expect(new Date(jourA(lundi, 0, '08:05'))).toEqual(new Date(2027, 1, 28, 8, 5));
    expect(new Date(jourA(lundi, 0, '07:40'))).toEqual(new Date(2027, 2, 1, 7, 40));
    const d = donneesDemo(lundi);
    expect(d.volets.find((v) => v.id === 'c1')?.derniere?.le).toBe(new Date(2027, 1, 28, 8, 5).getTime());
  });

  it.each([new Date(2027, 0, 2), new Date(2027, 11, 31, 23, 59)])('« Vacances de Noël » enjambe le passage d’année (%s)', (quand) => {
    const p1 = donneesDemo(quand.getTime()).periodes[0]!;
    const an = quand.getFullYear();
    expect([p1.nom, p1.debut, p1.fin]).toEqual(['Vacances de Noël', `${an}-12-20`, `${an + 1}-01-04`]);
  });

  it('chaque appel construit des enregistrements neufs', () => {
    const a = donneesDemo();
    const b = donneesDemo();
    a.volets[0]!.nom = 'changé';
    a.regles[0]!.jours[0] = false;
    expect(b.volets[0]!.nom).toBe('Salon 1');
    expect(b.regles[0]!.jours[0]).toBe(true);
    expect(a.journal.map((e) => e.id)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    expect(a.membres.find((m) => m.moi)).toMatchObject({ id: 'm1', role: 'admin', totp: true });
  });
});

describe('tables du foyer de démonstration', () => {
  // Lundi 1er mars 2027 à 08:00, heure de Paris.
  const LUNDI = new Date(2027, 2, 1, 8, 0).getTime();
  const d = donneesDemo(LUNDI);
  const le = (mois: number, jour: number, h: number, m: number) => new Date(2027, mois - 1, jour, h, m).getTime();
  const SEMAINE = [true, true, true, true, true, false, false];
  const WEEK_END = [false, false, false, false, false, true, true];
  const TOUJOURS = Array(7).fill(true) as boolean[];
  const complet = { commander: 'tous', voirJournal: true, modifierHoraires: true, gererCartes: true, gererMembres: true };
  const tous = ['s1', 's2', 's3', 'c1', 'c2'];

  it('la carte, les pièces, les volets et les groupes', () => {
    expect(d.cartes).toHaveLength(1);
    expect(d.cartes[0]).toMatchObject({
      id: 'FE-A1B2C3', nom: 'Carte du salon', enLigne: true, vuLe: LUNDI, firmware: '0.1.0', ip: '192.168.1.42',
      rssi: -58, impulsionMs: 500, delaiVoletsMs: 400, versionConfig: 7, versionAppliquee: 7, demarreeLe: le(2, 27, 18, 12),
    });
    expect(d.pieces).toEqual([{ id: 'salon', nom: 'Salon' }, { id: 'cuisine', nom: 'Cuisine' }]);
    expect(d.volets.map((v) => [v.id, v.carteId, v.canal, v.nom, v.pieceId, v.derniere])).toEqual([
      ['s1', 'FE-A1B2C3', 0, 'Salon 1', 'salon', { action: 'descendre', le: le(2, 28, 17, 27), source: 'automatisme' }],
      ['s2', 'FE-A1B2C3', 1, 'Salon 2', 'salon', { action: 'descendre', le: le(2, 28, 17, 27), source: 'automatisme' }],
      ['s3', 'FE-A1B2C3', 2, 'Salon 3', 'salon', { action: 'monter', le: le(3, 1, 7, 40), source: 'android' }],
      ['c1', 'FE-A1B2C3', 3, 'Cuisine 1', 'cuisine', { action: 'monter', le: le(2, 28, 8, 5), source: 'bouton' }],
      ['c2', 'FE-A1B2C3', 4, 'Cuisine 2', 'cuisine', { action: 'monter', le: le(2, 28, 8, 5), source: 'bouton' }],
    ]);
    expect(d.groupes).toEqual([
      { id: 'g-salon', nom: 'Salon', volets: ['s1', 's2', 's3'], systeme: true, bouton: 'TTP11 / TTP12' },
      { id: 'g-cuisine', nom: 'Cuisine', volets: ['c1', 'c2'], systeme: true, bouton: 'TTP13 / TTP14' },
      { id: 'g-baies', nom: 'Baies vitrées', volets: ['s1', 's2'], systeme: false },
    ]);
  });

  it('les règles, les périodes, les réglages et les scènes', () => {
    expect(
      d.regles.map((r) => [r.id, r.nom, r.cible, r.action, r.jours, r.declencheur, r.heure, r.decalageMin, r.pasAvant, r.pasApres, r.aleatoireMin, r.active]),
    ).toEqual([
      ['r1', 'Réveil en semaine', { type: 'tous' }, 'monter', SEMAINE, 'lever', '07:00', 15, '07:00', '08:30', 5, true],
      ['r2', 'Réveil le week-end', { type: 'tous' }, 'monter', WEEK_END, 'heure', '09:30', 0, null, null, 0, true],
      ['r3', 'Salon le soir', { type: 'groupe', id: 'g-salon' }, 'descendre', TOUJOURS, 'coucher', '19:00', 15, null, '22:00', 10, true],
      ['r4', 'Cuisine la nuit', { type: 'groupe', id: 'g-cuisine' }, 'descendre', TOUJOURS, 'heure', '21:30', 0, null, null, 0, true],
      ['r5', 'Ombre l’été', { type: 'volet', id: 's3' }, 'descendre', TOUJOURS, 'heure', '14:00', 0, null, null, 0, false],
    ]);
    // Aucune règle n’est liée à une période.
    for (const r of d.regles) expect([r.planning ?? 'hebdo', r.periodeId ?? null]).toEqual(['hebdo', null]);
    expect(d.periodes).toEqual([
      { id: 'p1', nom: 'Vacances de Noël', debut: '2027-12-20', fin: '2028-01-04', comportement: 'vacances', aleatoireMin: 30 },
      { id: 'p2', nom: 'Travaux façade', debut: '2027-03-10', fin: '2027-03-12', comportement: 'desactive', aleatoireMin: 0 },
    ]);
    expect(d.reglages).toEqual({
      ville: 'Lyon', latitude: 45.764, longitude: 4.8357, reference: 'officiel', alsaceMoselle: false, feries: 'dimanche',
      suspenduJour: null, desactiveJusqua: null, rattrapage: false,
    });
    expect(d.scenes).toEqual([
      { id: 'sc1', nom: 'Soirée', icone: 'soiree', pas: [{ cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre' }] },
      { id: 'sc2', nom: 'Bonjour', icone: 'matin', pas: [{ cible: { type: 'tous' }, action: 'monter' }] },
      {
        id: 'sc3', nom: 'Cinéma', icone: 'cinema',
        pas: [{ cible: { type: 'groupe', id: 'g-baies' }, action: 'descendre' }, { cible: { type: 'volet', id: 's3' }, action: 'descendre' }],
      },
      { id: 'sc4', nom: 'Je pars', icone: 'absence', pas: [{ cible: { type: 'tous' }, action: 'descendre' }] },
    ]);
  });

  it('les membres et leurs avatars', () => {
    expect(d.membres.map((m) => [m.id, m.nom, m.role, m.permissions, m.totp, m.couleur, m.vuLe, m.moi])).toEqual([
      ['m1', 'Clément', 'admin', complet, true, '#1D7A54', LUNDI, true],
      ['m2', 'Camille', 'admin', complet, true, '#A9620A', le(3, 1, 7, 41), false],
      ['m3', 'Léo', 'membre', { commander: ['s3', 'c1', 'c2'], voirJournal: true, modifierHoraires: false, gererCartes: false, gererMembres: false }, false, '#4049A0', LUNDI - 1800 * 60_000, false],
      ['m4', 'Mamie Jo', 'membre', { commander: 'tous', voirJournal: false, modifierHoraires: false, gererCartes: false, gererMembres: false }, false, '#8E5BA8', LUNDI - 8640 * 60_000, false],
    ]);
    for (const m of d.membres) expect(m.email).toMatch(/^[^@\s]+@[^@\s]+\.[a-z]+$/);
    expect(d.membres.map((m) => m.avatar)).toEqual([
      { ...AVATAR_DEFAUT, accessoire: 'casquette' },
      { corps: 'framboise', fond: 'aube', yeux: 'coeur', bouche: 'sourire', motif: 'aucun', accessoire: 'fleur', accent: 'rose' },
      { corps: 'ciel', fond: 'brume', yeux: 'malin', bouche: 'langue', motif: 'points', accessoire: 'lunettes', accent: 'noir' },
      { corps: 'lavande', fond: 'lilas', yeux: 'endormi', bouche: 'neutre', motif: 'rayures', accessoire: 'echarpe', accent: 'rouge' },
    ]);
  });

  it('l’invitation, les sessions d’appareils et les préférences de notification', () => {
    expect(d.invitations).toHaveLength(1);
    expect(d.invitations[0]).toMatchObject({ id: 'i1', role: 'membre', expireLe: LUNDI + 172_800_000 });
    expect(d.invitations[0]!.code).toMatch(/^FE-[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    expect(donneesDemo(LUNDI + 5000).invitations[0]!.code).toBe(d.invitations[0]!.code);
    expect(d.sessions).toEqual([
      { id: 'se1', appareil: 'Pixel 8', client: 'android', lieu: 'Lyon · réseau local', derniereActivite: LUNDI, courante: true },
      { id: 'se2', appareil: 'Firefox sur Windows', client: 'web', lieu: 'Lyon', derniereActivite: le(2, 28, 21, 12), courante: false },
      { id: 'se3', appareil: 'Logiciel de bureau · Ubuntu', client: 'bureau', lieu: 'Lyon · réseau local', derniereActivite: LUNDI - 2940 * 60_000, courante: false },
    ]);
    expect(d.prefsNotif).toEqual({
      automatismes: false, autresMembres: true, carteHorsLigne: true, miseAJour: true, nouvelleConnexion: true, rappelSoir: true,
    });
  });

  it('les treize entrées du journal, dans l’ordre de la liste', () => {
    const sans = { cible: undefined, action: undefined, volets: undefined };
    const attendu = [
      { id: 1, le: le(2, 28, 8, 5), source: 'bouton', qui: 'Bouton physique', type: 'commande', texte: 'Cuisine groupé · monter', cible: { type: 'groupe', id: 'g-cuisine' }, action: 'monter', volets: ['c1', 'c2'], etat: 'ok', detail: undefined },
      { id: 2, le: le(3, 1, 7, 40), source: 'android', qui: 'Camille', type: 'commande', texte: 'Salon 3 · monter', cible: { type: 'volet', id: 's3' }, action: 'monter', volets: ['s3'], etat: 'ok', detail: undefined },
      { id: 3, le: le(2, 28, 17, 27), source: 'automatisme', qui: 'Automatisme', type: 'commande', texte: 'Salon le soir · Salon descend', cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre', volets: ['s1', 's2', 's3'], etat: 'ok', detail: 'coucher + 15 min' },
      { id: 4, le: le(2, 28, 21, 12), source: 'web', qui: 'Clément', type: 'connexion', texte: 'Connexion depuis Firefox sur Windows', ...sans, etat: 'info', detail: undefined },
      { id: 5, le: le(2, 28, 20, 45), source: 'admin', qui: 'Clément', type: 'config', texte: 'Délai entre volets réglé à 400 ms', ...sans, etat: 'ok', detail: 'configuration v7 appliquée par la carte' },
      { id: 6, le: le(2, 28, 7, 52), source: 'automatisme', qui: 'Automatisme', type: 'commande', texte: 'Réveil en semaine · Tous montent', cible: { type: 'tous' }, action: 'monter', volets: tous, etat: 'ok', detail: 'lever + 15 min, pas avant 07:00' },
      { id: 7, le: le(2, 28, 21, 30), source: 'automatisme', qui: 'Automatisme', type: 'commande', texte: 'Cuisine la nuit · Cuisine descend', cible: { type: 'groupe', id: 'g-cuisine' }, action: 'descendre', volets: ['c1', 'c2'], etat: 'ok', detail: undefined },
      { id: 8, le: le(2, 27, 18, 3), source: 'android', qui: 'Léo', type: 'commande', texte: 'Cuisine 1 · descendre', cible: { type: 'volet', id: 'c1' }, action: 'descendre', volets: ['c1'], etat: 'erreur', detail: 'carte injoignable' },
      { id: 9, le: le(2, 27, 18, 1), source: 'automatisme', qui: 'Carte FE-A1B2C3', type: 'carte', texte: 'Carte hors ligne (coupure WiFi)', ...sans, etat: 'erreur', detail: undefined },
      { id: 10, le: le(2, 27, 18, 9), source: 'automatisme', qui: 'Carte FE-A1B2C3', type: 'carte', texte: 'Carte de retour en ligne', ...sans, etat: 'ok', detail: undefined },
      { id: 11, le: le(2, 27, 18, 12), source: 'admin', qui: 'Clément', type: 'carte', texte: 'Carte redémarrée à distance', ...sans, etat: 'ok', detail: undefined },
      { id: 12, le: le(2, 26, 22, 40), source: 'bureau', qui: 'Clément', type: 'commande', texte: 'Tous · descendre', cible: { type: 'tous' }, action: 'descendre', volets: tous, etat: 'ok', detail: undefined },
      { id: 13, le: le(2, 25, 19, 20), source: 'admin', qui: 'Camille', type: 'membre', texte: 'Léo a rejoint le foyer', ...sans, etat: 'info', detail: undefined },
    ];
    expect(
      d.journal.map((e) => ({
        id: e.id, le: e.le, source: e.source, qui: e.qui, type: e.type, texte: e.texte,
        cible: e.cible, action: e.action, volets: e.volets, etat: e.etat, detail: e.detail,
      })),
    ).toEqual(attendu);
    expect(d.journal.some((e) => 'auteurId' in e)).toBe(false);
  });
});
