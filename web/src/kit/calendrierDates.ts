// Local calendar days and times of day. Every computation works on the local
// date parts (year, month, day) of the device's time zone, so that a day stays a
// calendar day across daylight-saving changes; a day is never taken as a fixed
// number of milliseconds.

/** A local date, as a Date or as milliseconds since the epoch. */
export type DateLocale = Date | number;

/** The Date of a local date given either way. */
export function enDate(date: DateLocale): Date {
  return typeof date === 'number' ? new Date(date) : date;
}

/** A number on two digits at least, zero first. */
export function deuxChiffres(n: number): string {
  return String(n).padStart(2, '0');
}

/** Day key YYYY-MM-DD of the local calendar day of `date`. */
export function cleJour(date: DateLocale): string {
  const d = enDate(date);
  return `${String(d.getFullYear()).padStart(4, '0')}-${deuxChiffres(d.getMonth() + 1)}-${deuxChiffres(d.getDate())}`;
}

/**
 * The local midnight `n` calendar days after the day of `date` (the time of day
 * is dropped). Where a daylight-saving change skips midnight, the result is the
 * first instant of that day.
 */
export function ajouterJours(date: DateLocale, n: number): Date {
  const d = enDate(date);
  return new Date(d.getFullYear(), d.getMonth(), d.getDate() + n);
}

/** Weekday index of the local day of `date`, Monday 0 to Sunday 6. */
export function jourSemaine(date: DateLocale): number {
  return (enDate(date).getDay() + 6) % 7;
}

/**
 * HH:MM text of a number of minutes after midnight: rounded (a half rounds up),
 * then wrapped into one day (−30 gives 23:30, 1440 gives 00:00).
 */
export function minutesVersHeure(minutes: number): string {
  const m = ((Math.round(minutes) % 1440) + 1440) % 1440;
  return `${deuxChiffres(Math.floor(m / 60))}:${deuxChiffres(m % 60)}`;
}

/** Minutes after midnight of an HH:MM text (a malformed text gives NaN). */
export function heureVersMinutes(heure: string): number {
  const [h, m] = heure.split(':');
  return Number(h) * 60 + Number(m);
}

/**
 * The local midnight of the calendar day a day key YYYY-MM-DD names, or null for
 * a text that names no day (empty, malformed, 30 February…).
 */
export function jourDeCle(cle: string): Date | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(cle);
  if (!m) return null;
  const [annee, mois, jour] = [Number(m[1]), Number(m[2]), Number(m[3])];
  const d = new Date(annee, mois - 1, jour);
  // Years below 100 are taken by the Date constructor as 19xx: set the year again.
  d.setFullYear(annee, mois - 1, jour);
  return cleJour(d) === cle ? d : null;
}
