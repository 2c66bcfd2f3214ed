import { describe, expect, it } from 'vitest';
import { readFileSync } from 'node:fs';

describe('version', () => {
  it('is the one the repository declares', () => {
    const fichier = readFileSync(new URL('../../VERSION', import.meta.url), 'utf8').trim();
    expect(__VERSION_TARVANE__).toBe(fichier);
    expect(fichier).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
