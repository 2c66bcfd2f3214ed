// The journal screen's periods and filters, and the grouping of its entries by day.
import type { Source } from '../../serveur/enregistrements';
import type { EvenementJournal } from '../../serveur/journal';
import { cleJour } from '../../kit/calendrier';
import { LIBELLES_SOURCE } from '../../kit/formatage';

export type IdPeriode = 'jour' | 'semaine' | 'mois' | 'tout';

export interface Periode {
  id: IdPeriode;
  libelle: string;
  /** Length in milliseconds, null for no limit. */
  duree: number | null;
}

export const PERIODES_JOURNAL: readonly Readonly<Periode>[] = Object.freeze([
  { id: 'jour', libelle: '24 h', duree: 86_400_000 },
  { id: 'semaine', libelle: '7 jours', duree: 604_800_000 },
  { id: 'mois', libelle: '30 jours', duree: 2_592_000_000 },
  { id: 'tout', libelle: 'Tout', duree: null },
] satisfies Periode[]);

/** The sources offered as filters, in their order on screen. */
export const SOURCES_JOURNAL: readonly Source[] = Object.freeze([
  'android',
  'web',
  'bureau',
  'bouton',
  'automatisme',
  'carte',
  'admin',
] as Source[]);

/**
 * Value of the person filter. A member is chosen by name (compared with the
 * entries' author); the two origins match the entries' source, so that a
 * timer's commands count as automations and a board button's as the button.
 */
export const PREFIXE_MEMBRE = 'm:';
export const ORIGINES_JOURNAL: readonly { valeur: string; libelle: string; source: Source }[] = Object.freeze([
  { valeur: 'o:automatisme', libelle: LIBELLES_SOURCE.automatisme, source: 'automatisme' as Source },
  { valeur: 'o:bouton', libelle: LIBELLES_SOURCE.bouton, source: 'bouton' as Source },
]);

export function valeurMembre(nom: string): string {
  return PREFIXE_MEMBRE + nom;
}

export interface Filtres {
  periode: IdPeriode;
  volet: string;
  personne: string;
  sources: readonly string[];
}

function correspondPersonne(e: EvenementJournal, personne: string): boolean {
  const origine = ORIGINES_JOURNAL.find((o) => o.valeur === personne);
  if (origine) return e.source === origine.source;
  if (personne.startsWith(PREFIXE_MEMBRE)) return e.qui === personne.slice(PREFIXE_MEMBRE.length);
  return false;
}

/** The entries the filters keep, newest first. */
export function filtrerJournal(
  journal: readonly EvenementJournal[],
  f: Filtres,
  maintenant: number,
): EvenementJournal[] {
  const duree = PERIODES_JOURNAL.find((p) => p.id === f.periode)?.duree ?? null;
  const limite = duree === null ? -Infinity : maintenant - duree;
  return journal
    .filter((e) => e.le >= limite)
    .filter((e) => f.volet === '' || (Array.isArray(e.volets) && e.volets.includes(f.volet)))
    .filter((e) => f.personne === '' || correspondPersonne(e, f.personne))
    .filter((e) => f.sources.length === 0 || f.sources.includes(e.source))
    .sort((a, b) => b.le - a.le);
}

/** How many filters are active (the period is not one). */
export function nombreFiltres(f: Pick<Filtres, 'volet' | 'personne' | 'sources'>): number {
  return (f.volet !== '' ? 1 : 0) + (f.personne !== '' ? 1 : 0) + f.sources.length;
}

export interface JourJournal {
  /** The day key, YYYY-MM-DD. */
  cle: string;
  /** Time of the day's first (newest) entry. */
  le: number;
  entrees: EvenementJournal[];
}

/** Sorted entries grouped by local calendar day, in their order. */
export function grouperParJour(entrees: readonly EvenementJournal[]): JourJournal[] {
  const jours: JourJournal[] = [];
  const index = new Map<string, JourJournal>();
  for (const e of entrees) {
    const cle = cleJour(e.le);
    let jour = index.get(cle);
    if (!jour) {
      jour = { cle, le: e.le, entrees: [] };
      index.set(cle, jour);
      jours.push(jour);
    }
    jour.entrees.push(e);
  }
  return jours;
}

/** "0 événement", "1 événement", "2 événements". */
export function texteCompte(n: number): string {
  return `${n} événement${n > 1 ? 's' : ''}`;
}

/** The chosen sources after pressing one: added at the end, or removed. */
export function basculerSource(sources: readonly string[], source: string): string[] {
  return sources.includes(source) ? sources.filter((s) => s !== source) : [...sources, source];
}
