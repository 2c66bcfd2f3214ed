// Easter and the French public holidays, with the two extra days of
// Alsace-Moselle.

import { cleJour, type DateLocale } from './calendrierDates';

/** Easter Sunday of `annee` (Gregorian calendar), at local midnight. */
export function datePaques(annee: number): Date {
  // Anonymous Gregorian algorithm (Meeus/Jones/Butcher).
  const a = annee % 19;
  const b = Math.floor(annee / 100);
  const c = annee % 100;
  const d = Math.floor(b / 4);
  const e = b % 4;
  const f = Math.floor((b + 8) / 25);
  const g = Math.floor((b - f + 1) / 3);
  const h = (19 * a + b - d - g + 15) % 30;
  const i = Math.floor(c / 4);
  const k = c % 4;
  const l = (32 + 2 * e + 2 * i - h - k) % 7;
  const m = Math.floor((a + 11 * h + 22 * l) / 451);
  const mois = Math.floor((h + l - 7 * m + 114) / 31);
  const jour = ((h + l - 7 * m + 114) % 31) + 1;
  return new Date(annee, mois - 1, jour);
}

/**
 * The public holidays of `annee`, day key → name, in a fixed order. When two
 * holidays fall on one day, the later one of the list names it.
 */
export function joursFeries(annee: number, alsaceMoselle: boolean): Map<string, string> {
  const paques = datePaques(annee);
  const apresPaques = (n: number) => cleJour(new Date(annee, paques.getMonth(), paques.getDate() + n));
  const fixe = (mois: number, jour: number) => cleJour(new Date(annee, mois - 1, jour));

  const feries = new Map<string, string>();
  feries.set(fixe(1, 1), "Jour de l'an");
  feries.set(apresPaques(1), 'Lundi de Pâques');
  feries.set(fixe(5, 1), 'Fête du Travail');
  feries.set(fixe(5, 8), 'Victoire 1945');
  feries.set(apresPaques(39), 'Ascension');
  feries.set(apresPaques(50), 'Lundi de Pentecôte');
  feries.set(fixe(7, 14), 'Fête nationale');
  feries.set(fixe(8, 15), 'Assomption');
  feries.set(fixe(11, 1), 'Toussaint');
  feries.set(fixe(11, 11), 'Armistice 1918');
  feries.set(fixe(12, 25), 'Noël');
  if (alsaceMoselle) {
    feries.set(apresPaques(-2), 'Vendredi saint');
    feries.set(fixe(12, 26), 'Saint-Étienne');
  }
  return feries;
}

/** Name of the public holiday on the local day of `date`, or null. */
export function ferieDuJour(date: DateLocale, alsaceMoselle: boolean): string | null {
  const d = typeof date === 'number' ? new Date(date) : date;
  return joursFeries(d.getFullYear(), alsaceMoselle).get(cleJour(d)) ?? null;
}
