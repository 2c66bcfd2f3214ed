import { describe, expect, it } from 'vitest';
import type { Permissions } from '../../serveur/enregistrements';
import { versInvitationDe } from '../../serveur/enregistrements';
import { copierTexte } from '../../kit/pressePapiers';
import {
  basculerVolet,
  codeMasque,
  droitsDe,
  memesDroits,
  nomASoumettre,
  remettreDroits,
  resumePermissions,
  sousTitreFoyer,
  titreFoyer,
  type Droits,
} from './foyer';

const aucun: Permissions = { commander: [], voirJournal: false, modifierHoraires: false, gererCartes: false, gererMembres: false };
const membre = (p: Partial<Permissions>, role: Droits['role'] = 'membre'): Droits => ({ role, permissions: { ...aucun, ...p } });

describe('permission summary', () => {
  it.each([
    [membre({}), '0 volet'],
    [membre({ commander: ['a'] }), '1 volet'],
    [membre({ commander: ['a', 'b', 'c'], gererCartes: true }), '3 volets · gérer les cartes'],
    [membre({ commander: 'tous', voirJournal: true }), 'Tous les volets · voir le journal'],
    [
      membre({ commander: 'tous', voirJournal: true, modifierHoraires: true, gererCartes: true, gererMembres: true }),
      'Tous les volets · voir le journal · modifier les horaires · gérer les cartes · gérer les membres',
    ],
    [membre({}, 'admin'), 'Toutes les permissions'],
  ])('%o reads %s', (m, attendu) => {
    expect(resumePermissions(m)).toBe(attendu);
  });
});

describe('shutter chips', () => {
  const tous = ['a', 'b', 'c'];
  it.each([
    ['tous', 'b', ['a', 'c']],
    [['a', 'c'], 'b', 'tous'],
    [['a'], 'a', []],
    [['c'], 'a', ['c', 'a']],
  ] as [Permissions['commander'], string, Permissions['commander']][])('%o pressing %s gives %o', (avant, volet, apres) => {
    expect(basculerVolet(avant, volet, tous)).toEqual(apres);
  });

  it('in a household of one shutter, its chip from an empty list gives every shutter', () => {
    expect(basculerVolet([], 'seul', ['seul'])).toBe('tous');
  });
});

describe('what the member sheet compares and puts back', () => {
  const base = membre({ commander: ['a', 'b'], voirJournal: true });

  it.each([
    ['the same rights, shutters in another order', membre({ commander: ['b', 'a'], voirJournal: true }), true],
    ['another role', membre({ commander: ['a', 'b'], voirJournal: true }, 'admin'), false],
    ['one switch more', membre({ commander: ['a', 'b'], voirJournal: true, gererMembres: true }), false],
    ['every shutter instead of two', membre({ commander: 'tous', voirJournal: true }), false],
    ['another shutter', membre({ commander: ['a', 'c'], voirJournal: true }), false],
    ['a shutter listed twice', membre({ commander: ['a', 'a'], voirJournal: true }), false],
  ])('%s: %o equal %s', (_cas, autre, egal) => {
    expect(memesDroits(base, autre)).toBe(egal);
    expect(memesDroits(autre, base)).toBe(egal);
  });

  it('a kept copy does not follow later edits of the record, and puts them back', () => {
    const record = membre({ commander: ['a'], gererCartes: true });
    const garde = droitsDe(record);
    record.role = 'admin';
    (record.permissions.commander as string[]).push('b');
    record.permissions.gererCartes = false;
    expect(garde).toEqual(membre({ commander: ['a'], gererCartes: true }));
    remettreDroits(record, garde);
    expect(record).toEqual(garde);
    // Putting back gives the record its own copy: editing it again leaves the kept rights alone.
    (record.permissions.commander as string[]).push('c');
    expect(garde.permissions.commander).toEqual(['a']);
  });
});

describe('screen texts and fields', () => {
  it('titles the household, with nothing after the word while it has no name', () => {
    expect(titreFoyer('Maison')).toBe('Foyer Maison');
    expect(titreFoyer('')).toBe('Foyer');
    expect(sousTitreFoyer(4, 1)).toBe('4 membres · 1 carte');
    expect(sousTitreFoyer(1, 3)).toBe('1 membres · 3 carte');
  });

  it.each([
    ['  Chez nous  ', 'Maison', 'Chez nous'],
    ['', 'Maison', null],
    ['    ', 'Maison', null],
    [' Maison ', 'Maison', null],
  ])('the name field committing %o over %o sends %o', (saisie, actuel, envoye) => {
    expect(nomASoumettre(saisie, actuel)).toBe(envoye);
  });

  it('tells an invitation the server listed without its code', () => {
    expect(codeMasque(versInvitationDe({ id: 'i', role: 'membre' }).code)).toBe(true);
    expect(codeMasque(versInvitationDe({ id: 'i', code: 'FE-AB23-CD45', role: 'membre' }).code)).toBe(false);
  });
});

describe('clipboard', () => {
  it('writes the text, says when the clipboard refuses, and tries nothing without one', async () => {
    const ecrits: string[] = [];
    expect(await copierTexte('FE-AB23-CD45', { writeText: async (t) => void ecrits.push(t) })).toBe('copie');
    expect(ecrits).toEqual(['FE-AB23-CD45']);
    const refus = { writeText: () => Promise.reject(new DOMException('non', 'NotAllowedError')) };
    expect(await copierTexte('x', refus)).toBe('refusee');
    expect(await copierTexte('x', undefined)).toBe('absent');
  });
});
