/**
 * Foyer de démonstration : une carte simulée, cinq volets dans deux pièces,
 * trois groupes, des règles, des périodes, des scènes, quatre membres, une
 * invitation, des sessions d’appareils et quelques jours de journal.
 * Chaque appel construit des enregistrements neufs, datés par rapport à l’instant donné.
 */
import type {
  Carte, Groupe, Invitation, Membre, Permissions, Piece, PrefsNotif, SessionAppareil, Source, Volet,
} from '../serveur/enregistrements';
import type { EvenementJournal } from '../serveur/journal';
import type { Action, Regle, Periode, ReglagesPlanning, Scene } from '../kit/typesPlanning';
import { ajouterJours, cleJour } from '../kit/calendrier';
import { AVATAR_DEFAUT, type DescriptionAvatar } from '../kit/avatar';
import { prefsNotifDemo, reglagesDemo } from './reglagesDemo';

export interface DonneesDemo {
  cartes: Carte[];
  pieces: Piece[];
  volets: Volet[];
  groupes: Groupe[];
  regles: Regle[];
  periodes: Periode[];
  reglages: ReglagesPlanning;
  scenes: Scene[];
  membres: Membre[];
  invitations: Invitation[];
  sessions: SessionAppareil[];
  journal: EvenementJournal[];
  prefsNotif: PrefsNotif;
}

const MINUTE = 60_000;

/** Instant de « jour d à HH:MM » : d jours avant aujourd’hui, un jour de plus en arrière s’il est encore à venir. */
export function jourA(maintenant: number, d: number, heure: string): number {
  const [h, m] = heure.split(':').map(Number) as [number, number];
  const ref = new Date(maintenant);
  let t = new Date(ref.getFullYear(), ref.getMonth(), ref.getDate() - d, h, m, 0, 0).getTime();
  if (t > maintenant) t = new Date(ref.getFullYear(), ref.getMonth(), ref.getDate() - d - 1, h, m, 0, 0).getTime();
  return t;
}

const TOUS_LES_JOURS = [true, true, true, true, true, true, true];
const SEMAINE = [true, true, true, true, true, false, false];
const WEEK_END = [false, false, false, false, false, true, true];

function permissionsCompletes(): Permissions {
  return { commander: 'tous', voirJournal: true, modifierHoraires: true, gererCartes: true, gererMembres: true };
}

function avatar(
  corps: string, fond: string, yeux: string, bouche: string, motif: string, accessoire: string, accent: string,
): DescriptionAvatar {
  return { corps, fond, yeux, bouche, motif, accessoire, accent };
}

/** Construit le foyer de démonstration, ses instants relatifs à `maintenant`. */
export function donneesDemo(maintenant: number = Date.now()): DonneesDemo {
  const ilYa = (min: number): number => maintenant - min * MINUTE;
  const jour = (d: number, heure: string): number => jourA(maintenant, d, heure);
  const auj = new Date(maintenant);
  const dansJours = (n: number): string => cleJour(ajouterJours(auj, n));
  const annee = auj.getFullYear();

  const cartes: Carte[] = [
    {
      id: 'FE-A1B2C3',
      nom: 'Carte du salon',
      enLigne: true,
      vuLe: maintenant,
      firmware: '0.1.0',
      ip: '192.168.1.42',
      rssi: -58,
      impulsionMs: 500,
      delaiVoletsMs: 400,
      versionConfig: 7,
      versionAppliquee: 7,
      demarreeLe: jour(2, '18:12'),
      // La carte de démonstration ne connaît ni son matériel ni de version de planning.
      materiel: '',
      versionPlanif: 0,
      versionPlanifAppliquee: 0,
    },
  ];

  const pieces: Piece[] = [
    { id: 'salon', nom: 'Salon' },
    { id: 'cuisine', nom: 'Cuisine' },
  ];

  const volet = (id: string, canal: number, nom: string, pieceId: string, action: Action, le: number, source: Source): Volet =>
    ({ id, carteId: 'FE-A1B2C3', canal, nom, pieceId, derniere: { action, le, source } });
  const volets: Volet[] = [
    volet('s1', 0, 'Salon 1', 'salon', 'descendre', jour(1, '17:27'), 'automatisme'),
    volet('s2', 1, 'Salon 2', 'salon', 'descendre', jour(1, '17:27'), 'automatisme'),
    volet('s3', 2, 'Salon 3', 'salon', 'monter', jour(0, '07:40'), 'android'),
    volet('c1', 3, 'Cuisine 1', 'cuisine', 'monter', jour(0, '08:05'), 'bouton'),
    volet('c2', 4, 'Cuisine 2', 'cuisine', 'monter', jour(0, '08:05'), 'bouton'),
  ];

  const groupes: Groupe[] = [
    { id: 'g-salon', nom: 'Salon', volets: ['s1', 's2', 's3'], systeme: true, bouton: 'TTP11 / TTP12' },
    { id: 'g-cuisine', nom: 'Cuisine', volets: ['c1', 'c2'], systeme: true, bouton: 'TTP13 / TTP14' },
    { id: 'g-baies', nom: 'Baies vitrées', volets: ['s1', 's2'], systeme: false },
  ];

  const regle = (
    id: string, nom: string, cible: Regle['cible'], action: Action, jours: boolean[],
    declencheur: 'heure' | 'lever' | 'coucher', heure: string, decalageMin: number,
    pasAvant: string | null, pasApres: string | null, aleatoireMin: number, active: boolean,
  ): Regle => ({
    id, nom, cible, action, jours: [...jours], declencheur, heure, decalageMin, pasAvant, pasApres, aleatoireMin, active,
    // Aucune règle de la démonstration n’est liée à une période : planning hebdomadaire.
    planning: 'hebdo',
    periodeId: null,
  });
  const regles: Regle[] = [
    regle('r1', 'Réveil en semaine', { type: 'tous' }, 'monter', SEMAINE, 'lever', '07:00', 15, '07:00', '08:30', 5, true),
    regle('r2', 'Réveil le week-end', { type: 'tous' }, 'monter', WEEK_END, 'heure', '09:30', 0, null, null, 0, true),
    regle('r3', 'Salon le soir', { type: 'groupe', id: 'g-salon' }, 'descendre', TOUS_LES_JOURS, 'coucher', '19:00', 15, null, '22:00', 10, true),
    regle('r4', 'Cuisine la nuit', { type: 'groupe', id: 'g-cuisine' }, 'descendre', TOUS_LES_JOURS, 'heure', '21:30', 0, null, null, 0, true),
    regle('r5', 'Ombre l’été', { type: 'volet', id: 's3' }, 'descendre', TOUS_LES_JOURS, 'heure', '14:00', 0, null, null, 0, false),
  ];

  const periodes: Periode[] = [
    { id: 'p1', nom: 'Vacances de Noël', debut: `${annee}-12-20`, fin: `${annee + 1}-01-04`, comportement: 'vacances', aleatoireMin: 30 },
    { id: 'p2', nom: 'Travaux façade', debut: dansJours(9), fin: dansJours(11), comportement: 'desactive', aleatoireMin: 0 },
  ];

  const reglages = reglagesDemo();

  const scenes: Scene[] = [
    { id: 'sc1', nom: 'Soirée', icone: 'soiree', pas: [{ cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre' }] },
    { id: 'sc2', nom: 'Bonjour', icone: 'matin', pas: [{ cible: { type: 'tous' }, action: 'monter' }] },
    {
      id: 'sc3',
      nom: 'Cinéma',
      icone: 'cinema',
      pas: [
        { cible: { type: 'groupe', id: 'g-baies' }, action: 'descendre' },
        { cible: { type: 'volet', id: 's3' }, action: 'descendre' },
      ],
    },
    { id: 'sc4', nom: 'Je pars', icone: 'absence', pas: [{ cible: { type: 'tous' }, action: 'descendre' }] },
  ];

  const membres: Membre[] = [
    {
      id: 'm1', nom: 'Clément', email: 'clement@exemple.fr', role: 'admin', permissions: permissionsCompletes(), totp: true,
      couleur: '#1D7A54', avatar: { ...AVATAR_DEFAUT, accessoire: 'casquette' } as DescriptionAvatar, vuLe: maintenant, moi: true,
    },
    {
      id: 'm2', nom: 'Camille', email: 'camille@exemple.fr', role: 'admin', permissions: permissionsCompletes(), totp: true,
      couleur: '#A9620A', avatar: avatar('framboise', 'aube', 'coeur', 'sourire', 'aucun', 'fleur', 'rose'), vuLe: jour(0, '07:41'), moi: false,
    },
    {
      id: 'm3', nom: 'Léo', email: 'leo@exemple.fr', role: 'membre',
      permissions: { commander: ['s3', 'c1', 'c2'], voirJournal: true, modifierHoraires: false, gererCartes: false, gererMembres: false },
      totp: false, couleur: '#4049A0', avatar: avatar('ciel', 'brume', 'malin', 'langue', 'points', 'lunettes', 'noir'), vuLe: ilYa(1800), moi: false,
    },
    {
      id: 'm4', nom: 'Mamie Jo', email: 'mamie.jo@exemple.fr', role: 'membre',
      permissions: { commander: 'tous', voirJournal: false, modifierHoraires: false, gererCartes: false, gererMembres: false },
      totp: false, couleur: '#8E5BA8', avatar: avatar('lavande', 'lilas', 'endormi', 'neutre', 'rayures', 'echarpe', 'rouge'), vuLe: ilYa(8640), moi: false,
    },
  ];

  const invitations: Invitation[] = [{ id: 'i1', code: 'FE-7KQ4-M9XA', role: 'membre', expireLe: maintenant + 172_800_000 }];

  const sessions: SessionAppareil[] = [
    { id: 'se1', appareil: 'Pixel 8', client: 'android', lieu: 'Lyon · réseau local', derniereActivite: maintenant, courante: true },
    { id: 'se2', appareil: 'Firefox sur Windows', client: 'web', lieu: 'Lyon', derniereActivite: jour(1, '21:12'), courante: false },
    { id: 'se3', appareil: 'Logiciel de bureau · Ubuntu', client: 'bureau', lieu: 'Lyon · réseau local', derniereActivite: ilYa(2940), courante: false },
  ];

  const tous = ['s1', 's2', 's3', 'c1', 'c2'];
  const entrees: Omit<EvenementJournal, 'id'>[] = [
    { le: jour(0, '08:05'), source: 'bouton', qui: 'Bouton physique', type: 'commande', texte: 'Cuisine groupé · monter', cible: { type: 'groupe', id: 'g-cuisine' }, action: 'monter', volets: ['c1', 'c2'], etat: 'ok' },
    { le: jour(0, '07:40'), source: 'android', qui: 'Camille', type: 'commande', texte: 'Salon 3 · monter', cible: { type: 'volet', id: 's3' }, action: 'monter', volets: ['s3'], etat: 'ok' },
    { le: jour(1, '17:27'), source: 'automatisme', qui: 'Automatisme', type: 'commande', texte: 'Salon le soir · Salon descend', cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre', volets: ['s1', 's2', 's3'], etat: 'ok', detail: 'coucher + 15 min' },
    { le: jour(1, '21:12'), source: 'web', qui: 'Clément', type: 'connexion', texte: 'Connexion depuis Firefox sur Windows', etat: 'info' },
    { le: jour(1, '20:45'), source: 'admin', qui: 'Clément', type: 'config', texte: 'Délai entre volets réglé à 400 ms', etat: 'ok', detail: 'configuration v7 appliquée par la carte' },
    { le: jour(1, '07:52'), source: 'automatisme', qui: 'Automatisme', type: 'commande', texte: 'Réveil en semaine · Tous montent', cible: { type: 'tous' }, action: 'monter', volets: [...tous], etat: 'ok', detail: 'lever + 15 min, pas avant 07:00' },
    { le: jour(1, '21:30'), source: 'automatisme', qui: 'Automatisme', type: 'commande', texte: 'Cuisine la nuit · Cuisine descend', cible: { type: 'groupe', id: 'g-cuisine' }, action: 'descendre', volets: ['c1', 'c2'], etat: 'ok' },
    { le: jour(2, '18:03'), source: 'android', qui: 'Léo', type: 'commande', texte: 'Cuisine 1 · descendre', cible: { type: 'volet', id: 'c1' }, action: 'descendre', volets: ['c1'], etat: 'erreur', detail: 'carte injoignable' },
    { le: jour(2, '18:01'), source: 'automatisme', qui: 'Carte FE-A1B2C3', type: 'carte', texte: 'Carte hors ligne (coupure WiFi)', etat: 'erreur' },
    { le: jour(2, '18:09'), source: 'automatisme', qui: 'Carte FE-A1B2C3', type: 'carte', texte: 'Carte de retour en ligne', etat: 'ok' },
    { le: jour(2, '18:12'), source: 'admin', qui: 'Clément', type: 'carte', texte: 'Carte redémarrée à distance', etat: 'ok' },
    { le: jour(3, '22:40'), source: 'bureau', qui: 'Clément', type: 'commande', texte: 'Tous · descendre', cible: { type: 'tous' }, action: 'descendre', volets: [...tous], etat: 'ok' },
    { le: jour(4, '19:20'), source: 'admin', qui: 'Camille', type: 'membre', texte: 'Léo a rejoint le foyer', etat: 'info' },
  ] as Omit<EvenementJournal, 'id'>[];
  const journal = entrees.map((e, i) => ({ id: i + 1, ...e }) as EvenementJournal);

  const prefsNotif = prefsNotifDemo();

  return { cartes, pieces, volets, groupes, regles, periodes, reglages, scenes, membres, invitations, sessions, journal, prefsNotif };
}

/** Carte en attente d’adoption que la démonstration propose, vue à l’instant donné. */
export function carteEnAttenteDemo(maintenant: number = Date.now()) {
  return {
    id: 'FE-9F8E7D',
    modele: 'Arduino Nano ESP32',
    firmware: '0.1.0',
    ip: '192.168.1.57',
    preuve_presence: false,
    vu_le: new Date(maintenant).toISOString(),
  };
}

/** Configuration d’authentificateur de la démonstration, toujours la même. */
export const SECRET_TOTP_DEMO = 'JBSWY3DPEHPK3PXP';
export const TOTP_DEMO = {
  secret: SECRET_TOTP_DEMO,
  uri: `otpauth://totp/Tarvane:demo?secret=${SECRET_TOTP_DEMO}&issuer=Tarvane`,
} as const;

/** Codes de secours de la démonstration, toujours les mêmes. */
export const CODES_SECOURS_DEMO: readonly string[] = [
  'K7PM-2QXD', 'R4WN-8TZC', 'H9VB-3LFJ', 'M2SD-6YRK', 'P5XG-7NWA',
  'T3QH-9CME', 'W8LJ-4BVU', 'D6ZR-2KPS', 'F4NT-8GXH', 'Y7CW-5MDQ',
];

/** Alphabet des codes d’invitation : ni I, ni O, ni 0, ni 1. */
export const ALPHABET_INVITATION = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

/** Code d’invitation FE-XXXX-XXXX tiré uniformément dans l’alphabet. */
export function codeInvitation(aleatoire: () => number = Math.random): string {
  const bloc = (): string =>
    Array.from({ length: 4 }, () => ALPHABET_INVITATION[Math.floor(aleatoire() * ALPHABET_INVITATION.length)]).join('');
  return `FE-${bloc()}-${bloc()}`;
}
