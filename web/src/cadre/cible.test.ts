import { describe, expect, it } from 'vitest';
import { cibleDeValeur, valeurCible } from './cible';
import type { Cible } from '../kit/typesPlanning';

describe('target picker values', () => {
  it.each<[Cible, string]>([
    [{ type: 'tous' }, 'tous'],
    [{ type: 'piece', id: 'salon' }, 'piece:salon'],
    [{ type: 'groupe', id: 'g-cuisine' }, 'groupe:g-cuisine'],
    [{ type: 'volet', id: 's3' }, 'volet:s3'],
    [{ type: 'volet', id: 'a:b' }, 'volet:a:b'],
  ])('%j ⇄ %j', (cible, valeur) => {
    expect(valeurCible(cible)).toBe(valeur);
    expect(cibleDeValeur(valeur)).toEqual(cible);
  });

  it.each(['', 'inconnu', 'pirate:x', 'Tous'])('%j is no target', (valeur) => {
    expect(cibleDeValeur(valeur)).toBeNull();
  });

  it('gives no value for a missing target', () => {
    expect(valeurCible(undefined)).toBe('');
  });
});
