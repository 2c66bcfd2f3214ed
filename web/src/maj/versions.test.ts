import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';
import { DEPOT, FLUX_VERSIONS, PAGE_VERSIONS, comparerVersions, lireFluxAndroid } from './versions';

describe('comparerVersions', () => {
  it.each([
    ['0.7.4', '0.7.5', -1],
    ['0.7.5', '0.7.5', 0],
    ['0.7.5-rc1', '0.7.5', 0],
    ['0.7.6', '0.7.5', 1],
    ['v0.8', '0.7.5', 1],
    ['v1.0.0', '0.7.5', 1],
    ['0.7.10', '0.7.9', 1],
    ['1.0', '1.0.0.0', 0],
    ['0.7.x', '0.7.0', 0],
  ])('%s against %s has the sign %i, and the other way round the opposite one', (a, b, signe) => {
    expect(Math.sign(comparerVersions(a, b))).toBe(signe);
    expect(Math.sign(comparerVersions(b, a))).toBe(-signe || 0);
  });
});

describe('the release addresses', () => {
  it('are those the desktop build is configured with', () => {
    const reglages = readFileSync(new URL('../../../desktop/cadriciel/extensions/reglages.cmake', import.meta.url), 'utf8');
    expect(reglages).toContain(`set(TARVANE_DEPOT "${DEPOT}"`);
    expect(FLUX_VERSIONS.endsWith('/raw/branch/versions/latest.json')).toBe(true);
    expect(PAGE_VERSIONS.endsWith('/src/branch/versions')).toBe(true);
  });
});

describe('the Android entry of the release feed', () => {
  const sha = 'ab'.repeat(32);
  const flux = (android: unknown) => ({
    version: '0.7.6',
    notes: '- Volets plus rapides',
    pub_date: '2026-12-30T09:00:00Z',
    platforms: { 'linux-x86_64': { url: 'https://x/y', signature: 's' }, android },
  });

  it('gives the version and keeps the package, from text or from parsed JSON', () => {
    const entree = { url: 'https://exemple.fr/tarvane.apk', sha256: sha.toUpperCase(), taille: 4_600_000 };
    const attendu = {
      version: { version: '0.7.6', notes: '- Volets plus rapides', date: '2026-12-30T09:00:00Z', taille: 4_600_000 },
      paquet: { url: 'https://exemple.fr/tarvane.apk', sha256: sha },
    };
    expect(lireFluxAndroid(flux(entree))).toEqual(attendu);
    expect(lireFluxAndroid(JSON.stringify(flux(entree)))).toEqual(attendu);
    expect(lireFluxAndroid({ version: '0.7.6', platforms: { android: { url: 'https://a/b', sha256: sha } } })).toEqual({
      version: { version: '0.7.6', notes: '', date: null, taille: null },
      paquet: { url: 'https://a/b', sha256: sha },
    });
  });

  it.each([
    ['no android entry', undefined],
    ['no sha256', { url: 'https://exemple.fr/a.apk' }],
    ['no url', { sha256: sha }],
  ])('offers nothing with %s', (_cas, entree) => {
    expect(lireFluxAndroid(flux(entree))).toBeNull();
  });

  it.each([
    ['a package over plain http', { url: 'http://exemple.fr/a.apk', sha256: sha }, 'https'],
    ['a digest that is not 64 hexadecimal characters', { url: 'https://exemple.fr/a.apk', sha256: 'abc' }, 'SHA-256'],
    ['a digest with a foreign character', { url: 'https://exemple.fr/a.apk', sha256: sha.slice(1) + 'g' }, 'SHA-256'],
  ])('refuses %s', (_cas, entree, motif) => {
    expect(() => lireFluxAndroid(flux(entree))).toThrow(motif);
  });

  it('refuses what is not a JSON object', () => {
    expect(() => lireFluxAndroid('<html>')).toThrow();
    expect(() => lireFluxAndroid([1])).toThrow();
  });
});
