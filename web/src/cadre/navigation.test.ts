import { describe, expect, it } from 'vitest';
import { ECRANS, IDS_ECRANS, estEcran } from './ecrans';
import {
  actionCommandeRapide,
  commandeRapideAdmise,
  ecranAffiche,
  entreesCote,
  etatCarte,
  initiales,
  libelleCommandeRapide,
  ongletsVisibles,
  premierEcran,
  retourArriere,
  type ChaineRetour,
  type EtatSession,
} from './navigation';

describe('screens table', () => {
  it('lists the seven screens in order with their names and icons', () => {
    expect(IDS_ECRANS.map((id) => [id, ECRANS[id].nom, ECRANS[id].icone])).toEqual([
      ['accueil', 'Accueil', 'home'],
      ['planning', 'Planning', 'cal'],
      ['journal', 'Journal', 'list'],
      ['foyer', 'Foyer', 'people'],
      ['cartes', 'Cartes', 'chip'],
      ['personnaliser', 'Personnaliser', 'palette'],
      ['reglages', 'Réglages', 'gear'],
    ]);
  });

  it.each([
    ['accueil', true],
    ['reglages', true],
    ['toString', false],
    ['__proto__', false],
    ['', false],
    [3, false],
    [null, false],
  ])('estEcran(%j) is %s', (id, attendu) => {
    expect(estEcran(id)).toBe(attendu);
  });

  it.each([
    ['journal', 'journal'],
    ['inconnu', 'reglages'],
    ['constructor', 'reglages'],
    [undefined, 'reglages'],
  ])('screen drawn for %j is %s', (id, attendu) => {
    expect(ecranAffiche(id)).toBe(attendu);
  });
});

describe('tabs', () => {
  it.each([
    {
      cas: 'visible tabs in their order',
      onglets: [
        { id: 'journal', visible: true },
        { id: 'accueil', visible: true },
        { id: 'planning', visible: false },
      ],
      visibles: ['journal', 'accueil'],
      cote: ['personnaliser', 'reglages'],
    },
    {
      cas: 'unknown ids, repeats and junk dropped',
      onglets: [
        { id: 'accueil', visible: true },
        { id: 'pirate', visible: true },
        { id: 'accueil', visible: true },
        null,
        'reglages',
        { id: 'reglages', visible: true },
        { id: '__proto__', visible: true },
      ],
      visibles: ['accueil', 'reglages'],
      cote: ['personnaliser'],
    },
    {
      cas: 'a hidden first entry hides its later repeat too',
      onglets: [
        { id: 'foyer', visible: false },
        { id: 'foyer', visible: true },
      ],
      visibles: [],
      cote: ['personnaliser', 'reglages'],
    },
    { cas: 'not a list', onglets: { id: 'accueil' }, visibles: [], cote: ['personnaliser', 'reglages'] },
  ])('$cas', ({ onglets, visibles, cote }) => {
    const v = ongletsVisibles(onglets);
    expect(v).toEqual(visibles);
    expect(entreesCote(v)).toEqual(cote);
  });

  it('falls back to the home screen when no tab is visible', () => {
    expect(premierEcran([])).toBe('accueil');
    expect(premierEcran(['journal', 'accueil'])).toBe('journal');
  });
});

describe('profile badge and board line', () => {
  it.each([
    ['Mamie Jo', 'MJ'],
    ['Clément', 'C'],
    ['  jean   paul  marie ', 'JP'],
    ['élodie', 'É'],
    ['', ''],
    [undefined, ''],
  ])('initials of %j are %j', (nom, attendu) => {
    expect(initiales(nom)).toBe(attendu);
  });

  it.each([
    [true, 'demo', 'en ligne · démo'],
    [false, 'demo', 'hors ligne · démo'],
    [true, 'serveur', 'en ligne'],
    [false, 'serveur', 'hors ligne'],
  ])('board online=%s in mode %s reads %j', (enLigne, mode, attendu) => {
    expect(etatCarte(enLigne, mode)).toBe(attendu);
  });
});

describe('tray command', () => {
  it.each([
    ['monter', 'monter'],
    ['descendre', 'descendre'],
    ['MONTER', null],
    ['"monter"', null],
    ['', null],
    [null, null],
    [{ action: 'monter' }, null],
    ['quitter', null],
  ])('payload %j gives %j', (payload, attendu) => {
    expect(actionCommandeRapide(payload)).toBe(attendu);
  });

  const session: EtatSession = { connecte: true, a2fImposee: null, reprise: false, mode: 'demo', serveur: null };
  it.each([
    ['demonstration session', {}, true],
    ['open server session', { mode: 'serveur', serveur: {} }, true],
    ['nobody signed in', { connecte: false }, false],
    ['enrolment pending', { a2fImposee: { jeton: 'x' } }, false],
    ['restoring', { mode: 'serveur', reprise: true }, false],
    ['server mode without a session', { mode: 'serveur', serveur: null }, false],
  ])('%s → %s', (_cas, changement, attendu) => {
    expect(commandeRapideAdmise({ ...session, ...changement })).toBe(attendu);
  });

  it('labels the journal entry', () => {
    expect(libelleCommandeRapide('monter')).toBe('Tous · monter (barre système)');
    expect(libelleCommandeRapide('descendre')).toBe('Tous · descendre (barre système)');
  });
});

describe('back chain', () => {
  function chaine(changement: Partial<ChaineRetour> & { feuille?: boolean }) {
    const fait: string[] = [];
    const { feuille = false, ...reste } = changement;
    const c: ChaineRetour = {
      fermerDerniereFeuille: () => (feuille ? (fait.push('feuille'), true) : false),
      edition: false,
      quitterEdition: () => fait.push('edition'),
      connecte: true,
      ecran: 'journal',
      premier: 'accueil',
      aller: (id) => fait.push('aller ' + id),
      ...reste,
    };
    return { resultat: retourArriere(c), fait };
  }

  it.each([
    ['a sheet open closes it first', { feuille: true, edition: true }, true, ['feuille']],
    ['layout editing is left next', { edition: true }, true, ['edition']],
    ['another screen goes to the first one', {}, true, ['aller accueil']],
    ['the first screen handles nothing', { ecran: 'accueil' }, false, []],
    ['signed out handles nothing', { connecte: false }, false, []],
    ['the first tab is the target', { premier: 'planning' as const, ecran: 'accueil' }, true, ['aller planning']],
  ])('%s', (_cas, changement, resultat, fait) => {
    expect(chaine(changement)).toEqual({ resultat, fait });
  });
});
