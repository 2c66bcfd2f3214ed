import { describe, expect, it } from 'vitest';
import type { Periode } from '../../kit/typesPlanning';
import {
  bornerSimulation,
  cellulesMois,
  classesCellule,
  libelleMois,
  lignePeriode,
  lireCoordonnee,
  moisDecale,
  nombreJours,
  nouvellePeriode,
  periodeEnregistrable,
  premierDuMois,
  texteNombreJours,
} from './calendrierPlanning';
import { REGLAGES_LYON } from './reglagesEssai';

const REGLAGES = REGLAGES_LYON;

const periode = (p: Partial<Periode>): Periode => ({
  id: 'p',
  nom: 'Vacances',
  debut: '2026-07-10',
  fin: '2026-07-20',
  comportement: 'vacances',
  aleatoireMin: 30,
  ...p,
});

describe('month grid', () => {
  it.each([
    ['a month starting on a Monday', new Date(2026, 5, 1), '2026-06-01', 0],
    ['a month starting on a Sunday', new Date(2026, 2, 1), '2026-02-23', 6],
    ['a month across the change to summer time', new Date(2026, 9, 1), '2026-09-28', 3],
  ])('%s', (_nom, premier, debut, avant) => {
    const c = cellulesMois(premier, premier.getTime(), REGLAGES, []);
    expect(c).toHaveLength(42);
    expect(c[0]!.cle).toBe(debut);
    expect(c.filter((x) => x.horsMois && x.d < premier)).toHaveLength(avant);
    // Forty-two consecutive calendar days, each at its local midnight.
    for (const [i, x] of c.entries()) {
      expect(x.d.getHours()).toBe(0);
      if (i > 0) expect(x.d.getDate() === c[i - 1]!.d.getDate() + 1 || x.d.getDate() === 1).toBe(true);
    }
  });

  it('moves month by month over the years, with the label in French', () => {
    const decembre = premierDuMois(new Date(2026, 11, 15, 10));
    expect(libelleMois(decembre)).toBe('Décembre 2026');
    expect(libelleMois(moisDecale(decembre, 1))).toBe('Janvier 2027');
    expect(libelleMois(moisDecale(moisDecale(decembre, 1), -1))).toBe('Décembre 2026');
    expect(moisDecale(new Date(2026, 0, 1), -1)).toEqual(new Date(2025, 11, 1));
  });

  it('marks holidays, periods, suspension and today', () => {
    const maintenant = new Date(2026, 6, 3, 15).getTime();
    const periodes = [periode({ debut: '2026-07-10', fin: '2026-07-20' }), periode({ id: 'q', debut: '2026-07-25', fin: '2026-07-27', comportement: 'alternatif', nom: 'Chantier' })];
    const reglages = { ...REGLAGES, suspenduJour: '2026-07-03', desactiveJusqua: new Date(2026, 6, 23).getTime() };
    const c = cellulesMois(premierDuMois(maintenant), maintenant, reglages, periodes);
    const jour = (cle: string) => c.find((x) => x.cle === cle)!;
    expect(jour('2026-07-03')).toMatchObject({ aujourdhui: true, suspendu: true });
    // A holiday inside a period keeps its dot; days before the stored instant are off, periods or not.
    expect(jour('2026-07-14')).toMatchObject({ ferie: 'Fête nationale', suspendu: true, periode: null });
    expect(classesCellule(jour('2026-07-22'))).toMatchObject({ off: true, vac: false });
    expect(classesCellule(jour('2026-07-23'))).toMatchObject({ off: false, vac: false });
    expect(classesCellule(jour('2026-07-26'))).toMatchObject({ alt: true, off: false });
    expect(jour('2026-06-29').horsMois).toBe(true);

    const sansSuspension = cellulesMois(premierDuMois(maintenant), maintenant, REGLAGES, periodes);
    const quatorze = sansSuspension.find((x) => x.cle === '2026-07-14')!;
    expect(classesCellule(quatorze)).toMatchObject({ vac: true, off: false });
    expect(quatorze.ferie).toBe('Fête nationale');
  });

  it('adds the Alsace-Moselle holidays when asked', () => {
    const decembre = new Date(2026, 11, 1);
    const noms = (alsaceMoselle: boolean) =>
      cellulesMois(decembre, 0, { ...REGLAGES, alsaceMoselle }, []).filter((x) => x.ferie).map((x) => `${x.cle} ${x.ferie}`);
    expect(noms(false)).toEqual(['2026-12-25 Noël', "2027-01-01 Jour de l'an"]);
    expect(noms(true)).toEqual(['2026-12-25 Noël', '2026-12-26 Saint-Étienne', "2027-01-01 Jour de l'an"]);
  });
});

describe('period editor', () => {
  it('starts a week after today, or on the proposed day, for seven days', () => {
    const maintenant = new Date(2026, 2, 24, 22, 30).getTime();
    expect(nouvellePeriode(maintenant)).toEqual({
      id: `p${maintenant}`,
      nom: 'Vacances',
      debut: '2026-03-31',
      fin: '2026-04-06',
      comportement: 'vacances',
      aleatoireMin: 30,
    });
    expect(nouvellePeriode(maintenant, new Date(2026, 7, 3))).toMatchObject({ debut: '2026-08-03', fin: '2026-08-09' });
  });

  it.each([
    ['2026-08-03', '2026-08-09', 7, '7 jours'],
    ['2026-08-03', '2026-08-03', 1, '1 jour'],
    ['2026-03-28', '2026-03-30', 3, '3 jours'],
    ['2026-12-30', '2027-01-02', 4, '4 jours'],
    ['2026-08-03', '2026-08-02', 0, 'La fin doit suivre le début.'],
    ['2026-08-03', '', NaN, 'La fin doit suivre le début.'],
    ['', '2026-08-03', NaN, 'La fin doit suivre le début.'],
  ])('%s to %s', (debut, fin, n, texte) => {
    expect(nombreJours(debut, fin)).toBe(n);
    expect(texteNombreJours(nombreJours(debut, fin))).toBe(texte);
    expect(periodeEnregistrable({ nom: 'Été', debut, fin })).toBe(n >= 1);
  });

  it('refuses a blank name but keeps a name as typed', () => {
    expect(periodeEnregistrable({ nom: '   ', debut: '2026-08-03', fin: '2026-08-04' })).toBe(false);
    expect(periodeEnregistrable({ nom: ' Été ', debut: '2026-08-03', fin: '2026-08-04' })).toBe(true);
  });

  it.each([
    [0, 10],
    [30, 30],
    [33, 35],
    [90, 60],
  ])('a spread of %d shows on the slider as %d', (stocke, montre) => {
    expect(bornerSimulation(stocke)).toBe(montre);
  });
});

describe('period rows', () => {
  it.each([
    [periode({ debut: '2026-07-12', fin: '2026-07-19', aleatoireMin: 20 }), 'shuffle', 'vac', 'Du 12 juil. au 19 juil. · simulation de présence ± 20 min'],
    [periode({ comportement: 'desactive', debut: '2026-12-31', fin: '2027-01-01' }), 'pause', 'off', 'Du 31 déc. au 1 janv. · automatismes désactivés'],
    [periode({ comportement: 'alternatif' }), 'layers', '', 'Du 10 juil. au 20 juil. · planning alternatif'],
  ])('%o', (p, icone, classe, texte) => {
    expect(lignePeriode(p)).toEqual({ icone, classe, texte });
  });
});

describe('coordinates as typed', () => {
  it.each([
    ['45.764', 90, 45.764],
    ['-90', 90, -90],
    ['90', 90, 90],
    ['91', 90, null],
    ['-180.5', 180, null],
    ['', 90, null],
    ['  ', 90, null],
    ['abc', 90, null],
  ])('%j within ±%d gives %s', (saisie, limite, attendu) => {
    expect(lireCoordonnee(saisie, limite)).toBe(attendu);
  });
});
