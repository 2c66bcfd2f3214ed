// Pure rules of the calendar tab: the month grid, the period editor's defaults
// and checks, the period rows, and the settings the tab edits.
import type { NomIcone } from '../../kit/icones';
import type {
  ComportementPeriode,
  Periode,
  ReferenceSoleil,
  ReglageFeries,
} from '../../kit/typesPlanning';
import {
  ajouterJours,
  cleJour,
  ferieDuJour,
  jourDeCle,
  jourSemaine,
  regimeDuJour,
  type ReglagesCalendrier,
} from '../../kit/calendrier';
import { dateCourte } from '../../kit/formatage';
import { majuscule } from './horaires';

// ---- month calendar

/** The first day of the month of `date`, at local midnight. */
export function premierDuMois(date: Date | number): Date {
  const d = new Date(date);
  return new Date(d.getFullYear(), d.getMonth(), 1);
}

/** The first day of the month `n` months after the one that starts on `premier`. */
export function moisDecale(premier: Date, n: number): Date {
  return new Date(premier.getFullYear(), premier.getMonth() + n, 1);
}

const FORMAT_MOIS = new Intl.DateTimeFormat('fr-FR', { month: 'long', year: 'numeric' });

/** "Juillet 2026". */
export function libelleMois(premier: Date): string {
  return majuscule(FORMAT_MOIS.format(premier));
}

export interface CelluleMois {
  d: Date;
  cle: string;
  horsMois: boolean;
  aujourdhui: boolean;
  ferie: string | null;
  periode: Periode | null;
  suspendu: boolean;
}

/**
 * The six weeks shown for a month: from the Monday on or before its first day,
 * each cell marked with what decides its automations.
 */
export function cellulesMois(
  premier: Date,
  maintenant: number,
  reglages: ReglagesCalendrier,
  periodes: readonly Periode[],
): CelluleMois[] {
  const depart = ajouterJours(premier, -jourSemaine(premier));
  const aujourdhui = cleJour(maintenant);
  return Array.from({ length: 42 }, (_, i) => {
    const d = ajouterJours(depart, i);
    const regime = regimeDuJour(d, reglages, periodes);
    return {
      d,
      cle: cleJour(d),
      horsMois: d.getMonth() !== premier.getMonth(),
      aujourdhui: cleJour(d) === aujourdhui,
      ferie: ferieDuJour(d, reglages.alsaceMoselle),
      periode: regime.type === 'periode' ? (regime.periode ?? null) : null,
      suspendu: regime.type === 'suspendu',
    };
  });
}

/** The day cell's classes besides `jour`. */
export function classesCellule(c: CelluleMois): Record<string, boolean> {
  const comportement = c.periode?.comportement;
  return {
    hors: c.horsMois,
    auj: c.aujourdhui,
    vac: comportement === 'vacances',
    off: comportement === 'desactive' || c.suspendu,
    alt: comportement === 'alternatif',
  };
}

// ---- periods

export const COMPORTEMENTS: readonly { id: ComportementPeriode; nom: string; aide: string }[] = Object.freeze([
  {
    id: 'vacances',
    nom: 'Vacances',
    aide: 'Le planning habituel continue, avec un aléatoire plus large pour faire croire que la maison est habitée.',
  },
  {
    id: 'desactive',
    nom: 'Désactivé',
    aide: 'Aucune action automatique pendant toute la période. Les commandes manuelles restent possibles.',
  },
  {
    id: 'alternatif',
    nom: 'Alternatif',
    aide: 'Seules les règles du planning alternatif s’appliquent (à définir dans les règles).',
  },
]);

/** The help under the behaviour buttons. */
export function aideComportement(c: ComportementPeriode): string {
  return COMPORTEMENTS.find((x) => x.id === c)?.aide ?? '';
}

/** The presence-simulation slider's range. */
export const SIMULATION = Object.freeze({ min: 10, max: 60, pas: 5 });

/** A spread as the slider can hold it (a stored 0 shows, and is saved, as the slider's minimum). */
export function bornerSimulation(minutes: number): number {
  const m = Math.round((Number(minutes) || 0) / SIMULATION.pas) * SIMULATION.pas;
  return Math.min(SIMULATION.max, Math.max(SIMULATION.min, m));
}

/** A new period of seven days, from the proposed day or a week after today. */
export function nouvellePeriode(maintenant: number, debut?: Date | null): Periode {
  const premier = debut ?? ajouterJours(maintenant, 7);
  return {
    id: `p${maintenant}`,
    nom: 'Vacances',
    debut: cleJour(premier),
    fin: cleJour(ajouterJours(premier, 6)),
    comportement: 'vacances',
    aleatoireMin: 30,
  };
}

/** Days from `debut` to `fin`, both included; NaN while a field names no day. */
export function nombreJours(debut: string, fin: string): number {
  const a = jourDeCle(debut);
  const b = jourDeCle(fin);
  if (!a || !b) return NaN;
  // Between two local midnights lie whole days of 23, 24 or 25 hours.
  return Math.round((b.getTime() - a.getTime()) / 86_400_000) + 1;
}

/** "1 jour", "7 jours", or the reason the period cannot be saved. */
export function texteNombreJours(n: number): string {
  return n >= 1 ? `${n} jour${n > 1 ? 's' : ''}` : 'La fin doit suivre le début.';
}

/** A period may be saved with a name that is not blank and at least one day. */
export function periodeEnregistrable(p: Pick<Periode, 'nom' | 'debut' | 'fin'>): boolean {
  return p.nom.trim() !== '' && nombreJours(p.debut, p.fin) >= 1;
}

const LIGNES_PERIODE: Record<ComportementPeriode, { icone: NomIcone; classe: string }> = {
  vacances: { icone: 'shuffle', classe: 'vac' },
  desactive: { icone: 'pause', classe: 'off' },
  alternatif: { icone: 'layers', classe: '' },
};

/** A period row: its icon, icon-box class and small line (days as the keys name them). */
export function lignePeriode(p: Periode): { icone: NomIcone; classe: string; texte: string } {
  const ligne = LIGNES_PERIODE[p.comportement] ?? LIGNES_PERIODE.alternatif;
  const fin =
    p.comportement === 'vacances'
      ? `simulation de présence ± ${p.aleatoireMin} min`
      : p.comportement === 'desactive'
        ? 'automatismes désactivés'
        : 'planning alternatif';
  const jour = (cle: string) => {
    const d = jourDeCle(cle);
    return d ? dateCourte(d) : cle;
  };
  return { ...ligne, texte: `Du ${jour(p.debut)} au ${jour(p.fin)} · ${fin}` };
}

// ---- settings of the tab

export const CHOIX_FERIES: readonly { valeur: ReglageFeries; texte: string }[] = Object.freeze([
  { valeur: 'dimanche', texte: 'le planning du dimanche' },
  { valeur: 'dedie', texte: 'le planning des jours fériés' },
  { valeur: 'desactive', texte: 'aucun automatisme' },
  { valeur: 'normal', texte: 'le planning normal' },
]);

export const REFERENCES_SOLEIL: readonly { valeur: ReferenceSoleil; texte: string }[] = Object.freeze([
  { valeur: 'officiel', texte: 'Lever et coucher' },
  { valeur: 'civil', texte: 'Aube et crépuscule' },
]);

/**
 * A latitude or longitude as typed in its number field (whose value is empty
 * for an unreadable entry), or null when it is empty or beyond ±`limite`.
 */
export function lireCoordonnee(saisie: string, limite: number): number | null {
  if (saisie.trim() === '') return null;
  const n = Number(saisie);
  return Number.isFinite(n) && Math.abs(n) <= limite ? n : null;
}
