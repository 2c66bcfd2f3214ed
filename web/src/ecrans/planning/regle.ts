// Pure rules of the rule editor: a new rule's defaults, the slider texts, the
// planning choices, the preview of the next runs and what may be saved.
import type { Groupe } from '../../serveur/enregistrements';
import type { Cible, Occurrence, Periode, Regle, ReglagesPlanning, TypePlanning } from '../../kit/typesPlanning';
import { ajouterJours, occurrenceRegle, type ReglagesCalendrier } from '../../kit/calendrier';
import { texteDecalage } from './horaires';

/** The first group, else all shutters. */
export function cibleParDefaut(groupes: readonly Pick<Groupe, 'id'>[]): Cible {
  const g = groupes[0];
  return g ? { type: 'groupe', id: g.id } : { type: 'tous' };
}

/** A new rule: lowers the default target at sunset every day, in the weekly planning. */
export function nouvelleRegle(groupes: readonly Pick<Groupe, 'id'>[], maintenant: number): Regle {
  return {
    id: `r${maintenant}`,
    nom: '',
    cible: cibleParDefaut(groupes),
    action: 'descendre',
    jours: [true, true, true, true, true, true, true],
    declencheur: 'coucher',
    heure: '20:00',
    decalageMin: 0,
    pasAvant: null,
    pasApres: null,
    aleatoireMin: 0,
    active: true,
    planning: 'hebdo',
    periodeId: null,
  };
}

/** The offset slider's reading: "aucun" or "+ 15 min" / "− 30 min". */
export function texteDecalageCurseur(decalage: number): string {
  return texteDecalage(decalage) || 'aucun';
}

/** The random slider's reading: "aucun" or "± 10 min". */
export function texteAleatoire(minutes: number): string {
  return minutes ? `± ${minutes} min` : 'aucun';
}

/** The day shortcuts under the weekday buttons. */
export const RACCOURCIS_JOURS: readonly { nom: string; jours: readonly boolean[] }[] = Object.freeze([
  { nom: 'En semaine', jours: [true, true, true, true, true, false, false] },
  { nom: 'Week-end', jours: [false, false, false, false, false, true, true] },
  { nom: 'Tous les jours', jours: [true, true, true, true, true, true, true] },
]);

/** Where a bound starts when it is switched on. */
export const DEPART_BORNES = Object.freeze({ pasAvant: '07:00', pasApres: '22:00' });

export interface ChoixPlanning {
  valeur: string;
  texte: string;
}

/** The planning select's options: weekly, holidays, then each alternative period. */
export function choixPlanning(periodes: readonly Periode[]): ChoixPlanning[] {
  return [
    { valeur: 'hebdo', texte: 'Planning hebdomadaire' },
    { valeur: 'feries', texte: 'Jours fériés (planning dédié)' },
    ...periodes
      .filter((p) => p.comportement === 'alternatif')
      .map((p) => ({ valeur: `periode:${p.id}`, texte: `Période « ${p.nom} » (planning alternatif)` })),
  ];
}

/** The select's value for a rule (which may match no option, e.g. a deleted period). */
export function valeurPlanning(regle: Pick<Regle, 'planning' | 'periodeId'>): string {
  return regle.planning === 'periode' ? `periode:${regle.periodeId ?? ''}` : regle.planning || 'hebdo';
}

/** The planning fields a select value sets. */
export function planningDeValeur(valeur: string): { planning: TypePlanning; periodeId: string | null } {
  if (valeur.startsWith('periode:')) return { planning: 'periode', periodeId: valeur.slice('periode:'.length) };
  return { planning: valeur === 'feries' ? 'feries' : 'hebdo', periodeId: null };
}

/** The planning field is shown only when there is more than the weekly planning to choose. */
export function planningVisible(
  periodes: readonly Periode[],
  reglages: Pick<ReglagesPlanning, 'feries'>,
  regle: Pick<Regle, 'planning'>,
): boolean {
  return (
    periodes.some((p) => p.comportement === 'alternatif') || reglages.feries === 'dedie' || (regle.planning || 'hebdo') !== 'hebdo'
  );
}

/** The help under the planning select. */
export function aidePlanning(planning: TypePlanning, feries: ReglagesPlanning['feries']): string {
  if (planning === 'feries') {
    return (
      'S’applique les jours fériés, quel que soit le jour de la semaine' +
      (feries === 'dedie' ? '' : ' — à condition de choisir « le planning des jours fériés » dans le calendrier') +
      '.'
    );
  }
  if (planning === 'periode') return 'S’applique seulement pendant cette période, à la place du planning habituel.';
  return '';
}

/**
 * The next runs of a rule as the boards will compute them: at most `nombre`
 * occurrences over today and the 13 following days, today's only after the
 * current minute. An inactive rule is previewed as if it were active.
 */
export function apercuRegle(
  regle: Regle,
  maintenant: number,
  reglages: ReglagesCalendrier,
  periodes: readonly Periode[],
  nombre = 3,
): Occurrence[] {
  const now = new Date(maintenant);
  const minuteCourante = now.getHours() * 60 + now.getMinutes();
  const active = { ...regle, active: true };
  const liste: Occurrence[] = [];
  for (let n = 0; n < 14 && liste.length < nombre; n++) {
    const o = occurrenceRegle(active, ajouterJours(now, n), reglages, periodes);
    if (o && (n > 0 || o.minutes > minuteCourante)) liste.push(o);
  }
  return liste;
}

/** A time-of-day text the boards can read: HH:MM, 00:00 to 23:59. */
export function heureValide(heure: string | null | undefined): boolean {
  return typeof heure === 'string' && /^([01]\d|2[0-3]):[0-5]\d$/.test(heure);
}

/**
 * Whether the rule may be saved: at least one day (a holiday rule may have
 * none), and no emptied time field (the clock time for a fixed-time rule, each
 * bound that is switched on).
 */
export function regleEnregistrable(
  regle: Pick<Regle, 'planning' | 'jours' | 'declencheur' | 'heure' | 'pasAvant' | 'pasApres'>,
): boolean {
  if (regle.planning !== 'feries' && !regle.jours.some(Boolean)) return false;
  if (regle.declencheur === 'heure' && !heureValide(regle.heure)) return false;
  return [regle.pasAvant, regle.pasApres].every((b) => b === null || heureValide(b));
}
