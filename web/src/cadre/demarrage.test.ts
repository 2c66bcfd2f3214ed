import { afterEach, describe, expect, it } from 'vitest';
import { apparenceOuverte, brancherMisesAJour, routineDemarrage, type EtatPorte } from './demarrage';

function faux(moi: { id: string } | undefined, demarrage: string) {
  const journal: string[] = [];
  const etat = { moi, aller: (e: string) => journal.push('aller ' + e) };
  const apparence = {
    config: { navigation: { demarrage } },
    charger: (c: string) => journal.push('charger ' + c),
  };
  return { etat, apparence, journal };
}

describe('start routine', () => {
  afterEach(() => brancherMisesAJour(null));

  it('loads the member, opens the start screen, then starts the update checks', () => {
    const { etat, apparence, journal } = faux({ id: 'm1' }, 'journal');
    brancherMisesAJour({ demarrer: () => journal.push('maj') });
    expect(routineDemarrage(etat, apparence)).toBe('m1');
    expect(journal).toEqual(['charger m1', 'aller journal', 'maj']);
  });

  it('without a signed-in member loads nothing and still opens a screen', () => {
    const { etat, apparence, journal } = faux(undefined, 'planning');
    expect(routineDemarrage(etat, apparence)).toBeNull();
    expect(journal).toEqual(['aller planning']);
  });

  it('opens the home screen for a start screen that is not one', () => {
    const { etat, apparence, journal } = faux({ id: 'm2' }, 'ailleurs');
    routineDemarrage(etat, apparence);
    expect(journal).toEqual(['charger m2', 'aller accueil']);
  });

  it('opens the session even when the update checker throws', () => {
    const { etat, apparence, journal } = faux({ id: 'm1' }, 'accueil');
    brancherMisesAJour({
      demarrer: () => {
        throw new Error('panne');
      },
    });
    expect(() => routineDemarrage(etat, apparence)).not.toThrow();
    expect(journal).toEqual(['charger m1', 'aller accueil']);
  });
});

describe('appearance gate', () => {
  const ouvert: EtatPorte = {
    connecte: true,
    a2fImposee: null,
    reprise: false,
    compteOuvert: 'u7',
    moi: 'u7',
    compteCharge: 'u7',
  };
  it.each<[string, Partial<EtatPorte>, boolean]>([
    ['open session with its member loaded', {}, true],
    ['signed out', { connecte: false }, false],
    ['enrolment pending', { a2fImposee: {} }, false],
    ['restoring', { reprise: true }, false],
    ['sign-in screen shown since the last load', { compteOuvert: null }, false],
    ['another member signed in than the one loaded', { moi: 'm1' }, false],
    ['the store holds another account', { compteCharge: 'm1' }, false],
    ['no signed-in member', { moi: undefined, compteOuvert: null }, false],
  ])('%s → %s', (_cas, changement, attendu) => {
    expect(apparenceOuverte({ ...ouvert, ...changement })).toBe(attendu);
  });
});
