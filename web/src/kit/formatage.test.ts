// French wording. The expected texts do not depend on the time zone: this file
// also runs under a second zone whose changes of hour fell at midnight.
import { afterEach, describe, expect, it, vi } from 'vitest';
import * as formatage from './formatage';
import {
  INITIALES_JOURS,
  LIBELLES_SOURCE,
  NOMS_JOURS,
  dateCourte,
  dateLongue,
  heureCourte,
  libelleJour,
  resumeJours,
  tempsRelatif,
  verbeInfinitif,
  verbePluriel,
  verbeSingulier,
} from './formatage';

const SECONDE = 1000;
const MINUTE = 60 * SECONDE;
const HEURE = 60 * MINUTE;
const JOUR = 24 * HEURE;
const REFERENCE = Date.UTC(2025, 5, 10, 9, 0, 0);

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('constant tables', () => {
  it('labels the seven sources', () => {
    expect(LIBELLES_SOURCE).toEqual({
      web: 'Site web',
      android: 'Android',
      bureau: 'Bureau',
      bouton: 'Bouton physique',
      automatisme: 'Automatisme',
      admin: 'Admin',
      carte: 'Carte',
    });
  });

  it('names the weekdays Monday first', () => {
    expect(INITIALES_JOURS).toEqual(['L', 'M', 'M', 'J', 'V', 'S', 'D']);
    expect(NOMS_JOURS).toEqual(['lundi', 'mardi', 'mercredi', 'jeudi', 'vendredi', 'samedi', 'dimanche']);
  });

  it('cannot be changed by a caller', () => {
    expect(Object.isFrozen(LIBELLES_SOURCE)).toBe(true);
    expect(Object.isFrozen(NOMS_JOURS)).toBe(true);
    expect(Object.isFrozen(INITIALES_JOURS)).toBe(true);
  });
});

describe('verb forms', () => {
  it.each([
    ['monter', 'monter', 'monte', 'montent'],
    ['descendre', 'descendre', 'descend', 'descendent'],
    ['stop', 'descendre', 'descend', 'descendent'],
    ['Monter', 'descendre', 'descend', 'descendent'],
    ['', 'descendre', 'descend', 'descendent'],
  ])('%j', (action, infinitif, singulier, pluriel) => {
    expect(verbeInfinitif(action)).toBe(infinitif);
    expect(verbeSingulier(action)).toBe(singulier);
    expect(verbePluriel(action)).toBe(pluriel);
  });
});

const CAS_RELATIFS: [string, number, string][] = [
  ['now', 0, 'à l’instant'],
  ['44 s ahead', 44 * SECONDE, 'à l’instant'],
  ['44 s ago', -44 * SECONDE, 'à l’instant'],
  ['44.5 s ago rounds toward the future', -44.5 * SECONDE, 'à l’instant'],
  ['44.5 s ahead rounds toward the future', 44.5 * SECONDE, 'dans 1 minute'],
  ['45 s ahead', 45 * SECONDE, 'dans 1 minute'],
  ['45 s ago', -45 * SECONDE, 'il y a 1 minute'],
  ['90 s ago', -90 * SECONDE, 'il y a 1 minute'],
  ['90 s ahead', 90 * SECONDE, 'dans 2 minutes'],
  ['59 min ago', -59 * MINUTE, 'il y a 59 minutes'],
  ['59 min 30 s ago', -(59 * MINUTE + 30 * SECONDE), 'il y a 59 minutes'],
  ['59 min 30 s ahead', 59 * MINUTE + 30 * SECONDE, 'dans 1 heure'],
  ['1 h ago', -HEURE, 'il y a 1 heure'],
  ['1 h 29 min 30 s ahead: hours from the rounded minutes', HEURE + 29 * MINUTE + 30 * SECONDE, 'dans 2 heures'],
  ['1 h 29 min 30 s ago', -(HEURE + 29 * MINUTE + 30 * SECONDE), 'il y a 1 heure'],
  ['5 h 29 min ahead', 5 * HEURE + 29 * MINUTE, 'dans 5 heures'],
  ['23 h 30 min ago', -(23 * HEURE + 30 * MINUTE), 'il y a 23 heures'],
  ['23 h 30 min ahead', 23 * HEURE + 30 * MINUTE, 'demain'],
  ['1 day ago', -JOUR, 'hier'],
  ['36 h ago', -36 * HEURE, 'hier'],
  ['35 h 29 min 30 s ahead: days from the rounded hours', 35 * HEURE + 29 * MINUTE + 30 * SECONDE, 'après-demain'],
  ['36 h ahead', 36 * HEURE, 'après-demain'],
  ['2 days ago', -2 * JOUR, 'avant-hier'],
  ['3 days ahead', 3 * JOUR, 'dans 3 jours'],
  ['400 days ago', -400 * JOUR, 'il y a 400 jours'],
];

describe('tempsRelatif', () => {
  it.each(CAS_RELATIFS)('%s', (_nom, ecart, texte) => {
    expect(tempsRelatif(REFERENCE + ecart, REFERENCE)).toBe(texte);
  });

  it('defaults the reference to now', () => {
    vi.useFakeTimers();
    vi.setSystemTime(REFERENCE);
    expect(tempsRelatif(REFERENCE - 10 * MINUTE)).toBe('il y a 10 minutes');
    expect(tempsRelatif(REFERENCE + 2 * HEURE)).toBe('dans 2 heures');
  });
});

describe('fr-FR times and dates', () => {
  it.each([
    [new Date(2025, 0, 5, 8, 5), '08:05', '5 janv.', 'dimanche 5 janvier'],
    [new Date(2026, 0, 5, 0, 0), '00:00', '5 janv.', 'lundi 5 janvier'],
    [new Date(2025, 7, 15, 23, 59, 59), '23:59', '15 août', 'vendredi 15 août'],
    [new Date(2025, 4, 1, 12, 30), '12:30', '1 mai', 'jeudi 1 mai'],
  ])('%s', (date, heure, courte, longue) => {
    for (const instant of [date, date.getTime()]) {
      expect(heureCourte(instant)).toBe(heure);
      expect(dateCourte(instant)).toBe(courte);
      expect(dateLongue(instant)).toBe(longue);
    }
  });
});

describe('libelleJour', () => {
  const d = (a: number, m: number, j: number, h = 0, mn = 0) => new Date(a, m - 1, j, h, mn);
  it.each([
    ['same day, morning and night', d(2025, 6, 10, 0, 5), d(2025, 6, 10, 23, 55), 'Aujourd’hui'],
    ['next day, ten minutes later', d(2025, 6, 11, 0, 5), d(2025, 6, 10, 23, 55), 'Demain'],
    ['previous day, ten minutes earlier', d(2025, 6, 9, 23, 55), d(2025, 6, 10, 0, 5), 'Hier'],
    ['next day 47 hours ahead', d(2025, 6, 11, 23, 0), d(2025, 6, 10, 0, 0), 'Demain'],
    ['the spring change: late evening to just after midnight', d(2025, 3, 30, 0, 10), d(2025, 3, 29, 23, 30), 'Demain'],
    ['the spring change: a 23-hour day', d(2025, 3, 31), d(2025, 3, 30), 'Demain'],
    ['the spring change: looking back', d(2025, 3, 29), d(2025, 3, 30, 23, 59), 'Hier'],
    ['the autumn change: a 25-hour day', d(2025, 10, 27), d(2025, 10, 26), 'Demain'],
    ['the autumn change: late evening of a 25-hour day', d(2025, 10, 27, 0, 30), d(2025, 10, 26, 23, 45), 'Demain'],
    ['the autumn change: same day', d(2025, 10, 26, 0, 30), d(2025, 10, 26, 23, 0), 'Aujourd’hui'],
    ['the autumn change: two days on', d(2025, 10, 27, 12), d(2025, 10, 25, 12), 'Lundi 27 octobre'],
    ['a change at midnight, forward', d(2018, 11, 4, 1, 0), d(2018, 11, 3, 23, 30), 'Demain'],
    ['a change at midnight, the short day', d(2018, 11, 5), d(2018, 11, 4), 'Demain'],
    ['a change at midnight, back', d(2019, 2, 17), d(2019, 2, 16, 23, 30), 'Demain'],
    ['a change at midnight, the long day', d(2019, 2, 16, 23, 30), d(2019, 2, 17, 12), 'Hier'],
    ['two days later, capitalised', d(2026, 1, 5, 9), d(2026, 1, 3, 9), 'Lundi 5 janvier'],
    ['two days earlier', d(2025, 12, 30, 9), d(2026, 1, 1, 9), 'Mardi 30 décembre'],
    ['a year later, no year shown', d(2026, 6, 10), d(2025, 6, 10), 'Mercredi 10 juin'],
  ])('%s', (_nom, date, reference, texte) => {
    expect(libelleJour(date, reference)).toBe(texte);
    expect(libelleJour(date.getTime(), reference.getTime())).toBe(texte);
  });

  it('defaults the reference to now', () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(2025, 5, 10, 22, 0));
    expect(libelleJour(new Date(2025, 5, 11, 1, 0))).toBe('Demain');
    expect(libelleJour(new Date(2025, 5, 10, 1, 0))).toBe('Aujourd’hui');
  });
});

describe('resumeJours', () => {
  const jours = (...indices: number[]) => [0, 1, 2, 3, 4, 5, 6].map((i) => indices.includes(i));
  it.each([
    [jours(0, 1, 2, 3, 4, 5, 6), 'Tous les jours'],
    [jours(), 'Aucun jour'],
    [jours(0, 1, 2, 3, 4), 'En semaine'],
    [jours(5, 6), 'Le week-end'],
    [jours(0, 1, 2, 3, 4, 5), 'lun. mar. mer. jeu. ven. sam.'],
    [jours(0, 1, 2, 3, 4, 6), 'lun. mar. mer. jeu. ven. dim.'],
    [jours(5), 'sam.'],
    [jours(6), 'dim.'],
    [jours(0, 2, 4), 'lun. mer. ven.'],
    [jours(0, 5, 6), 'lun. sam. dim.'],
    [jours(1, 2, 3, 4, 5, 6), 'mar. mer. jeu. ven. sam. dim.'],
  ])('%j gives %s', (choix, texte) => {
    expect(resumeJours(choix)).toBe(texte);
  });
});

describe('without French locale data', () => {
  it('words times and dates as the French locale does', async () => {
    vi.spyOn(Intl.DateTimeFormat, 'supportedLocalesOf').mockReturnValue([]);
    vi.spyOn(Intl.RelativeTimeFormat, 'supportedLocalesOf').mockReturnValue([]);
    vi.resetModules();
    const repli = await import('./formatage');
    expect(repli).not.toBe(formatage);

    for (const [, ecart, texte] of CAS_RELATIFS) {
      expect(repli.tempsRelatif(REFERENCE + ecart, REFERENCE)).toBe(texte);
    }
    for (let mois = 0; mois < 12; mois++) {
      const date = new Date(2025, mois, 1 + mois * 2, mois * 2, mois * 5);
      expect(repli.heureCourte(date)).toBe(formatage.heureCourte(date));
      expect(repli.dateCourte(date)).toBe(formatage.dateCourte(date));
      expect(repli.dateLongue(date)).toBe(formatage.dateLongue(date));
      expect(repli.libelleJour(date, new Date(2024, 0, 1))).toBe(formatage.libelleJour(date, new Date(2024, 0, 1)));
    }
    expect(repli.dateLongue(new Date(2026, 0, 5))).toBe('lundi 5 janvier');
  });
});
