import { describe, expect, it } from 'vitest';
import { ajouterJours, leverCoucher, occurrenceRegle } from '../../kit/calendrier';
import type { Periode, Regle } from '../../kit/typesPlanning';
import {
  aidePlanning,
  apercuRegle,
  choixPlanning,
  nouvelleRegle,
  planningDeValeur,
  planningVisible,
  regleEnregistrable,
  texteAleatoire,
  texteDecalageCurseur,
  valeurPlanning,
} from './regle';
import { REGLAGES_LYON } from './reglagesEssai';

const REGLAGES = REGLAGES_LYON;

const periode = (id: string, comportement: Periode['comportement'], debut = '2026-08-01', fin = '2026-08-15'): Periode => ({
  id,
  nom: `Période ${id}`,
  debut,
  fin,
  comportement,
  aleatoireMin: 30,
});

describe('a new rule', () => {
  it('lowers the first group at sunset every day, or all shutters without a group', () => {
    const r = nouvelleRegle([{ id: 'g-salon' }, { id: 'g-cuisine' }], 1_700_000_000_000);
    expect(r).toMatchObject({
      id: 'r1700000000000',
      cible: { type: 'groupe', id: 'g-salon' },
      action: 'descendre',
      jours: [true, true, true, true, true, true, true],
      declencheur: 'coucher',
      heure: '20:00',
      active: true,
      planning: 'hebdo',
      periodeId: null,
    });
    expect(nouvelleRegle([], 0).cible).toEqual({ type: 'tous' });
  });
});

describe('slider readings', () => {
  it.each([
    [0, 'aucun'],
    [15, '+ 15 min'],
    [-30, '− 30 min'],
  ])('offset %d reads %s', (v, texte) => expect(texteDecalageCurseur(v)).toBe(texte));
  it.each([
    [0, 'aucun'],
    [10, '± 10 min'],
  ])('spread %d reads %s', (v, texte) => expect(texteAleatoire(v)).toBe(texte));
});

describe('planning choices', () => {
  const periodes = [periode('p1', 'vacances'), periode('p2', 'alternatif'), periode('p3', 'alternatif')];

  it('offers weekly, holidays and each alternative period in the store’s order', () => {
    expect(choixPlanning(periodes)).toEqual([
      { valeur: 'hebdo', texte: 'Planning hebdomadaire' },
      { valeur: 'feries', texte: 'Jours fériés (planning dédié)' },
      { valeur: 'periode:p2', texte: 'Période « Période p2 » (planning alternatif)' },
      { valeur: 'periode:p3', texte: 'Période « Période p3 » (planning alternatif)' },
    ]);
  });

  it('goes from a rule to the select and back', () => {
    expect(valeurPlanning({ planning: 'periode', periodeId: 'p2' })).toBe('periode:p2');
    expect(valeurPlanning({ planning: 'hebdo', periodeId: 'p2' })).toBe('hebdo');
    expect(valeurPlanning({ planning: undefined as unknown as 'hebdo', periodeId: null })).toBe('hebdo');
    expect(planningDeValeur('periode:p2')).toEqual({ planning: 'periode', periodeId: 'p2' });
    expect(planningDeValeur('feries')).toEqual({ planning: 'feries', periodeId: null });
    expect(planningDeValeur('hebdo')).toEqual({ planning: 'hebdo', periodeId: null });
  });

  it('a rule left on a deleted or no longer alternative period matches no option', () => {
    const valeurs = choixPlanning(periodes).map((c) => c.valeur);
    expect(valeurs).not.toContain(valeurPlanning({ planning: 'periode', periodeId: 'p1' }));
    expect(valeurs).not.toContain(valeurPlanning({ planning: 'periode', periodeId: 'p-supprimee' }));
    expect(planningVisible([], { feries: 'dimanche' }, { planning: 'periode' })).toBe(true);
  });

  it('shows the field only when there is more than the weekly planning', () => {
    expect(planningVisible([periode('p1', 'vacances')], { feries: 'dimanche' }, { planning: 'hebdo' })).toBe(false);
    expect(planningVisible([periode('p2', 'alternatif')], { feries: 'dimanche' }, { planning: 'hebdo' })).toBe(true);
    expect(planningVisible([], { feries: 'dedie' }, { planning: 'hebdo' })).toBe(true);
    expect(planningVisible([], { feries: 'normal' }, { planning: 'feries' })).toBe(true);
  });

  it('explains the holiday planning, with the calendar condition unless holidays run it already', () => {
    expect(aidePlanning('feries', 'dedie')).toBe('S’applique les jours fériés, quel que soit le jour de la semaine.');
    expect(aidePlanning('feries', 'dimanche')).toBe(
      'S’applique les jours fériés, quel que soit le jour de la semaine — à condition de choisir « le planning des jours fériés » dans le calendrier.',
    );
    expect(aidePlanning('periode', 'dimanche')).toBe('S’applique seulement pendant cette période, à la place du planning habituel.');
    expect(aidePlanning('hebdo', 'dedie')).toBe('');
  });
});

describe('preview of the next runs', () => {
  const coucher = (r: Partial<Regle> = {}): Regle => ({ ...nouvelleRegle([], 0), ...r });

  it('skips today once the run has passed, and matches the calendar on each day', () => {
    // Friday 23 October 2026 at 21:00 in Paris; summer time ends on Sunday 25.
    const maintenant = new Date(2026, 9, 23, 21, 0).getTime();
    const regle = coucher({ decalageMin: -30, pasAvant: '17:50', pasApres: '18:30' });
    const apercu = apercuRegle(regle, maintenant, REGLAGES, []);
    const jours = [1, 2, 3].map((n) => ajouterJours(maintenant, n));
    expect(apercu.map((o) => o.date)).toEqual(jours.map((d) => d.getTime()));
    for (const [i, d] of jours.entries()) {
      const attendu = Math.min(Math.max(leverCoucher(d, 45.764, 4.8357, 'officiel').coucher - 30, 17 * 60 + 50), 18 * 60 + 30);
      expect(apercu[i]!.minutes).toBe(Math.round(attendu));
    }
  });

  it('keeps today while the run is still to come, and previews an inactive rule', () => {
    const maintenant = new Date(2026, 9, 23, 8, 0).getTime();
    const apercu = apercuRegle(coucher({ active: false }), maintenant, REGLAGES, []);
    expect(apercu).toHaveLength(3);
    expect(apercu[0]!.date).toBe(new Date(2026, 9, 23).getTime());
    expect(apercu[0]!.regle.active).toBe(true);
  });

  it('looks 14 days ahead at most and stops at three', () => {
    const maintenant = new Date(2026, 9, 23, 8, 0).getTime();
    const dimanche = [false, false, false, false, false, false, true];
    expect(apercuRegle(coucher({ jours: dimanche }), maintenant, REGLAGES, []).map((o) => o.date)).toEqual([
      new Date(2026, 9, 25).getTime(),
      new Date(2026, 10, 1).getTime(),
    ]);
    const aucun = [false, false, false, false, false, false, false];
    expect(apercuRegle(coucher({ jours: aucun }), maintenant, REGLAGES, [])).toEqual([]);
  });

  it('follows the periods: none in a disabled period, the period’s wider spread on holidays', () => {
    const maintenant = new Date(2026, 7, 1, 8, 0).getTime();
    const regle = coucher({ aleatoireMin: 5 });
    expect(apercuRegle(regle, maintenant, REGLAGES, [periode('p', 'desactive', '2026-08-01', '2026-08-02')]).map((o) => o.date)).toEqual(
      [3, 4, 5].map((j) => new Date(2026, 7, j).getTime()),
    );
    const vacances = apercuRegle(regle, maintenant, REGLAGES, [periode('p', 'vacances')]);
    expect(vacances.map((o) => o.aleatoire)).toEqual([30, 30, 30]);
    expect(vacances[0]).toEqual(occurrenceRegle(regle, new Date(2026, 7, 1), REGLAGES, [periode('p', 'vacances')]));
  });
});

describe('what may be saved', () => {
  const base = nouvelleRegle([], 0);
  const aucunJour = [false, false, false, false, false, false, false];
  it.each([
    ['the defaults', {}, true],
    ['no day in the weekly planning', { jours: aucunJour }, false],
    ['no day in the holiday planning', { jours: aucunJour, planning: 'feries' }, true],
    ['an emptied clock time', { declencheur: 'heure', heure: '' }, false],
    ['an emptied clock time on a sun rule (not sent)', { declencheur: 'coucher', heure: '' }, true],
    ['a clock time', { declencheur: 'heure', heure: '06:45' }, true],
    ['an emptied bound', { pasAvant: '' }, false],
    ['set bounds', { pasAvant: '07:00', pasApres: '23:59' }, true],
    ['a malformed bound', { pasApres: '24:00' }, false],
  ] as const)('%s', (_nom, r, attendu) => {
    expect(regleEnregistrable({ ...base, ...r })).toBe(attendu);
  });
});
