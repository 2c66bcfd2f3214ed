import { describe, expect, it } from 'vitest';
import {
  MESSAGES,
  chiffresCode,
  estSixChiffres,
  groupesSecret,
  messageEchec,
  verifierCode,
  verifierConnexion,
  verifierInscription,
} from './verifications';

const valide = { adresse: 'https://maison.exemple.fr', email: 'a@b.fr', motDePasse: 'x' };

describe('sign-in checks', () => {
  it.each([
    ['bureau', { adresse: '' }, MESSAGES.adresse],
    ['android', { adresse: '   ', email: 'sans-arobase' }, MESSAGES.adresse],
    ['web', { adresse: '' }, ''],
    ['bureau', { email: 'sans-arobase' }, MESSAGES.email],
    ['bureau', { email: 'sans-arobase', motDePasse: '' }, MESSAGES.email],
    ['web', { motDePasse: '' }, MESSAGES.motDePasse],
    ['bureau', { motDePasse: ' ' }, ''],
    ['bureau', { adresse: 'http://192.168.1.20' }, ''],
  ] as const)('%s %j → %j', (plateforme, changement, attendu) => {
    expect(verifierConnexion(plateforme, { ...valide, ...changement })).toBe(attendu);
  });
});

describe('join checks', () => {
  const base = { ...valide, motDePasse: 'douze-signes', code: 'FE-AB12', prenom: 'Zoé' };
  it.each([
    [{ email: 'x' }, MESSAGES.email],
    [{ code: 'FE-A' }, MESSAGES.invitation],
    [{ code: '  AB12  ' }, MESSAGES.invitation],
    [{ prenom: '   ' }, MESSAGES.prenom],
    [{ motDePasse: 'onze-signes' }, MESSAGES.motDePasseCourt],
    [{ motDePasse: '' }, MESSAGES.motDePasse],
    [{}, ''],
  ])('%j → %j', (changement, attendu) => {
    expect(verifierInscription('bureau', { ...base, ...changement })).toBe(attendu);
  });
});

describe('second-factor code', () => {
  it.each([
    ['12a3b4', '1234'],
    ['1234567', '123456'],
    ['abc', ''],
    ['12 34 56', '123456'],
  ])('digit entry keeps the digits of %j', (saisie, attendu) => {
    expect(chiffresCode(saisie)).toBe(attendu);
  });

  it.each([
    ['123456', false, ''],
    ['12345', false, MESSAGES.codeChiffres],
    ['ABCD-EFG', true, MESSAGES.codeSecours],
    ['ABCD-EFGH', true, ''],
    ['ABCD EFG ', true, MESSAGES.codeSecours],
    ['abcd_efg', true, ''],
  ])('%j (recovery %s) → %j', (code, secours, attendu) => {
    expect(verifierCode(code, secours)).toBe(attendu);
  });

  it.each([
    ['123456', true],
    ['12345', false],
    ['12345a', false],
    ['1234567', false],
  ])('%j is six digits: %s', (code, attendu) => {
    expect(estSixChiffres(code)).toBe(attendu);
  });
});

describe('helpers', () => {
  it('cuts the secret into groups of four', () => {
    expect(groupesSecret('JBSWY3DPEHPK3PXP')).toEqual(['JBSW', 'Y3DP', 'EHPK', '3PXP']);
    expect(groupesSecret('ABCDEFGHIJ')).toEqual(['ABCD', 'EFGH', 'IJ']);
    expect(groupesSecret('')).toEqual([]);
  });

  it.each([
    [new Error('Mot de passe incorrect.'), 'Mot de passe incorrect.'],
    [new Error(''), MESSAGES.inconnue],
    ['texte', MESSAGES.inconnue],
    [undefined, MESSAGES.inconnue],
  ])('message of %j', (e, attendu) => {
    expect(messageEchec(e)).toBe(attendu);
  });
});
