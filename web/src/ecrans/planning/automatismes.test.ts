import { describe, expect, it } from 'vitest';
import { demain, grasseMatineeDemain, heureGrasseMatinee, nouvelleScene, sceneEnregistrable } from './automatismes';

describe('lie-in for tomorrow', () => {
  it.each([
    [new Date(2026, 9, 24, 23, 59), '2026-10-25'],
    [new Date(2026, 9, 25, 0, 1), '2026-10-26'],
    [new Date(2026, 11, 31, 22), '2027-01-01'],
    [new Date(2026, 2, 28, 23, 30), '2026-03-29'],
  ])('tomorrow of %s is %s', (maintenant, cle) => {
    expect(demain(maintenant.getTime())).toBe(cle);
  });

  it('is on only for tomorrow, and a stored time shows whatever its day', () => {
    const maintenant = new Date(2026, 9, 23, 22).getTime();
    expect(grasseMatineeDemain({ jour: '2026-10-24', heure: '11:00' }, maintenant)).toBe(true);
    // Set yesterday for today: off, but its time stays in the select.
    const hier = { jour: '2026-10-23', heure: '09:30' };
    expect(grasseMatineeDemain(hier, maintenant)).toBe(false);
    expect(heureGrasseMatinee(hier)).toBe('09:30');
    expect(grasseMatineeDemain(null, maintenant)).toBe(false);
    expect(heureGrasseMatinee(null)).toBe('10:00');
    // Past midnight, the same stored lie-in is today's and no longer tomorrow's.
    expect(grasseMatineeDemain({ jour: '2026-10-24', heure: '11:00' }, new Date(2026, 9, 24, 0, 5).getTime())).toBe(false);
  });
});

describe('scenes', () => {
  it('a new scene lowers its default target in one step, with a copy of the target', () => {
    const cible = { type: 'groupe' as const, id: 'g-salon' };
    const s = nouvelleScene(cible, 42);
    expect(s).toEqual({ id: 's42', nom: '', icone: 'soiree', pas: [{ cible, action: 'descendre' }] });
    expect(s.pas[0]!.cible).not.toBe(cible);
  });

  it.each([
    ['a name and a step', 'Soirée film', 1, true],
    ['a blank name', '   ', 1, false],
    ['no step', 'Soirée', 0, false],
    ['ten steps', 'Soirée', 10, true],
    ['eleven steps', 'Soirée', 11, false],
  ])('%s', (_nom, nom, n, attendu) => {
    const pas = Array.from({ length: n }, () => ({ cible: { type: 'tous' as const }, action: 'monter' as const }));
    expect(sceneEnregistrable({ nom, pas })).toBe(attendu);
  });
});
