// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ecrireStockage, lireStockage } from './stockage';

beforeEach(() => {
  localStorage.clear();
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('lireStockage', () => {
  it.each([
    ['a missing key', undefined, 'défaut'],
    ['an empty text', '', 'défaut'],
    ['text that is not JSON', '{"ouvert": tr', 'défaut'],
    ['a bare word', 'serveur', 'défaut'],
    ['the text undefined', 'undefined', 'défaut'],
    ['JSON null', 'null', null],
    ['JSON false', 'false', false],
    ['JSON 0', '0', 0],
    ['a JSON text', '"https://maison.example:8443"', 'https://maison.example:8443'],
    ['a JSON object', '{"a":[1,2,{"b":null}]}', { a: [1, 2, { b: null }] }],
  ])('%s', (_nom, brut, attendu) => {
    if (brut !== undefined) localStorage.setItem('fv.essai', brut);
    expect(lireStockage('fv.essai', 'défaut')).toEqual(attendu);
  });

  it('gives the default when storage cannot be reached at all', () => {
    vi.stubGlobal('localStorage', undefined);
    expect(lireStockage('fv.mode', 'demo')).toBe('demo');
  });

  it('gives the default when the browser refuses storage', () => {
    localStorage.setItem('fv.mode', '"serveur"');
    const propre = Object.getOwnPropertyDescriptor(globalThis, 'localStorage');
    expect(propre).toBeDefined();
    Object.defineProperty(globalThis, 'localStorage', {
      configurable: true,
      get() {
        throw new DOMException('The operation is insecure.', 'SecurityError');
      },
    });
    try {
      expect(lireStockage('fv.mode', 'demo')).toBe('demo');
      expect(() => ecrireStockage('fv.mode', 'autre')).not.toThrow();
    } finally {
      Object.defineProperty(globalThis, 'localStorage', propre!);
    }
    expect(localStorage.getItem('fv.mode')).toBe('"serveur"');
  });

  it('gives the default when reading throws', () => {
    localStorage.setItem('fv.connecte', 'true');
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new DOMException('refusé', 'SecurityError');
    });
    expect(lireStockage('fv.connecte', false)).toBe(false);
  });
});

describe('ecrireStockage', () => {
  it.each([
    ['a text', 'https://maison.example'],
    ['true', true],
    ['false', false],
    ['zero', 0],
    ['null', null],
    ['an object', { jeton: 'abc', liste: [1, 'deux', null] }],
  ])('stores %s as JSON and reads it back', (_nom, valeur) => {
    ecrireStockage('fv.essai', valeur);
    expect(localStorage.getItem('fv.essai')).toBe(JSON.stringify(valeur));
    expect(lireStockage('fv.essai', 'défaut')).toEqual(valeur);
  });

  it('keeps the previous value when storage is full', () => {
    ecrireStockage('fv.maj.ignoree', '0.7.4');
    expect(() => ecrireStockage('fv.maj.ignoree', 'x'.repeat(6_000_000))).not.toThrow();
    expect(lireStockage('fv.maj.ignoree', null)).toBe('0.7.4');
  });

  it('ignores a value that cannot be written as JSON', () => {
    ecrireStockage('fv.essai', 'avant');
    const boucle: Record<string, unknown> = {};
    boucle.soi = boucle;
    expect(() => ecrireStockage('fv.essai', boucle)).not.toThrow();
    expect(() => ecrireStockage('fv.essai', 10n)).not.toThrow();
    expect(() => ecrireStockage('fv.essai', undefined)).not.toThrow();
    expect(lireStockage('fv.essai', null)).toBe('avant');
  });

  it('ignores a storage that throws on every write', () => {
    ecrireStockage('fv.mode', 'demo');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('quota', 'QuotaExceededError');
    });
    expect(() => ecrireStockage('fv.mode', 'serveur')).not.toThrow();
    vi.restoreAllMocks();
    expect(lireStockage('fv.mode', null)).toBe('demo');
  });

  it('does nothing without storage', () => {
    vi.stubGlobal('localStorage', undefined);
    expect(() => ecrireStockage('fv.mode', 'serveur')).not.toThrow();
    vi.unstubAllGlobals();
    expect(localStorage.getItem('fv.mode')).toBeNull();
  });
});
