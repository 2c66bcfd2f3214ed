import { afterEach, describe, expect, it } from 'vitest';
import {
  apparenceOuverte,
  brancherMisesAJour,
  routineDemarrage,
  verificateurDiffere,
  type EtatPorte,
  type VerificateurMisesAJour,
} from './demarrage';
import {
  annonceMisesAJour,
  annoncePrete,
  brancherAnnonce,
  brancherAnnonceDifferee,
  type AnnonceMisesAJour,
  type MagasinAnnonce,
} from './annonceMisesAJour';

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

describe('update checker of a script still loading', () => {
  it('starts the checks once the script is there, as often as asked', async () => {
    let charger!: (v: VerificateurMisesAJour) => void;
    const journal: string[] = [];
    const v = verificateurDiffere(new Promise((r) => (charger = r)));
    v.demarrer();
    await Promise.resolve();
    expect(journal).toEqual([]);
    charger({ demarrer: () => journal.push('maj') });
    await new Promise((r) => setTimeout(r, 0));
    expect(journal).toEqual(['maj']);
    v.demarrer();
    await new Promise((r) => setTimeout(r, 0));
    expect(journal).toEqual(['maj', 'maj']);
  });

  it.each([
    ['a failed load', () => Promise.reject(new Error('réseau'))],
    ['no checker', () => Promise.resolve(null)],
    [
      'a throwing checker',
      () =>
        Promise.resolve({
          demarrer: () => {
            throw new Error('panne');
          },
        }),
    ],
  ])('swallows %s', async (_cas, charge) => {
    const rejets: unknown[] = [];
    const surRejet = (e: unknown) => rejets.push(e);
    process.on('unhandledRejection', surRejet);
    expect(() => verificateurDiffere(charge()).demarrer()).not.toThrow();
    await new Promise((r) => setTimeout(r, 10));
    process.off('unhandledRejection', surRejet);
    expect(rejets).toEqual([]);
  });
});

describe('update store handed over later', () => {
  afterEach(() => brancherAnnonce(null));
  const annonce = { magasin: {} as MagasinAnnonce, feuille: (() => {}) as unknown as AnnonceMisesAJour['feuille'] };

  it('is there once the wait settles, and not before', async () => {
    let charger!: (a: AnnonceMisesAJour) => void;
    brancherAnnonceDifferee(new Promise((r) => (charger = r)));
    let prete = false;
    void annoncePrete().then(() => (prete = true));
    await new Promise((r) => setTimeout(r, 0));
    expect([prete, annonceMisesAJour()]).toEqual([false, null]);
    charger(annonce);
    await annoncePrete();
    expect(annonceMisesAJour()).toBe(annonce);
  });

  it('a failed load hands over nothing and still lets the screens show', async () => {
    brancherAnnonceDifferee(Promise.reject(new Error('réseau')));
    await expect(annoncePrete()).resolves.toBeUndefined();
    expect(annonceMisesAJour()).toBeNull();
  });
});
