// French wording of times, dates, days and shutter verbs, and the constant
// tables the screens show. The platform's fr / fr-FR locale data does the
// formatting; where a platform has none, the same French wording is built here.

import type { Action } from './typesPlanning';
import type { Source } from '../serveur/enregistrements';
import { deuxChiffres, enDate } from './calendrierDates';

/** Display label of the origin of an action or a journal entry. */
export const LIBELLES_SOURCE: Readonly<Record<Source, string>> = Object.freeze({
  web: 'Site web',
  android: 'Android',
  bureau: 'Bureau',
  bouton: 'Bouton physique',
  automatisme: 'Automatisme',
  admin: 'Admin',
  carte: 'Carte',
});

/** Weekday initials, Monday first. */
export const INITIALES_JOURS: readonly string[] = Object.freeze(['L', 'M', 'M', 'J', 'V', 'S', 'D']);

/** Weekday names, Monday first, lower case. */
export const NOMS_JOURS: readonly string[] = Object.freeze([
  'lundi',
  'mardi',
  'mercredi',
  'jeudi',
  'vendredi',
  'samedi',
  'dimanche',
]);

const NOMS_MOIS = [
  'janvier', 'février', 'mars', 'avril', 'mai', 'juin',
  'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre',
];
const MOIS_COURTS = [
  'janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin',
  'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.',
];

function localeConnue(type: { supportedLocalesOf(l: string): string[] } | undefined, locale: string): boolean {
  try {
    return type !== undefined && type.supportedLocalesOf(locale).length > 0;
  } catch {
    return false;
  }
}

const dateFrancaise = localeConnue(Intl.DateTimeFormat, 'fr-FR');
const relatifFrancais = localeConnue(Intl.RelativeTimeFormat, 'fr');

const FORMAT_HEURE = dateFrancaise ? new Intl.DateTimeFormat('fr-FR', { hour: '2-digit', minute: '2-digit' }) : null;
const FORMAT_DATE_COURTE = dateFrancaise ? new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'short' }) : null;
const FORMAT_DATE_LONGUE = dateFrancaise
  ? new Intl.DateTimeFormat('fr-FR', { weekday: 'long', day: 'numeric', month: 'long' })
  : null;
const FORMAT_RELATIF = relatifFrancais ? new Intl.RelativeTimeFormat('fr', { numeric: 'auto' }) : null;

type Unite = 'minute' | 'hour' | 'day';
const UNITES: Record<Unite, [string, string]> = {
  minute: ['minute', 'minutes'],
  hour: ['heure', 'heures'],
  day: ['jour', 'jours'],
};
const JOURS_NOMMES: Record<number, string> = { [-2]: 'avant-hier', [-1]: 'hier', 1: 'demain', 2: 'après-demain' };

function relatif(valeur: number, unite: Unite): string {
  if (FORMAT_RELATIF) return FORMAT_RELATIF.format(valeur, unite);
  const nomme = unite === 'day' ? JOURS_NOMMES[valeur] : undefined;
  if (nomme) return nomme;
  const n = Math.abs(valeur);
  const mot = UNITES[unite][n >= 2 ? 1 : 0];
  return valeur < 0 ? `il y a ${n} ${mot}` : `dans ${n} ${mot}`;
}

/**
 * French relative time of `instant` seen from `reference` (both in ms): "à
 * l’instant" within 45 s, then minutes, hours, days (yesterday, tomorrow… where
 * French has a word). Every rounding takes a half toward the future.
 */
export function tempsRelatif(instant: number, reference: number = Date.now()): string {
  const s = Math.round((instant - reference) / 1000);
  if (s > -45 && s < 45) return 'à l’instant';
  const m = Math.round(s / 60);
  if (Math.abs(m) < 60) return relatif(m, 'minute');
  const h = Math.round(m / 60);
  if (Math.abs(h) < 24) return relatif(h, 'hour');
  return relatif(Math.round(h / 24), 'day');
}

/** "monter" or "descendre"; anything but `monter` goes down. */
export function verbeInfinitif(action: Action | string): string {
  return action === 'monter' ? 'monter' : 'descendre';
}

/** "monte" or "descend"; anything but `monter` goes down. */
export function verbeSingulier(action: Action | string): string {
  return action === 'monter' ? 'monte' : 'descend';
}

/** "montent" or "descendent"; anything but `monter` goes down. */
export function verbePluriel(action: Action | string): string {
  return action === 'monter' ? 'montent' : 'descendent';
}

/** Local time of day as HH:MM (fr-FR). */
export function heureCourte(instant: number | Date): string {
  const d = enDate(instant);
  return FORMAT_HEURE ? FORMAT_HEURE.format(d) : `${deuxChiffres(d.getHours())}:${deuxChiffres(d.getMinutes())}`;
}

/** Day number and short month (fr-FR), e.g. 5 janv. */
export function dateCourte(instant: number | Date): string {
  const d = enDate(instant);
  return FORMAT_DATE_COURTE ? FORMAT_DATE_COURTE.format(d) : `${d.getDate()} ${MOIS_COURTS[d.getMonth()]}`;
}

/** Weekday, day number and month (fr-FR), without the year, e.g. lundi 5 janvier. */
export function dateLongue(instant: number | Date): string {
  const d = enDate(instant);
  if (FORMAT_DATE_LONGUE) return FORMAT_DATE_LONGUE.format(d);
  return `${NOMS_JOURS[(d.getDay() + 6) % 7]} ${d.getDate()} ${NOMS_MOIS[d.getMonth()]}`;
}

/**
 * "Aujourd’hui", "Demain", "Hier", or the long date with a capital first letter,
 * for the local calendar day of `date` seen from the day of `reference`.
 */
export function libelleJour(date: number | Date, reference: number | Date = Date.now()): string {
  const a = enDate(date);
  const b = enDate(reference);
  const minuitA = new Date(a.getFullYear(), a.getMonth(), a.getDate()).getTime();
  const minuitB = new Date(b.getFullYear(), b.getMonth(), b.getDate()).getTime();
  // Between two local midnights lie whole calendar days of 23, 24 or 25 hours:
  // rounding the quotient counts them exactly.
  const n = Math.round((minuitA - minuitB) / 86_400_000);
  if (n === 0) return 'Aujourd’hui';
  if (n === 1) return 'Demain';
  if (n === -1) return 'Hier';
  const texte = dateLongue(a);
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

/** Short French summary of a day set (seven booleans, Monday first). */
export function resumeJours(jours: readonly boolean[]): string {
  const choisi = (i: number) => jours[i] === true;
  const nombre = NOMS_JOURS.filter((_, i) => choisi(i)).length;
  if (nombre === 7) return 'Tous les jours';
  if (nombre === 0) return 'Aucun jour';
  const semaine = [0, 1, 2, 3, 4].every(choisi);
  const aucunEnSemaine = ![0, 1, 2, 3, 4].some(choisi);
  const weekEnd = choisi(5) && choisi(6);
  if (semaine && !choisi(5) && !choisi(6)) return 'En semaine';
  if (aucunEnSemaine && weekEnd) return 'Le week-end';
  return NOMS_JOURS.filter((_, i) => choisi(i))
    .map((nom) => `${nom.slice(0, 3)}.`)
    .join(' ');
}
