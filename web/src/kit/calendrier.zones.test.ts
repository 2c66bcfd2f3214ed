// Calendar cases whose expected results do not depend on the time zone: they
// run under Europe/Paris and again under a second zone whose daylight-saving
// changes (in 2018-2019) happened at local midnight.
import { describe, expect, it, vi, afterEach } from 'vitest';
import {
  ajouterJours,
  cleJour,
  datePaques,
  ferieDuJour,
  heureVersMinutes,
  jourDeCle,
  jourSemaine,
  joursFeries,
  minutesVersHeure,
  occurrenceRegle,
  prochainesOccurrences,
  regimeDuJour,
  type ReglagesCalendrier,
} from './calendrier';
import type { Occurrence, Periode, Regle } from './typesPlanning';

/** Local date from a day key and an optional HH:MM. */
function le(cle: string, heure = '00:00'): Date {
  const [a, m, j] = cle.split('-').map(Number);
  const [h, mn] = heure.split(':').map(Number);
  return new Date(a!, m! - 1, j!, h!, mn!);
}

describe('time zone of this run', () => {
  it('is the zone the test script asked for', () => {
    expect(process.env.TZ).toBeTruthy();
    expect(Intl.DateTimeFormat().resolvedOptions().timeZone).toBe(process.env.TZ);
  });
});

describe('day keys and day arithmetic', () => {
  it.each([
    [new Date(2025, 0, 1, 0, 0, 0), '2025-01-01'],
    [new Date(2025, 11, 31, 23, 59, 59, 999), '2025-12-31'],
    [new Date(2024, 1, 29, 12), '2024-02-29'],
    [new Date(999, 4, 7, 12), '0999-05-07'],
    [new Date(2025, 2, 30, 3, 0), '2025-03-30'],
    [new Date(2018, 10, 4, 0, 30), '2018-11-04'],
  ])('cleJour(%s) is %s', (date, cle) => {
    expect(cleJour(date)).toBe(cle);
    expect(cleJour(date.getTime())).toBe(cle);
  });

  it.each([
    ['2025-01-31', '23:59', 1, '2025-02-01'],
    ['2024-02-28', '10:00', 1, '2024-02-29'],
    ['2025-02-28', '10:00', 1, '2025-03-01'],
    ['2025-12-31', '23:00', 1, '2026-01-01'],
    ['2026-01-01', '00:00', -1, '2025-12-31'],
    ['2025-03-01', '12:00', -1, '2025-02-28'],
    ['2025-01-15', '08:00', 365, '2026-01-15'],
    ['2025-03-29', '23:30', 1, '2025-03-30'],
    ['2025-03-30', '12:00', 1, '2025-03-31'],
    ['2025-10-25', '12:00', 1, '2025-10-26'],
    ['2025-10-26', '23:30', 1, '2025-10-27'],
    ['2025-10-26', '12:00', 0, '2025-10-26'],
    ['2018-11-03', '23:30', 1, '2018-11-04'],
    ['2018-11-04', '12:00', 1, '2018-11-05'],
    ['2019-02-16', '23:30', 1, '2019-02-17'],
    ['2019-02-17', '23:30', -1, '2019-02-16'],
    ['2018-10-01', '00:00', 60, '2018-11-30'],
  ])('ajouterJours(%s %s, %i) lands on %s', (cle, heure, n, attendu) => {
    const resultat = ajouterJours(le(cle, heure), n);
    expect(cleJour(resultat)).toBe(attendu);
    // The time of day is dropped: the result is the first instant of that day.
    expect(resultat.getTime()).toBe(le(attendu).getTime());
    expect(resultat.getTime() <= le(attendu, '01:00').getTime()).toBe(true);
  });

  it('steps through every day of a year, each key exactly once', () => {
    const cles = new Set<string>();
    const debut = le('2025-01-01', '18:00');
    for (let k = 0; k < 365; k++) cles.add(cleJour(ajouterJours(debut, k)));
    expect(cles.size).toBe(365);
    expect(cleJour(ajouterJours(debut, 364))).toBe('2025-12-31');
    expect(cleJour(ajouterJours(debut, 365))).toBe('2026-01-01');
  });

  it.each([
    ['2025-07-14', 0],
    ['2025-07-15', 1],
    ['2025-07-16', 2],
    ['2026-01-01', 3],
    ['2025-04-18', 4],
    ['2025-03-29', 5],
    ['2025-03-30', 6],
    ['2018-11-04', 6],
  ])('%s is weekday %i (Monday 0)', (cle, jour) => {
    expect(jourSemaine(le(cle, '12:00'))).toBe(jour);
  });
});

describe('minutes and clock times', () => {
  it.each([
    [0, '00:00'],
    [450, '07:30'],
    [1439, '23:59'],
    [1440, '00:00'],
    [1500, '01:00'],
    [-30, '23:30'],
    [-1440, '00:00'],
    [-1441, '23:59'],
    [1499.46, '00:59'],
    [59.5, '01:00'],
    [59.49, '00:59'],
    [-0.5, '00:00'],
    [-0.51, '23:59'],
    [2 * 1440 + 65, '01:05'],
  ])('minutesVersHeure(%d) is %s', (minutes, heure) => {
    expect(minutesVersHeure(minutes)).toBe(heure);
  });

  it.each([
    ['00:00', 0],
    ['07:30', 450],
    ['23:59', 1439],
    ['7:05', 425],
    ['24:00', 1440],
  ])('heureVersMinutes(%s) is %i', (heure, minutes) => {
    expect(heureVersMinutes(heure)).toBe(minutes);
  });

  it.each(['', 'abc', '12h30', '12'])('heureVersMinutes(%j) is not a number', (heure) => {
    expect(Number.isNaN(heureVersMinutes(heure))).toBe(true);
  });

  it('turns every minute of the day into its text and back', () => {
    for (let m = 0; m < 1440; m++) expect(heureVersMinutes(minutesVersHeure(m))).toBe(m);
  });
});

describe('Easter and public holidays', () => {
  // Published Easter Sundays (Gregorian calendar).
  it.each([
    [1818, '1818-03-22'],
    [1943, '1943-04-25'],
    [1961, '1961-04-02'],
    [2000, '2000-04-23'],
    [2008, '2008-03-23'],
    [2011, '2011-04-24'],
    [2016, '2016-03-27'],
    [2018, '2018-04-01'],
    [2019, '2019-04-21'],
    [2022, '2022-04-17'],
    [2023, '2023-04-09'],
    [2024, '2024-03-31'],
    [2025, '2025-04-20'],
    [2026, '2026-04-05'],
    [2027, '2027-03-28'],
    [2038, '2038-04-25'],
    [2059, '2059-03-30'],
    [2285, '2285-03-22'],
  ])('Easter %i is %s, at local midnight', (annee, cle) => {
    const paques = datePaques(annee);
    expect(cleJour(paques)).toBe(cle);
    expect(paques.getTime()).toBe(le(cle).getTime());
    expect(jourSemaine(paques)).toBe(6);
  });

  const TOUS_2025 = [
    ['2025-01-01', "Jour de l'an"],
    ['2025-04-21', 'Lundi de Pâques'],
    ['2025-05-01', 'Fête du Travail'],
    ['2025-05-08', 'Victoire 1945'],
    ['2025-05-29', 'Ascension'],
    ['2025-06-09', 'Lundi de Pentecôte'],
    ['2025-07-14', 'Fête nationale'],
    ['2025-08-15', 'Assomption'],
    ['2025-11-01', 'Toussaint'],
    ['2025-11-11', 'Armistice 1918'],
    ['2025-12-25', 'Noël'],
  ];

  it.each([
    [2025, false, TOUS_2025],
    [2025, true, [...TOUS_2025, ['2025-04-18', 'Vendredi saint'], ['2025-12-26', 'Saint-Étienne']]],
    [
      2024,
      false,
      [
        ['2024-01-01', "Jour de l'an"],
        ['2024-04-01', 'Lundi de Pâques'],
        ['2024-05-01', 'Fête du Travail'],
        ['2024-05-08', 'Victoire 1945'],
        ['2024-05-09', 'Ascension'],
        ['2024-05-20', 'Lundi de Pentecôte'],
        ['2024-07-14', 'Fête nationale'],
        ['2024-08-15', 'Assomption'],
        ['2024-11-01', 'Toussaint'],
        ['2024-11-11', 'Armistice 1918'],
        ['2024-12-25', 'Noël'],
      ],
    ],
    [
      2026,
      true,
      [
        ['2026-01-01', "Jour de l'an"],
        ['2026-04-06', 'Lundi de Pâques'],
        ['2026-05-01', 'Fête du Travail'],
        ['2026-05-08', 'Victoire 1945'],
        ['2026-05-14', 'Ascension'],
        ['2026-05-25', 'Lundi de Pentecôte'],
        ['2026-07-14', 'Fête nationale'],
        ['2026-08-15', 'Assomption'],
        ['2026-11-01', 'Toussaint'],
        ['2026-11-11', 'Armistice 1918'],
        ['2026-12-25', 'Noël'],
        ['2026-04-03', 'Vendredi saint'],
        ['2026-12-26', 'Saint-Étienne'],
      ],
    ],
    // Ascension falls on 1 May: one day, named by the later entry.
    [
      2008,
      false,
      [
        ['2008-01-01', "Jour de l'an"],
        ['2008-03-24', 'Lundi de Pâques'],
        ['2008-05-01', 'Ascension'],
        ['2008-05-08', 'Victoire 1945'],
        ['2008-05-12', 'Lundi de Pentecôte'],
        ['2008-07-14', 'Fête nationale'],
        ['2008-08-15', 'Assomption'],
        ['2008-11-01', 'Toussaint'],
        ['2008-11-11', 'Armistice 1918'],
        ['2008-12-25', 'Noël'],
      ],
    ],
    // Ascension falls on 8 May.
    [
      2059,
      false,
      [
        ['2059-01-01', "Jour de l'an"],
        ['2059-03-31', 'Lundi de Pâques'],
        ['2059-05-01', 'Fête du Travail'],
        ['2059-05-08', 'Ascension'],
        ['2059-05-19', 'Lundi de Pentecôte'],
        ['2059-07-14', 'Fête nationale'],
        ['2059-08-15', 'Assomption'],
        ['2059-11-01', 'Toussaint'],
        ['2059-11-11', 'Armistice 1918'],
        ['2059-12-25', 'Noël'],
      ],
    ],
  ] as const)('holidays of %i (Alsace-Moselle %s), in order', (annee, alsace, attendus) => {
    expect([...joursFeries(annee, alsace)]).toEqual(attendus);
  });

  it('builds a fresh map on each call', () => {
    const a = joursFeries(2025, false);
    a.set('2025-07-15', 'modifié');
    a.delete('2025-07-14');
    expect(joursFeries(2025, false).has('2025-07-15')).toBe(false);
    expect(joursFeries(2025, false).get('2025-07-14')).toBe('Fête nationale');
  });

  it.each([
    ['2025-07-14', '00:00', false, 'Fête nationale'],
    ['2025-07-14', '23:59', false, 'Fête nationale'],
    ['2025-07-15', '00:00', false, null],
    ['2025-12-26', '08:00', false, null],
    ['2025-12-26', '08:00', true, 'Saint-Étienne'],
    ['2025-04-18', '08:00', true, 'Vendredi saint'],
    ['2008-05-01', '12:00', false, 'Ascension'],
    ['2027-01-01', '00:00', false, "Jour de l'an"],
  ])('ferieDuJour(%s %s, Alsace-Moselle %s) is %j', (cle, heure, alsace, nom) => {
    expect(ferieDuJour(le(cle, heure), alsace)).toBe(nom);
  });
});

const REGLAGES: ReglagesCalendrier = {
  suspenduJour: null,
  desactiveJusqua: null,
  alsaceMoselle: false,
  feries: 'dimanche',
  latitude: 45.764,
  longitude: 4.8357,
  reference: 'officiel',
};

function periode(id: string, debut: string, fin: string, comportement: Periode['comportement'], aleatoireMin = 0): Periode {
  return { id, nom: `Période ${id}`, debut, fin, comportement, aleatoireMin };
}

const ETE = periode('ete', '2025-07-10', '2025-07-20', 'vacances', 30);
const TRAVAUX = periode('travaux', '2025-07-14', '2025-07-16', 'alternatif');
const ABSENCE = periode('absence', '2025-07-15', '2025-07-15', 'desactive');

describe('regimeDuJour', () => {
  type Cas = [
    string,
    Date,
    Partial<ReglagesCalendrier>,
    Periode[],
    { type: string; libelle: string; periode?: Periode; nom?: string },
  ];
  const cas: Cas[] = [
    [
      'a suspended day wins over everything',
      le('2025-07-14'),
      { suspenduJour: '2025-07-14', desactiveJusqua: le('2025-07-20').getTime() },
      [ETE],
      { type: 'suspendu', libelle: 'suspendu aujourd’hui' },
    ],
    [
      'automations off until a later instant win over a period and a holiday',
      le('2025-07-14'),
      { desactiveJusqua: le('2025-07-14', '00:00').getTime() + 1 },
      [ETE],
      { type: 'suspendu', libelle: 'automatismes désactivés' },
    ],
    [
      'the off-until instant itself is no longer off',
      le('2025-07-14', '14:00'),
      { desactiveJusqua: le('2025-07-14', '14:00').getTime() },
      [],
      { type: 'ferie', libelle: 'jour férié (Fête nationale)', nom: 'Fête nationale' },
    ],
    [
      'an off-until of 0 counts as unset',
      le('2025-07-15', '10:00'),
      { desactiveJusqua: 0 },
      [],
      { type: 'hebdo', libelle: 'planning hebdomadaire' },
    ],
    [
      'another suspended day is ignored',
      le('2025-07-15'),
      { suspenduJour: '2025-07-16' },
      [],
      { type: 'hebdo', libelle: 'planning hebdomadaire' },
    ],
    [
      'overlapping periods: the first of the list',
      le('2025-07-15'),
      {},
      [TRAVAUX, ETE, ABSENCE],
      { type: 'periode', libelle: 'Période travaux', periode: TRAVAUX },
    ],
    [
      'overlapping periods, other order',
      le('2025-07-15'),
      {},
      [ABSENCE, ETE, TRAVAUX],
      { type: 'periode', libelle: 'Période absence', periode: ABSENCE },
    ],
    [
      'a holiday inside a period is the period',
      le('2025-07-14'),
      { feries: 'dedie' },
      [ETE],
      { type: 'periode', libelle: 'Période ete', periode: ETE },
    ],
    [
      'first day of a period is included',
      le('2025-07-10'),
      {},
      [ETE],
      { type: 'periode', libelle: 'Période ete', periode: ETE },
    ],
    [
      'last day of a period is included, to its last minute',
      le('2025-07-20', '23:59'),
      {},
      [ETE],
      { type: 'periode', libelle: 'Période ete', periode: ETE },
    ],
    ['the day after a period', le('2025-07-21'), {}, [ETE], { type: 'hebdo', libelle: 'planning hebdomadaire' }],
    ['the day before a period', le('2025-07-09', '23:59'), {}, [ETE], { type: 'hebdo', libelle: 'planning hebdomadaire' }],
    [
      'holiday run as Sunday',
      le('2025-07-14'),
      { feries: 'dimanche' },
      [],
      { type: 'ferie', libelle: 'jour férié (Fête nationale)', nom: 'Fête nationale' },
    ],
    [
      'holiday with dedicated rules',
      le('2025-12-25'),
      { feries: 'dedie' },
      [],
      { type: 'ferie', libelle: 'jour férié (Noël)', nom: 'Noël' },
    ],
    [
      'holiday without automations',
      le('2025-11-11'),
      { feries: 'desactive' },
      [],
      { type: 'ferie', libelle: 'jour férié (Armistice 1918)', nom: 'Armistice 1918' },
    ],
    [
      'holidays as ordinary days',
      le('2025-07-14'),
      { feries: 'normal' },
      [],
      { type: 'hebdo', libelle: 'planning hebdomadaire' },
    ],
    [
      'Alsace-Moselle day with the flag',
      le('2025-12-26'),
      { alsaceMoselle: true },
      [],
      { type: 'ferie', libelle: 'jour férié (Saint-Étienne)', nom: 'Saint-Étienne' },
    ],
    [
      'Alsace-Moselle day without the flag',
      le('2025-12-26'),
      { alsaceMoselle: false },
      [],
      { type: 'hebdo', libelle: 'planning hebdomadaire' },
    ],
  ];

  it.each(cas)('%s', (_nom, date, reglages, periodes, attendu) => {
    expect(regimeDuJour(date, { ...REGLAGES, ...reglages }, periodes)).toEqual(attendu);
  });

  it('compares the off-until instant with the time passed in', () => {
    const reglages = { ...REGLAGES, desactiveJusqua: le('2025-07-15', '14:00').getTime() };
    expect(regimeDuJour(le('2025-07-15', '13:59'), reglages, []).type).toBe('suspendu');
    expect(regimeDuJour(le('2025-07-15', '14:01'), reglages, []).type).toBe('hebdo');
    expect(regimeDuJour(le('2025-07-15', '14:01').getTime(), reglages, []).type).toBe('hebdo');
  });
});

const TOUS_LES_JOURS = [true, true, true, true, true, true, true];
const AUCUN_JOUR = [false, false, false, false, false, false, false];
const SEUL = (i: number) => AUCUN_JOUR.map((_, j) => j === i);

function regle(id: string, champs: Partial<Regle> = {}): Regle {
  return {
    id,
    nom: '',
    cible: { type: 'tous' },
    action: 'descendre',
    jours: TOUS_LES_JOURS,
    declencheur: 'heure',
    heure: '07:30',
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

describe('occurrenceRegle with fixed times', () => {
  type Attendu = Pick<Occurrence, 'minutes' | 'aleatoire' | 'borne' | 'detail'> | null;
  type Cas = [string, Partial<Regle>, string, Partial<ReglagesCalendrier>, Periode[], Attendu];
  const simple = (minutes: number, detail = 'heure fixe', aleatoire = 0): Attendu => ({
    minutes,
    aleatoire,
    borne: null,
    detail,
  });
  // 2025-07-14: Monday, Fête nationale; 2025-07-15: Tuesday; 2025-07-20: Sunday.
  const cas: Cas[] = [
    ['weekly rule on a weekly day', {}, '2025-07-15', {}, [], simple(450)],
    ['inactive rule', { active: false }, '2025-07-15', {}, [], null],
    ['a fixed time ignores its offset', { decalageMin: 15 }, '2025-07-15', {}, [], simple(450)],
    ['weekday not enabled', { jours: SEUL(0) }, '2025-07-15', {}, [], null],
    ['weekday enabled', { jours: SEUL(1) }, '2025-07-15', {}, [], simple(450)],
    ['missing planning counts as weekly', { planning: undefined as unknown as Regle['planning'] }, '2025-07-15', {}, [], simple(450)],
    ['suspended day', {}, '2025-07-15', { suspenduJour: '2025-07-15' }, [], null],
    ['disabled period', {}, '2025-07-15', {}, [ABSENCE], null],
    ['holiday period: weekly rules with the period spread', { aleatoireMin: 5 }, '2025-07-15', {}, [ETE], simple(450, 'heure fixe', 30)],
    ['holiday period: a larger rule spread stays', { aleatoireMin: 45 }, '2025-07-15', {}, [ETE], simple(450, 'heure fixe', 45)],
    ['holiday period: period rules do not run', { planning: 'periode', periodeId: 'ete' }, '2025-07-15', {}, [ETE], null],
    ['no spread raise outside a holiday period', { aleatoireMin: 5 }, '2025-07-21', {}, [ETE], simple(450, 'heure fixe', 5)],
    ['alternative period: weekly rules stop', {}, '2025-07-15', {}, [TRAVAUX], null],
    ['alternative period: its own rules run', { planning: 'periode', periodeId: 'travaux', aleatoireMin: 5 }, '2025-07-15', {}, [TRAVAUX], simple(450, 'heure fixe', 5)],
    ['alternative period: rules of another period stop', { planning: 'periode', periodeId: 'ete' }, '2025-07-15', {}, [TRAVAUX], null],
    ['alternative period: its rules still need the weekday', { planning: 'periode', periodeId: 'travaux', jours: SEUL(0) }, '2025-07-15', {}, [TRAVAUX], null],
    ['period rules do not run on weekly days', { planning: 'periode', periodeId: 'travaux' }, '2025-07-21', {}, [TRAVAUX], null],
    ['holiday rules do not run on weekly days', { planning: 'feries' }, '2025-07-15', {}, [], null],
    ['holiday as Sunday: a Sunday-only rule runs', { jours: SEUL(6) }, '2025-07-14', { feries: 'dimanche' }, [], simple(450)],
    ['holiday as Sunday: a rule of its real weekday does not', { jours: SEUL(0) }, '2025-07-14', { feries: 'dimanche' }, [], null],
    ['holiday as Sunday: holiday rules do not run', { planning: 'feries' }, '2025-07-14', { feries: 'dimanche' }, [], null],
    ['dedicated holiday: holiday rules run whatever their days', { planning: 'feries', jours: AUCUN_JOUR }, '2025-07-14', { feries: 'dedie' }, [], simple(450)],
    ['dedicated holiday: weekly rules do not run', {}, '2025-07-14', { feries: 'dedie' }, [], null],
    ['holidays off: weekly rules', {}, '2025-07-14', { feries: 'desactive' }, [], null],
    ['holidays off: holiday rules', { planning: 'feries' }, '2025-07-14', { feries: 'desactive' }, [], null],
    ['holidays as ordinary days: the real weekday', { jours: SEUL(0) }, '2025-07-14', { feries: 'normal' }, [], simple(450)],
    ['holidays as ordinary days: not as Sunday', { jours: SEUL(6) }, '2025-07-14', { feries: 'normal' }, [], null],
    ['holidays as ordinary days: holiday rules do not run', { planning: 'feries' }, '2025-07-14', { feries: 'normal' }, [], null],
    ['Alsace-Moselle day as Sunday', { jours: SEUL(6) }, '2025-12-26', { alsaceMoselle: true }, [], simple(450)],
    ['a holiday inside an alternative period follows the period', { jours: SEUL(6) }, '2025-07-14', { feries: 'dimanche' }, [TRAVAUX], null],
    ['not before: moved later', { heure: '06:00', pasAvant: '06:30' }, '2025-07-15', {}, [], { minutes: 390, aleatoire: 0, borne: 'avant', detail: 'heure fixe, pas avant 06:30' }],
    ['not before: equal time is not moved', { heure: '06:30', pasAvant: '06:30' }, '2025-07-15', {}, [], simple(390)],
    ['not after: moved earlier', { heure: '22:30', pasApres: '22:00' }, '2025-07-15', {}, [], { minutes: 1320, aleatoire: 0, borne: 'apres', detail: 'heure fixe, pas après 22:00' }],
    ['not after: equal time is not moved', { heure: '22:00', pasApres: '22:00' }, '2025-07-15', {}, [], simple(1320)],
    ['both bounds, time between them', { heure: '07:30', pasAvant: '07:00', pasApres: '08:00' }, '2025-07-15', {}, [], simple(450)],
    ['inverted bounds: both apply, the later one sets the time', { heure: '06:00', pasAvant: '08:00', pasApres: '07:00' }, '2025-07-15', {}, [], { minutes: 420, aleatoire: 0, borne: 'apres', detail: 'heure fixe, pas avant 08:00, pas après 07:00' }],
    ['inverted bounds: only the upper one', { heure: '09:00', pasAvant: '08:00', pasApres: '07:00' }, '2025-07-15', {}, [], { minutes: 420, aleatoire: 0, borne: 'apres', detail: 'heure fixe, pas après 07:00' }],
  ];

  it.each(cas)('%s', (_nom, champs, cle, reglages, periodes, attendu) => {
    const r = regle('r1', champs);
    const jour = le(cle);
    const occurrence = occurrenceRegle(r, jour, { ...REGLAGES, ...reglages }, periodes);
    if (attendu === null) {
      expect(occurrence).toBeNull();
    } else {
      expect(occurrence).toEqual({ regle: r, date: jour.getTime(), ...attendu });
      expect(occurrence!.regle).toBe(r);
    }
  });
});

describe('automations off until an instant', () => {
  const matin = regle('matin', { heure: '07:30' });
  const midi = regle('midi', { heure: '14:00' });
  const soir = regle('soir', { heure: '20:00' });

  it.each([
    ['until 14:00 today', '2025-07-15', '14:00', '2025-07-15', ['midi', 'soir']],
    ['until 08:00 tomorrow, today', '2025-07-16', '08:00', '2025-07-15', []],
    ['until 08:00 tomorrow, tomorrow', '2025-07-16', '08:00', '2025-07-16', ['midi', 'soir']],
    ['until 08:00 tomorrow, the day after', '2025-07-16', '08:00', '2025-07-17', ['matin', 'midi', 'soir']],
    ['until an instant already past', '2025-07-14', '23:00', '2025-07-15', ['matin', 'midi', 'soir']],
  ])('%s', (_nom, cleLimite, heureLimite, cleJourTeste, attendus) => {
    const reglages = { ...REGLAGES, desactiveJusqua: le(cleLimite, heureLimite).getTime() };
    const restent = [matin, midi, soir].filter((r) => occurrenceRegle(r, le(cleJourTeste), reglages, []) !== null);
    expect(restent.map((r) => r.id)).toEqual(attendus);
  });

  it('keeps the evening in the upcoming list while the morning is off', () => {
    const reglages = { ...REGLAGES, desactiveJusqua: le('2025-07-15', '14:00').getTime() };
    const liste = prochainesOccurrences([matin, soir], reglages, [], le('2025-07-15', '10:00'), 2);
    expect(liste.map((o) => [cleJour(o.date), o.regle.id])).toEqual([
      ['2025-07-15', 'soir'],
      ['2025-07-16', 'matin'],
      ['2025-07-16', 'soir'],
    ]);
  });
});

describe('prochainesOccurrences', () => {
  const a = regle('a', { heure: '07:30' });
  const b = regle('b', { heure: '20:00' });
  const c = regle('c', { heure: '06:00' });
  const resume = (liste: Occurrence[]) => liste.map((o) => `${cleJour(o.date)} ${o.minutes} ${o.regle.id}`);

  it('drops today up to the current minute, keeps later days, sorts by day then time', () => {
    const liste = prochainesOccurrences([a, b, c], REGLAGES, [], le('2025-07-15', '07:30'));
    expect(resume(liste)).toEqual([
      '2025-07-15 1200 b',
      '2025-07-16 360 c',
      '2025-07-16 450 a',
      '2025-07-16 1200 b',
      '2025-07-17 360 c',
      '2025-07-17 450 a',
      '2025-07-17 1200 b',
    ]);
  });

  it('keeps an occurrence one minute after now, seconds ignored', () => {
    const maintenant = new Date(2025, 6, 15, 7, 29, 59);
    expect(resume(prochainesOccurrences([a], REGLAGES, [], maintenant, 1))).toEqual(['2025-07-15 450 a']);
    expect(resume(prochainesOccurrences([a], REGLAGES, [], maintenant.getTime() + 1000, 1))).toEqual([]);
  });

  it('keeps the rules’ list order for equal times', () => {
    const x = regle('x', { heure: '08:00' });
    const y = regle('y', { heure: '08:00' });
    const maintenant = le('2025-07-15', '09:00');
    expect(resume(prochainesOccurrences([x, y], REGLAGES, [], maintenant, 2))).toEqual(['2025-07-16 480 x', '2025-07-16 480 y']);
    expect(resume(prochainesOccurrences([y, x], REGLAGES, [], maintenant, 2))).toEqual(['2025-07-16 480 y', '2025-07-16 480 x']);
  });

  it.each([
    ['2025-10-25', '2025-10-26', '2025-10-27'],
    ['2025-03-29', '2025-03-30', '2025-03-31'],
    ['2018-11-03', '2018-11-04', '2018-11-05'],
    ['2019-02-16', '2019-02-17', '2019-02-18'],
    ['2025-12-31', '2026-01-01', '2026-01-02'],
  ])('walks calendar days from %s across changes of hour, month and year', (j0, j1, j2) => {
    const liste = prochainesOccurrences([c], REGLAGES, [], le(j0, '23:50'), 4);
    expect(liste.map((o) => cleJour(o.date))).toEqual([j1, j2, cleJour(ajouterJours(le(j2), 1))]);
    expect(liste.map((o) => o.date)).toEqual([le(j1).getTime(), le(j2).getTime(), ajouterJours(le(j2), 1).getTime()]);
  });

  it('follows the regime of each day', () => {
    const feries = regle('f', { planning: 'feries', heure: '09:00' });
    const reglages = { ...REGLAGES, feries: 'dedie' as const };
    const liste = prochainesOccurrences([a, feries], reglages, [], le('2025-07-13', '08:00'), 3);
    expect(resume(liste)).toEqual(['2025-07-14 540 f', '2025-07-15 450 a']);
  });

  describe('with the clock', () => {
    afterEach(() => {
      vi.useRealTimers();
    });
    it('defaults to now and three days', () => {
      vi.useFakeTimers();
      vi.setSystemTime(le('2025-07-15', '12:00'));
      expect(resume(prochainesOccurrences([a], REGLAGES, []))).toEqual(['2025-07-16 450 a', '2025-07-17 450 a']);
    });
  });
});

describe('jourDeCle', () => {
  it.each(['2025-01-01', '2024-02-29', '2018-11-04', '2019-02-17', '0999-05-07', '2026-10-25'])('gives back the local midnight of %s', (cle) => {
    const d = jourDeCle(cle);
    expect(d && cleJour(d)).toBe(cle);
    expect(d && cleJour(new Date(d.getTime() - 1))).not.toBe(cle);
  });

  it.each(['', '2025-02-29', '2025-13-01', '2025-00-10', '2025-1-01', '01/01/2025', '2025-01-01T00:00'])('names no day for %j', (cle) => {
    expect(jourDeCle(cle)).toBeNull();
  });
});
