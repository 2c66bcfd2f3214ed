// Journal, command, tracking and firmware records.
import type { Action, Cible } from '../kit/typesPlanning';
import { dateVersMs, objet, texte, versSource, type Carte, type Json, type Membre, type Source } from './enregistrements';

export type TypeEvenement = 'commande' | 'config' | 'carte' | 'connexion' | 'membre';

export interface EvenementJournal {
  id: string | number;
  le: number;
  source: Source;
  qui: string;
  auteurId?: string;
  type: TypeEvenement;
  texte: string;
  action?: Action;
  volets?: string[];
  etat: 'ok' | 'erreur' | 'info';
  detail?: string;
  cible?: Cible;
}

export interface CanalCommande {
  volet_id: string | null;
  etat: string;
  erreur: string | null;
  [cle: string]: unknown;
}

/** The server's record of one command, held as sent. */
export interface Commande {
  id: string | number;
  libelle: string;
  etat: string;
  canaux: CanalCommande[];
  [cle: string]: unknown;
}

export interface Suivi {
  etape: 1 | 2 | 3;
  erreur: boolean;
  jeton: number;
}

export interface PaquetFirmware {
  id: string;
  version: string;
  materiel: string;
  taille: number;
  notes?: string;
  [cle: string]: unknown;
}

export interface MajCarte {
  carte_id: string;
  etape: string;
  terminee: boolean;
  progression: number;
  erreur: string | null;
  version_cible: string;
  [cle: string]: unknown;
}

export interface CarteEnAttente {
  id: string;
  modele: string;
  firmware: string;
  ip: string;
  preuve_presence: boolean;
  vu_le: string;
  [cle: string]: unknown;
}

const TYPES: readonly string[] = ['commande', 'config', 'carte', 'connexion', 'membre'];
const HUMAINES: readonly string[] = ['bouton', 'automatisme', 'carte'];

/** A journal JSON as an entry, naming its author from the held members and boards. */
export function versEntreeDe(j: Json, membres: readonly Membre[], cartes: readonly Carte[]): EvenementJournal {
  const details = objet(j['details']);
  const source = j['source'];
  const brutType = texte(j['type']);
  const texteEntree = texte(j['texte']);
  const carteId = j['carte_id'];
  const utilisateurId = typeof j['utilisateur_id'] === 'string' && j['utilisateur_id'] ? j['utilisateur_id'] : null;

  let qui: string;
  if (source === 'bouton') qui = 'Bouton physique';
  else if (source === 'automatisme') qui = 'Automatisme';
  else if (source === 'carte') {
    const id = typeof carteId === 'string' && carteId ? carteId : null;
    qui = cartes.find((c) => c.id === id)?.nom ?? (id ? 'Carte ' + id : 'Carte');
  } else {
    qui =
      membres.find((m) => m.id === utilisateurId)?.nom ?? (utilisateurId !== null ? 'Un membre' : 'Serveur');
  }

  const type = (TYPES.includes(brutType) ? brutType : 'config') as TypeEvenement;

  let etat: EvenementJournal['etat'];
  if (brutType === 'commande') etat = !('etat' in details) || details['etat'] === 'executee' ? 'ok' : 'erreur';
  else if (brutType === 'carte') etat = /hors ligne|refus/i.test(texteEntree) ? 'erreur' : 'ok';
  else if (brutType === 'config') etat = 'ok';
  else etat = 'info';

  let action: unknown = details['action'];
  if (action === undefined || action === null) action = /· (monter|descendre)$/.exec(texteEntree)?.[1];

  const entree: EvenementJournal = {
    id: typeof j['id'] === 'number' ? j['id'] : texte(j['id']),
    le: dateVersMs(j['le']),
    source: versSource(source, 'admin'),
    qui,
    type,
    texte: texteEntree,
    etat,
  };
  if (typeof source !== 'string' || !HUMAINES.includes(source)) {
    if (utilisateurId !== null) entree.auteurId = utilisateurId;
  }
  if (action === 'monter' || action === 'descendre') entree.action = action;
  if (Array.isArray(details['volets'])) entree.volets = details['volets'].map((v) => texte(v));
  if (typeof details['erreur'] === 'string') entree.detail = details['erreur'];
  return entree;
}
