// Planning records: rules, calendar periods, automation settings, the lie-in,
// scenes, timers, and the two computed records (the regime of a day and an
// upcoming occurrence). Defined here once; the calendar helpers and the server
// link both use them.

/** Direction of a shutter command. */
export type Action = 'monter' | 'descendre';

/** A command target: all shutters, or one room, group or shutter by id. */
export interface Cible {
  type: 'tous' | 'piece' | 'groupe' | 'volet';
  /** The room, group or shutter id; absent for `tous`. */
  id?: string;
}

export type Declencheur = 'heure' | 'lever' | 'coucher';
export type TypePlanning = 'hebdo' | 'periode' | 'feries';

/** A weekly automation rule. */
export interface Regle {
  id: string;
  nom: string;
  cible: Cible;
  action: Action;
  /** Seven booleans, Monday first. */
  jours: boolean[];
  declencheur: Declencheur;
  /** HH:MM, used by the fixed-time trigger. */
  heure: string;
  /** Minutes added to the sun time (may be negative); ignored for a fixed time. */
  decalageMin: number;
  /** HH:MM or null: never earlier than. */
  pasAvant: string | null;
  /** HH:MM or null: never later than. */
  pasApres: string | null;
  /** Minutes of random spread (±). */
  aleatoireMin: number;
  active: boolean;
  planning: TypePlanning;
  /** The alternative period the rule belongs to, for planning `periode`. */
  periodeId: string | null;
}

export type ComportementPeriode = 'vacances' | 'desactive' | 'alternatif';

/** A calendar period; both bounds are day keys (YYYY-MM-DD) and included. */
export interface Periode {
  id: string;
  nom: string;
  debut: string;
  fin: string;
  comportement: ComportementPeriode;
  aleatoireMin: number;
}

export type ReferenceSoleil = 'officiel' | 'civil';
export type ReglageFeries = 'dimanche' | 'dedie' | 'desactive' | 'normal';

/** The household's automation settings. */
export interface ReglagesPlanning {
  ville: string;
  latitude: number;
  longitude: number;
  reference: ReferenceSoleil;
  alsaceMoselle: boolean;
  feries: ReglageFeries;
  /** YYYY-MM-DD or null: automations suspended for that day. */
  suspenduJour: string | null;
  /** Milliseconds since the epoch, or null: automations off until that instant. */
  desactiveJusqua: number | null;
  /** Catch up missed actions after a power cut. */
  rattrapage: boolean;
}

/** The lie-in: on that day nothing rises before that time. */
export interface GrasseMatinee {
  /** YYYY-MM-DD. */
  jour: string;
  /** HH:MM. */
  heure: string;
}

export type IconeScene = 'soiree' | 'matin' | 'cinema' | 'absence';

/** One step of a scene. */
export interface PasScene {
  cible: Cible;
  action: Action;
}

/** A scene, held as the server sends it. */
export interface Scene {
  id: string;
  nom: string;
  icone: IconeScene;
  /** One to ten steps. */
  pas: PasScene[];
}

/** A one-off delayed command. */
export interface Minuterie {
  id: string;
  cible: Cible;
  action: Action;
  /** Milliseconds since the epoch, when it fires. */
  echeance: number;
}

export type TypeRegime = 'suspendu' | 'periode' | 'ferie' | 'hebdo';

/** Which schedule rules a day. */
export interface Regime {
  type: TypeRegime;
  libelle: string;
  /** For `periode` only: the period that covers the day. */
  periode?: Periode;
  /** For `ferie` only: the public holiday's name. */
  nom?: string;
}

export type Borne = 'avant' | 'apres';

/** An upcoming automatic action. */
export interface Occurrence {
  regle: Regle;
  /** The day of the action, as the instant of its local midnight (ms). */
  date: number;
  /** Planned time in whole minutes after local midnight, before random spread. */
  minutes: number;
  /** Random spread that applies (± minutes). */
  aleatoire: number;
  /** Which bound moved the time, if any. */
  borne: Borne | null;
  /** How the time was found, shown under the occurrence. */
  detail: string;
}

/** What one day looks like. */
export interface DetailJour {
  regime: Regime;
  occurrences: Occurrence[];
}
