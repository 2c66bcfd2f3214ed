import { describe, expect, it } from 'vitest';
import type { Occurrence, Regle } from '../../kit/typesPlanning';
import {
  bandeauEnvoi,
  dernierJourDesactive,
  desactivationJusquau,
  grouperParJour,
  jourDesactivationInitial,
  ligneRegle,
  resumeBornes,
  resumeDeclencheur,
} from './horaires';

const carte = (versionPlanif: number, versionPlanifAppliquee: number, enLigne = true) => ({
  versionPlanif,
  versionPlanifAppliquee,
  enLigne,
});

describe('upload banner', () => {
  it.each([
    ['demonstration', 'demo', [carte(3, 2)], null],
    ['server household without a board', 'serveur', [], null],
    ['one board up to date', 'serveur', [carte(4, 4)], 'Planning à jour sur la carte : il s’exécute même sans serveur ni Internet.'],
    ['two boards up to date', 'serveur', [carte(4, 4), carte(2, 2)], 'Planning à jour sur les cartes : il s’exécute même sans serveur ni Internet.'],
    ['a board behind, online', 'serveur', [carte(5, 4), carte(2, 2)], 'Envoi à la carte en cours…'],
    [
      'a board behind and offline',
      'serveur',
      [carte(2, 2), carte(5, 4, false)],
      'Envoi à la carte en cours (carte hors ligne : elle le recevra à son retour)',
    ],
    ['an offline board that is up to date does not count', 'serveur', [carte(5, 4), carte(2, 2, false)], 'Envoi à la carte en cours…'],
  ] as const)('%s', (_nom, mode, cartes, texte) => {
    const b = bandeauEnvoi(mode, cartes);
    expect(b?.texte ?? null).toBe(texte);
    if (b) expect(b.attente).toBe(texte?.startsWith('Envoi'));
  });

  it('counts a missing version as 0', () => {
    const sans = { enLigne: true } as unknown as ReturnType<typeof carte>;
    expect(bandeauEnvoi('serveur', [sans])?.attente).toBe(false);
    expect(bandeauEnvoi('serveur', [{ ...sans, versionPlanif: 1 }])?.attente).toBe(true);
  });
});

describe('upcoming actions by day', () => {
  it('keeps one group per day in the order of the list, occurrences in list order', () => {
    const o = (id: string, date: number, minutes: number) => ({ regle: { id }, date, minutes }) as unknown as Occurrence;
    const lundi = new Date(2026, 6, 13).getTime();
    const mardi = new Date(2026, 6, 14).getTime();
    const liste = [o('a', lundi, 600), o('b', mardi, 400), o('c', lundi, 900), o('d', mardi, 500)];
    expect(grouperParJour(liste).map((g) => [g.jour, g.occ.map((x) => x.regle.id)])).toEqual([
      [lundi, ['a', 'c']],
      [mardi, ['b', 'd']],
    ]);
    expect(grouperParJour([])).toEqual([]);
  });
});

describe('rule row texts', () => {
  const regle = (r: Partial<Regle>) =>
    ({ nom: '', declencheur: 'heure', heure: '07:30', decalageMin: 0, pasAvant: null, pasApres: null, aleatoireMin: 0, ...r }) as Regle;

  it.each([
    [{ declencheur: 'heure', decalageMin: 20 }, 'clock', 'à 07:30'],
    [{ declencheur: 'coucher', decalageMin: 15 }, 'sunset', 'coucher du soleil + 15 min'],
    [{ declencheur: 'lever', decalageMin: -30 }, 'sunrise', 'lever du soleil − 30 min'],
    [{ declencheur: 'coucher', decalageMin: 0 }, 'sunset', 'coucher du soleil'],
  ] as const)('trigger %o', (r, icone, texte) => {
    expect(resumeDeclencheur(regle(r))).toEqual({ icone, texte });
  });

  it('uses the minus sign, not a hyphen', () => {
    expect(resumeDeclencheur(regle({ declencheur: 'coucher', decalageMin: -30 })).texte).toContain('\u2212');
  });

  it.each([
    [{}, ''],
    [{ pasAvant: '07:00', aleatoireMin: 10 }, 'pas avant 07:00 · ± 10 min'],
    [{ pasAvant: '07:00', pasApres: '22:00', aleatoireMin: 5 }, 'pas avant 07:00 · pas après 22:00 · ± 5 min'],
    [{ pasApres: '21:00' }, 'pas après 21:00'],
  ])('bounds %o', (r, texte) => {
    expect(resumeBornes(regle(r))).toBe(texte);
  });

  it('puts the phrase before the bounds of a named rule only', () => {
    const bornes = { pasAvant: '07:00', aleatoireMin: 10 };
    expect(ligneRegle(regle({ nom: 'Salon le soir', ...bornes }), 'Salon descend')).toBe(
      'Salon descend · pas avant 07:00 · ± 10 min',
    );
    expect(ligneRegle(regle(bornes), 'Salon descend')).toBe('pas avant 07:00 · ± 10 min');
    expect(ligneRegle(regle({ nom: 'Soir' }), 'Salon descend')).toBe('Salon descend');
    expect(ligneRegle(regle({}), 'Salon descend')).toBe('');
  });
});

describe('disabling until a day', () => {
  it('sends the midnight after the chosen day and names that day as the last one', () => {
    const choisi = desactivationJusquau('2026-07-14');
    expect(choisi?.jour).toEqual(new Date(2026, 6, 14));
    expect(choisi?.instant).toBe(new Date(2026, 6, 15).getTime());
    const reglages = { desactiveJusqua: choisi!.instant };
    expect(dernierJourDesactive(reglages, new Date(2026, 6, 10, 9).getTime())).toEqual(new Date(2026, 6, 14));
    expect(dernierJourDesactive(reglages, new Date(2026, 6, 14, 23, 59).getTime())).toEqual(new Date(2026, 6, 14));
    // From the 15th the line goes back to the link.
    expect(dernierJourDesactive(reglages, new Date(2026, 6, 15).getTime())).toBeNull();
    expect(dernierJourDesactive({ desactiveJusqua: null }, Date.now())).toBeNull();
  });

  it('crosses the end of daylight-saving time and of the year by calendar days', () => {
    // 25 October 2026 has 25 hours in Paris.
    expect(desactivationJusquau('2026-10-25')?.instant).toBe(new Date(2026, 9, 26).getTime());
    expect(desactivationJusquau('2026-12-31')?.instant).toBe(new Date(2027, 0, 1).getTime());
    expect(jourDesactivationInitial(new Date(2026, 11, 30, 22).getTime())).toBe('2027-01-02');
    expect(jourDesactivationInitial(new Date(2026, 2, 27, 0, 30).getTime())).toBe('2026-03-30');
  });

  it.each(['', '2026-02-30', '2026-13-01', '14/07/2026', '2026-7-14'])('sends nothing for the field %j', (cle) => {
    expect(desactivationJusquau(cle)).toBeNull();
  });
});
