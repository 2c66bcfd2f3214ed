import { describe, expect, it } from 'vitest';
import {
  ACCENTS_AVATAR,
  ACCESSOIRES_AVATAR,
  AVATAR_DEFAUT,
  BOUCHES_AVATAR,
  CHAMPS_AVATAR,
  CORPS_AVATAR,
  FONDS_AVATAR,
  LIBELLES_AVATAR,
  MOTIFS_AVATAR,
  YEUX_AVATAR,
  avatarAleatoire,
  avatarParDefaut,
  dessinerAvatar,
  grilleAvatar,
  normaliserAvatar,
  nuancer,
  type DescriptionAvatar,
} from './avatar';

const cellules = (d: string) => d.split('z').length - 1;

describe('tables', () => {
  it('labels and colour tables share their keys in order', () => {
    expect(Object.keys(LIBELLES_AVATAR.corps)).toEqual(Object.keys(CORPS_AVATAR));
    expect(Object.keys(LIBELLES_AVATAR.fond)).toEqual(Object.keys(FONDS_AVATAR));
    expect(Object.keys(LIBELLES_AVATAR.accent)).toEqual(Object.keys(ACCENTS_AVATAR));
    expect(Object.keys(LIBELLES_AVATAR.yeux)).toEqual(Object.keys(YEUX_AVATAR));
    expect(Object.keys(LIBELLES_AVATAR.bouche)).toEqual(Object.keys(BOUCHES_AVATAR));
    expect(Object.keys(LIBELLES_AVATAR.motif)).toEqual(Object.keys(MOTIFS_AVATAR));
    expect(Object.keys(LIBELLES_AVATAR.accessoire)).toEqual(Object.keys(ACCESSOIRES_AVATAR));
  });
});

describe('nuancer', () => {
  it.each([
    { couleur: '#58C493', t: -0.62, attendu: '#214a38' },
    { couleur: '#58C493', t: 0.62, attendu: '#c0e9d6' },
    { couleur: '#000000', t: 0.5, attendu: '#808080' },
    { couleur: '#ffffff', t: -1, attendu: '#000000' },
    { couleur: '#102030', t: 0, attendu: '#102030' },
  ])('nuancer($couleur, $t) = $attendu', ({ couleur, t, attendu }) => {
    expect(nuancer(couleur, t)).toBe(attendu);
  });
});

describe('avatarParDefaut', () => {
  it.each([
    { graine: '', corps: 'lichen' },
    { graine: 'abc', corps: 'lavande' },
    // Without the unsigned 32-bit reduction this seed would land on "sable".
    { graine: 'utilisateur-42', corps: 'lavande' },
    // One astral character counts as one code point (its first code unit).
    { graine: '😀', corps: Object.keys(CORPS_AVATAR)[0xd83d % 10] },
  ])('"$graine" gives body $corps and the default elsewhere', ({ graine, corps }) => {
    expect(avatarParDefaut(graine)).toEqual({ ...AVATAR_DEFAUT, corps });
  });
});

describe('normaliserAvatar', () => {
  const defaut = avatarParDefaut('m7');
  const complet: DescriptionAvatar = {
    corps: 'ciel',
    fond: 'aube',
    yeux: 'coeur',
    bouche: 'langue',
    motif: 'taches',
    accessoire: 'lunettes',
    accent: 'noir',
  };
  const herite = Object.create({ corps: 'ciel' }) as object;
  it.each([
    { cas: 'absent', valeur: undefined, attendu: defaut },
    { cas: 'null', valeur: null, attendu: defaut },
    { cas: 'a text', valeur: 'ciel', attendu: defaut },
    { cas: 'a number', valeur: 42, attendu: defaut },
    { cas: 'a list', valeur: ['ciel'], attendu: defaut },
    { cas: 'a complete description', valeur: complet, attendu: complet },
    { cas: 'an accent key as body', valeur: { corps: 'violet' }, attendu: defaut },
    { cas: 'wrong types', valeur: { corps: 3, fond: ['aube'], yeux: { rond: 1 }, motif: null }, attendu: defaut },
    { cas: 'prototype keys as values', valeur: { corps: '__proto__', fond: 'constructor', yeux: 'toString', bouche: 'hasOwnProperty' }, attendu: defaut },
    { cas: 'an inherited field', valeur: herite, attendu: defaut },
    { cas: 'a parsed __proto__ field', valeur: JSON.parse('{"__proto__":{"corps":"ciel"},"fond":"aube"}'), attendu: { ...defaut, fond: 'aube' } },
    { cas: 'extra keys', valeur: { corps: 'ciel', script: '<x>' }, attendu: { ...defaut, corps: 'ciel' } },
    {
      cas: 'a field that throws when read',
      valeur: Object.defineProperty({ fond: 'aube' }, 'corps', { enumerable: true, get: () => { throw new Error('piège'); } }),
      attendu: { ...defaut, fond: 'aube' },
    },
  ])('$cas', ({ valeur, attendu }) => {
    const resultat = normaliserAvatar(valeur, 'm7');
    expect(resultat).toEqual(attendu);
    expect(Object.keys(resultat)).toEqual([...CHAMPS_AVATAR]);
  });

  it('defaults to the empty seed', () => {
    expect(normaliserAvatar(undefined)).toEqual(AVATAR_DEFAUT);
  });
});

describe('avatarAleatoire', () => {
  it.each([
    {
      hasard: 0,
      attendu: { corps: 'lichen', fond: 'nuit', yeux: 'rond', bouche: 'neutre', motif: 'aucun', accessoire: 'aucun', accent: 'rouge' },
    },
    {
      hasard: 0.999,
      attendu: { corps: 'ardoise', fond: 'ardoise', yeux: 'etoile', bouche: 'surpris', motif: 'taches', accessoire: 'echarpe', accent: 'noir' },
    },
  ])('with a constant draw of $hasard', ({ hasard, attendu }) => {
    expect(avatarAleatoire(() => hasard)).toEqual(attendu);
  });

  it('always gives a valid description', () => {
    for (let i = 0; i < 200; i++) {
      const a = avatarAleatoire();
      expect(normaliserAvatar(a, 'x')).toEqual(a);
    }
  });
});

describe('dessinerAvatar', () => {
  it('draws the default avatar as the five known layers', () => {
    const { fond, calques } = dessinerAvatar(AVATAR_DEFAUT);
    expect(fond).toBe('#243142');
    expect(calques.map((c) => [c.couleur, cellules(c.d)])).toEqual([
      ['#214a38', 85],
      ['#58C493', 161],
      ['#FFFFFF', 30],
      ['#121614', 8],
      ['#c0e9d6', 51],
    ]);
    expect(calques[0]!.d.startsWith('M6 2h1v1h-1z')).toBe(true);
  });

  it('unknown keys fall back to the default drawing', () => {
    const inconnu = { corps: 'x', fond: '__proto__', yeux: 'x', bouche: 'x', motif: 'constructor', accessoire: 'x', accent: 'x' };
    expect(dessinerAvatar(inconnu)).toEqual(dessinerAvatar(AVATAR_DEFAUT));
  });

  it('the tongue at template column 24 lands in grid column 23; template column 0 is dropped', () => {
    const grille = grilleAvatar({ ...AVATAR_DEFAUT, bouche: 'langue' });
    expect([grille[11]![23], grille[12]![23], grille[13]![23], grille[12]![21]]).toEqual(['R', 'R', 'R', 'R']);
    const bonnet = grilleAvatar({ ...AVATAR_DEFAUT, accessoire: 'bonnet' });
    // Row 0 of the bobble hat starts ".NN": template column 1 → grid column 0.
    expect(bonnet[0]!.slice(0, 3)).toEqual(['N', 'N', null]);
  });

  it.each([
    { accessoire: 'echarpe', rangees: [14, 15, 16, 17, 18] },
    { accessoire: 'noeud', rangees: [15, 16, 17] },
  ])('$accessoire paints accent colours over rows $rangees', ({ accessoire, rangees }) => {
    const grille = grilleAvatar({ ...AVATAR_DEFAUT, accessoire });
    const lignesAccent = grille.flatMap((r, y) => (r.some((l) => l === 'A' || l === 'a') ? [y] : []));
    expect(lignesAccent).toEqual(rangees);
    const dessin = dessinerAvatar({ ...AVATAR_DEFAUT, accessoire, accent: 'bleu' });
    expect(dessin.calques.map((c) => c.couleur)).toEqual(expect.arrayContaining(['#3B82F6', nuancer('#3B82F6', -0.35)]));
  });

  it.each([
    { motif: 'rayures', test: (_x: number, y: number) => y === 15 || y === 18 || y === 21 },
    { motif: 'taches', test: (x: number, y: number) => (7 * (x + 1) + 13 * y) % 11 === 0 },
  ])('the $motif pattern darkens exactly the body cells it selects', ({ motif, test }) => {
    const base = grilleAvatar(AVATAR_DEFAUT);
    const grille = grilleAvatar({ ...AVATAR_DEFAUT, motif });
    grille.forEach((rangee, y) =>
      rangee.forEach((lettre, x) => {
        if (base[y]![x] !== 'B') expect(lettre).toBe(base[y]![x]);
        else expect(lettre).toBe(test(x, y) ? 'D' : 'B');
      }),
    );
    expect(grille.flat().filter((l) => l === 'D').length).toBeGreaterThan(0);
  });

  it('same colours share one path whatever their letters (eye white and highlight)', () => {
    const { calques } = dessinerAvatar(AVATAR_DEFAUT);
    expect(calques.filter((c) => c.couleur === '#FFFFFF')).toHaveLength(1);
    const blancs = grilleAvatar(AVATAR_DEFAUT).flat().filter((l) => l === 'E' || l === 'W').length;
    expect(blancs).toBe(30);
  });
});
