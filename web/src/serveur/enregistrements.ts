// Household and people records, and their mapping from and to the server's JSON.
import { normaliserAvatar, type DescriptionAvatar } from '../kit/avatar';
import { estCouleur } from '../apparence/design';
import type { Action, Cible } from '../kit/typesPlanning';
import { estObjet } from './api';

/** Origins of an action or a journal entry. */
export const SOURCES = {
  web: 'web',
  android: 'android',
  bureau: 'bureau',
  bouton: 'bouton',
  automatisme: 'automatisme',
  admin: 'admin',
  carte: 'carte',
} as const;
export type Source = (typeof SOURCES)[keyof typeof SOURCES];

/** A JSON object as the server sends it. */
export type Json = Record<string, unknown>;

export interface Carte {
  id: string;
  nom: string;
  enLigne: boolean;
  vuLe: number;
  firmware: string;
  materiel: string;
  ip: string;
  rssi: number;
  impulsionMs: number;
  delaiVoletsMs: number;
  versionConfig: number;
  versionAppliquee: number;
  versionPlanif: number;
  versionPlanifAppliquee: number;
  demarreeLe: number;
}

export interface DerniereAction {
  action: Action;
  le: number;
  source: Source;
}

export interface Volet {
  id: string;
  carteId: string;
  canal: number;
  nom: string;
  pieceId: string;
  derniere: DerniereAction | null;
}

export interface Piece {
  id: string;
  nom: string;
}

export interface Groupe {
  id: string;
  nom: string;
  volets: string[];
  systeme: boolean;
  bouton?: string;
}

export interface Permissions {
  commander: 'tous' | string[];
  voirJournal: boolean;
  modifierHoraires: boolean;
  gererCartes: boolean;
  gererMembres: boolean;
}

export type Role = 'admin' | 'membre';

export interface Membre {
  id: string;
  nom: string;
  email: string;
  role: Role;
  permissions: Permissions;
  totp: boolean;
  couleur: string;
  avatar: DescriptionAvatar;
  vuLe: number;
  moi: boolean;
}

export interface Invitation {
  id: string;
  code: string;
  role: Role;
  expireLe: number;
}

export type Client = 'web' | 'android' | 'bureau';

export interface SessionAppareil {
  id: string;
  appareil: string;
  client: Client;
  lieu: string;
  derniereActivite: number;
  courante: boolean;
}

/** A household of the signed-in user, in the server's form. */
export interface FoyerUtilisateur {
  id: string;
  nom: string;
  role: Role;
  permissions: Json;
  totp_obligatoire: boolean;
  [cle: string]: unknown;
}

/** The signed-in user, held as the server sends it. */
export interface Utilisateur {
  id: string;
  totp_actif: boolean;
  foyers: FoyerUtilisateur[];
  [cle: string]: unknown;
}

export interface Foyer {
  nom: string;
  totpObligatoire: boolean;
}

export interface JetonAcces {
  id: string;
  nom: string;
  cree: number;
  utilise: number;
}

export interface PrefsNotif {
  automatismes: boolean;
  autresMembres: boolean;
  carteHorsLigne: boolean;
  miseAJour: boolean;
  nouvelleConnexion: boolean;
  rappelSoir: boolean;
}

export interface Toast {
  id: number;
  texte: string;
  type: 'info' | 'ok' | 'erreur';
}

// ---- small readers shared by every mapper

export function texte(v: unknown, defaut = ''): string {
  return typeof v === 'string' ? v : typeof v === 'number' ? String(v) : defaut;
}

export function entier(v: unknown, defaut: number): number {
  return typeof v === 'number' && Number.isFinite(v) ? v : defaut;
}

// The JSON object test lives with the API client, which reads error bodies with it.
export { estObjet };

export function objet(v: unknown): Json {
  return estObjet(v) ? v : {};
}

export function liste(v: unknown): unknown[] {
  return Array.isArray(v) ? v : [];
}

/** ISO-8601 text to milliseconds; 0 for a missing, null, empty or unreadable text. */
export function dateVersMs(v: unknown): number {
  if (typeof v !== 'string' || v === '') return 0;
  const ms = Date.parse(v);
  return Number.isNaN(ms) ? 0 : ms;
}

export function versSource(v: unknown, defaut: Source): Source {
  return typeof v === 'string' && Object.hasOwn(SOURCES, v) ? (v as Source) : defaut;
}

/** A target as it travels: `tous` as only its type. */
export function cibleVersServeur(c: Cible): Json {
  return c.type === 'tous' ? { type: 'tous' } : { type: c.type, id: c.id };
}

// ---- mappers

export function versCarte(j: Json): Carte {
  const id = texte(j['id']);
  const vuLe = dateVersMs(j['vu_le']);
  const demarree = dateVersMs(j['demarree_le']);
  return {
    id,
    nom: texte(j['nom']) || id,
    enLigne: j['en_ligne'] === true,
    vuLe,
    firmware: texte(j['firmware']),
    materiel: texte(j['materiel']),
    ip: texte(j['ip']),
    rssi: entier(j['rssi'], 0),
    impulsionMs: entier(j['impulsion_ms'], 500),
    delaiVoletsMs: entier(j['delai_volets_ms'], 400),
    versionConfig: entier(j['version_config'], 0),
    versionAppliquee: entier(j['version_appliquee'], 0),
    versionPlanif: entier(j['version_planif'], 0),
    versionPlanifAppliquee: entier(j['version_planif_appliquee'], 0),
    demarreeLe: demarree || vuLe,
  };
}

export function versVolet(j: Json): Volet {
  const action = j['derniere_action'];
  const derniere: DerniereAction | null =
    typeof action === 'string' && action !== ''
      ? {
          action: action as Action,
          le: dateVersMs(j['derniere_action_le']),
          source: versSource(j['derniere_source'], 'web'),
        }
      : null;
  return {
    id: texte(j['id']),
    carteId: texte(j['carte_id']),
    canal: entier(j['canal'], 0),
    nom: texte(j['nom']),
    pieceId: texte(j['piece_id']) || 'sans-piece',
    derniere,
  };
}

export function versPiece(j: Json): Piece {
  return { id: texte(j['id']), nom: texte(j['nom']) };
}

export function versGroupe(j: Json): Groupe {
  const g: Groupe = {
    id: texte(j['id']),
    nom: texte(j['nom']),
    volets: liste(j['volets']).map((v) => texte(v)),
    systeme: j['systeme'] === true,
  };
  if (typeof j['bouton'] === 'string') g.bouton = j['bouton'];
  return g;
}

export function versPermissions(j: unknown): Permissions {
  const p = objet(j);
  const commander = p['commander'];
  return {
    commander: Array.isArray(commander) ? commander.map((v) => texte(v)) : commander === 'tous' ? 'tous' : [],
    voirJournal: p['voir_journal'] === true,
    modifierHoraires: p['modifier_horaires'] === true,
    gererCartes: p['gerer_cartes'] === true,
    gererMembres: p['gerer_membres'] === true,
  };
}

export function permissionsVersServeur(p: Permissions): Json {
  return {
    commander: p.commander === 'tous' ? 'tous' : [...p.commander],
    voir_journal: p.voirJournal,
    modifier_horaires: p.modifierHoraires,
    gerer_cartes: p.gererCartes,
    gerer_membres: p.gererMembres,
  };
}

/** A member; `moi` is set when its user id is the signed-in user's. */
export function versMembreDe(j: Json, idMoi: string | undefined): Membre {
  const id = texte(j['utilisateur_id']);
  return {
    id,
    nom: texte(j['nom']),
    email: texte(j['email']),
    role: j['role'] === 'admin' ? 'admin' : 'membre',
    permissions: versPermissions(j['permissions']),
    totp: j['totp_actif'] === true,
    // Drawn as a background: only a plain hexadecimal colour, anything else as none.
    couleur: estCouleur(j['couleur']) ? j['couleur'] : '',
    avatar: normaliserAvatar(j['avatar'], id),
    vuLe: dateVersMs(j['vu_le']),
    moi: idMoi !== undefined && id === idMoi,
  };
}

/** The code an invitation shows when the server does not give it. */
export const CODE_INVITATION_MASQUE = '••••-••••';

export function versInvitationDe(j: Json): Invitation {
  return {
    id: texte(j['id']),
    code: texte(j['code']) || CODE_INVITATION_MASQUE,
    role: j['role'] === 'admin' ? 'admin' : 'membre',
    expireLe: dateVersMs(j['expire_le']),
  };
}

export function versSessionAppareil(j: Json): SessionAppareil {
  const brut = texte(j['client']);
  const client: Client = brut === 'android' || brut === 'bureau' ? brut : 'web';
  return {
    id: texte(j['id']),
    appareil: texte(j['appareil']) || client,
    client,
    lieu: texte(j['ip']),
    derniereActivite: dateVersMs(j['derniere_activite']),
    courante: j['courante'] === true,
  };
}
