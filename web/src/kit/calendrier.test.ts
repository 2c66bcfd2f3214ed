// Sunrise and sunset, and the rules tied to them, in the French time zone
// (the test script runs this file with TZ=Europe/Paris).
import { describe, expect, it } from 'vitest';
import * as Astronomy from 'astronomy-engine';
import { cleJour, leverCoucher, occurrenceRegle, type ReglagesCalendrier } from './calendrier';
import type { Occurrence, Regle } from './typesPlanning';

const LYON = { latitude: 45.764, longitude: 4.8357 };

describe('time zone of this suite', () => {
  it('is French time, with its two changes of hour in 2025', () => {
    expect(new Date(2025, 0, 15, 12).getTimezoneOffset()).toBe(-60);
    expect(new Date(2025, 6, 15, 12).getTimezoneOffset()).toBe(-120);
    expect(new Date(2025, 2, 30, 1).getTimezoneOffset()).toBe(-60);
    expect(new Date(2025, 2, 30, 4).getTimezoneOffset()).toBe(-120);
    expect(new Date(2025, 9, 26, 4).getTimezoneOffset()).toBe(-60);
  });
});

describe('leverCoucher: worked figures for Lyon', () => {
  it.each([
    [new Date(2025, 5, 21), 'officiel', 350.9, 1294.1],
    [new Date(2025, 5, 21), 'civil', 312.6, 1332.4],
    [new Date(2025, 11, 21), 'officiel', 498.8, 1018.9],
    // Any time of that day gives the same figures.
    [new Date(2025, 5, 21, 23, 59), 'officiel', 350.9, 1294.1],
    [new Date(2025, 5, 21, 0, 1).getTime(), 'officiel', 350.9, 1294.1],
    // Any other reference is the official one.
    [new Date(2025, 5, 21), 'autre', 350.9, 1294.1],
  ] as const)('%s, %s: %d and %d', (date, reference, lever, coucher) => {
    const soleil = leverCoucher(date, LYON.latitude, LYON.longitude, reference);
    expect(Math.abs(soleil.lever - lever)).toBeLessThanOrEqual(0.1);
    expect(Math.abs(soleil.coucher - coucher)).toBeLessThanOrEqual(0.1);
  });
});

/** Wall-clock minutes of `evenement` counted from the local midnight of `jour` (may be negative). */
function minutesHorloge(evenement: Date, jour: Date): number {
  const murale = evenement.getTime() - evenement.getTimezoneOffset() * 60_000;
  return (murale - Date.UTC(jour.getFullYear(), jour.getMonth(), jour.getDate())) / 60_000;
}

describe('leverCoucher against an independent ephemeris', () => {
  const VILLES = [
    ['Lyon', 45.764, 4.8357],
    ['Paris', 48.8566, 2.3522],
    ['Brest', 48.3904, -4.4861],
    ['Strasbourg', 48.5734, 7.7521],
    ['Marseille', 43.2965, 5.3698],
    ['Lille', 50.6292, 3.0573],
  ] as const;
  const JOURS = [
    ['summer solstice', new Date(2025, 5, 21)],
    ['winter solstice', new Date(2025, 11, 21)],
    ['spring change of hour', new Date(2025, 2, 30)],
    ['autumn change of hour', new Date(2025, 9, 26)],
    ['spring change of hour', new Date(2026, 2, 29)],
    ['autumn change of hour', new Date(2026, 9, 25)],
  ] as const;
  const cas = VILLES.flatMap(([ville, lat, lon]) =>
    JOURS.flatMap(([nom, jour]) =>
      (['officiel', 'civil'] as const).map((reference) => ({ ville, lat, lon, nom, jour, reference })),
    ),
  );

  it.each(cas)('$ville, $nom $jour, $reference', ({ lat, lon, jour, reference }) => {
    const observateur = new Astronomy.Observer(lat, lon, 0);
    const depuis = new Date(jour.getTime() - 6 * 3_600_000);
    const lever =
      reference === 'civil'
        ? Astronomy.SearchAltitude(Astronomy.Body.Sun, observateur, +1, depuis, 1, -6)
        : Astronomy.SearchRiseSet(Astronomy.Body.Sun, observateur, +1, depuis, 1);
    expect(lever).not.toBeNull();
    const coucher =
      reference === 'civil'
        ? Astronomy.SearchAltitude(Astronomy.Body.Sun, observateur, -1, lever!.date, 1, -6)
        : Astronomy.SearchRiseSet(Astronomy.Body.Sun, observateur, -1, lever!.date, 1);
    expect(coucher).not.toBeNull();
    expect(cleJour(lever!.date)).toBe(cleJour(jour));

    const soleil = leverCoucher(jour, lat, lon, reference);
    expect(Math.abs(soleil.lever - minutesHorloge(lever!.date, jour))).toBeLessThanOrEqual(1.5);
    expect(Math.abs(soleil.coucher - minutesHorloge(coucher!.date, jour))).toBeLessThanOrEqual(1.5);
  });
});

describe('leverCoucher near the pole', () => {
  const SVALBARD = { latitude: 78.2, longitude: 15.6 };
  const midiSolaire = (jour: Date) => {
    const observateur = new Astronomy.Observer(SVALBARD.latitude, SVALBARD.longitude, 0);
    return minutesHorloge(Astronomy.SearchHourAngle(Astronomy.Body.Sun, observateur, 0, jour).time.date, jour);
  };

  it('midnight sun: twelve hours either side of solar noon', () => {
    const jour = new Date(2025, 5, 21);
    const observateur = new Astronomy.Observer(SVALBARD.latitude, SVALBARD.longitude, 0);
    expect(Astronomy.SearchRiseSet(Astronomy.Body.Sun, observateur, -1, jour, 1)).toBeNull();
    for (const reference of ['officiel', 'civil'] as const) {
      const { lever, coucher } = leverCoucher(jour, SVALBARD.latitude, SVALBARD.longitude, reference);
      expect(coucher - lever).toBeCloseTo(1440, 9);
      expect(Math.abs((lever + coucher) / 2 - midiSolaire(jour))).toBeLessThanOrEqual(1.5);
      expect(coucher).toBeGreaterThan(1440);
    }
  });

  it('polar night: sunrise and sunset both at solar noon', () => {
    const jour = new Date(2025, 11, 21);
    const observateur = new Astronomy.Observer(SVALBARD.latitude, SVALBARD.longitude, 0);
    expect(Astronomy.SearchRiseSet(Astronomy.Body.Sun, observateur, +1, jour, 1)).toBeNull();
    const { lever, coucher } = leverCoucher(jour, SVALBARD.latitude, SVALBARD.longitude, 'officiel');
    expect(lever).toBe(coucher);
    expect(Math.abs(lever - midiSolaire(jour))).toBeLessThanOrEqual(1.5);
  });

  it('keeps an unwrapped sun time in the occurrence', () => {
    const reglages: ReglagesCalendrier = { ...REGLAGES, ...SVALBARD };
    const occurrence = occurrenceRegle(regle({ declencheur: 'coucher' }), new Date(2025, 5, 21), reglages, []);
    expect(occurrence!.minutes).toBeGreaterThan(1440);
    const { coucher } = leverCoucher(new Date(2025, 5, 21), SVALBARD.latitude, SVALBARD.longitude, 'officiel');
    expect(occurrence!.minutes).toBe(Math.round(coucher));
  });
});

const REGLAGES: ReglagesCalendrier = {
  suspenduJour: null,
  desactiveJusqua: null,
  alsaceMoselle: false,
  feries: 'dimanche',
  reference: 'officiel',
  ...LYON,
};

function regle(champs: Partial<Regle>): Regle {
  return {
    id: 'r',
    nom: 'Soir',
    cible: { type: 'piece', id: 'salon' },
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
    ...champs,
  };
}

describe('occurrenceRegle with sun times (Lyon)', () => {
  const ETE = new Date(2025, 5, 21); // sunrise 350.93, sunset 1294.11
  const HIVER = new Date(2025, 11, 21); // sunset 1018.86
  type Attendu = Pick<Occurrence, 'minutes' | 'borne' | 'detail'>;
  const cas: [string, Partial<Regle>, Date, Partial<ReglagesCalendrier>, Attendu][] = [
    ['sunset', {}, ETE, {}, { minutes: 1294, borne: null, detail: 'coucher' }],
    ['sunrise', { declencheur: 'lever' }, ETE, {}, { minutes: 351, borne: null, detail: 'lever' }],
    ['civil sunrise', { declencheur: 'lever' }, ETE, { reference: 'civil' }, { minutes: 313, borne: null, detail: 'lever' }],
    ['unknown trigger is sunset', { declencheur: 'autre' as Regle['declencheur'] }, ETE, {}, { minutes: 1294, borne: null, detail: 'coucher' }],
    ['sunset 15 minutes early', { decalageMin: -15 }, ETE, {}, { minutes: 1279, borne: null, detail: 'coucher − 15 min' }],
    ['sunrise 20 minutes late', { declencheur: 'lever', decalageMin: 20 }, ETE, {}, { minutes: 371, borne: null, detail: 'lever + 20 min' }],
    ['the fixed time of a sun rule is ignored', { heure: '07:00' }, HIVER, {}, { minutes: 1019, borne: null, detail: 'coucher' }],
    [
      'sunset 30 minutes early, not before 19:00',
      { decalageMin: -30, pasAvant: '19:00' },
      HIVER,
      {},
      { minutes: 1140, borne: 'avant', detail: 'coucher − 30 min, pas avant 19:00' },
    ],
    [
      'the offset counts before the bounds',
      { decalageMin: 30, pasApres: '22:00' },
      ETE,
      {},
      { minutes: 1320, borne: 'apres', detail: 'coucher + 30 min, pas après 22:00' },
    ],
    // The bounds compare the unrounded time: 1294.11 is later than 21:34 (1294).
    ['not after, on the unrounded time', { pasApres: '21:34' }, ETE, {}, { minutes: 1294, borne: 'apres', detail: 'coucher, pas après 21:34' }],
    ['not before, on the unrounded time', { declencheur: 'lever', pasAvant: '05:51' }, ETE, {}, { minutes: 351, borne: 'avant', detail: 'lever, pas avant 05:51' }],
    ['a bound that is not reached', { pasAvant: '21:00', pasApres: '22:00' }, ETE, {}, { minutes: 1294, borne: null, detail: 'coucher' }],
  ];

  it.each(cas)('%s', (_nom, champs, jour, reglages, attendu) => {
    const r = regle(champs);
    expect(occurrenceRegle(r, jour, { ...REGLAGES, ...reglages }, [])).toEqual({
      regle: r,
      date: jour.getTime(),
      aleatoire: 0,
      ...attendu,
    });
  });

  it('uses the clock of each day across the changes of hour', () => {
    // Sunset is about an hour later on the clock the day after the spring change,
    // and an hour earlier the day after the autumn one.
    const r = regle({});
    const minutes = (a: number, m: number, j: number) => occurrenceRegle(r, new Date(a, m, j), REGLAGES, [])!.minutes;
    expect(minutes(2025, 2, 30) - minutes(2025, 2, 29)).toBeGreaterThan(55);
    expect(minutes(2025, 2, 30) - minutes(2025, 2, 29)).toBeLessThan(65);
    expect(minutes(2025, 9, 25) - minutes(2025, 9, 26)).toBeGreaterThan(55);
    expect(minutes(2025, 9, 25) - minutes(2025, 9, 26)).toBeLessThan(65);
  });
});
