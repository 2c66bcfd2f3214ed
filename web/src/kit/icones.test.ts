import { describe, expect, it } from 'vitest';
import { ICONES, cheminIcone, epaisseurIcone } from './icones';

const NOMS =
  'up down sunset sunrise clock phone web touch chip home cal list people gear user sun moon auto shield key bell logout plus trash edit right left x check timer bed sparkle film door wifi refresh download power monitor copy lock pause play info pin filter mail shuffle layers flag link signal palette grip eye eye-off width column sliders reset upload share save';

describe('ICONES', () => {
  it('holds the 63 names in table order', () => {
    expect(Object.keys(ICONES)).toEqual(NOMS.split(' '));
    expect(Object.keys(ICONES)).toHaveLength(63);
  });

  it('every path is well-formed path data starting with a move', () => {
    for (const [nom, d] of Object.entries(ICONES)) {
      expect(d, nom).toMatch(/^M[\d.\-]/);
      expect(d, nom).toMatch(/^[MmLlHhVvCcSsQqTtAaZz\d.\- ]+$/);
    }
  });

  it('no two icons share a drawing', () => {
    expect(new Set(Object.values(ICONES)).size).toBe(63);
  });
});

describe('cheminIcone and epaisseurIcone', () => {
  it.each([
    { nom: 'home', chemin: ICONES.home },
    { nom: 'inconnu', chemin: '' },
    { nom: 'constructor', chemin: '' },
    { nom: '__proto__', chemin: '' },
  ])('cheminIcone($nom)', ({ nom, chemin }) => {
    expect(cheminIcone(nom)).toBe(chemin);
  });

  it.each([
    { nom: 'check', epaisseur: 1, attendu: 2.6 },
    { nom: 'up', epaisseur: 3, attendu: 2.6 },
    { nom: 'down', epaisseur: 1.8, attendu: 2.6 },
    { nom: 'home', epaisseur: 1, attendu: 1 },
    { nom: 'x', epaisseur: 1.8, attendu: 1.8 },
  ])('$nom at $epaisseur strokes at $attendu', ({ nom, epaisseur, attendu }) => {
    expect(epaisseurIcone(nom, epaisseur)).toBe(attendu);
  });
});
