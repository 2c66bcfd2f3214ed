import { describe, expect, it } from 'vitest';
import {
  ID_PALETTES,
  PALETTES,
  TONS_ACCENT,
  assurerContraste,
  encrePour,
  lireCouleur,
  melanger,
  paletteDuFond,
  rapportContraste,
  tonsAccent,
  versHex,
} from './theme';

const LICHEN = PALETTES.lichen;

describe('tones of the worked examples', () => {
  // colour, dark mode, texte, doux, encre
  const cas: [string, boolean, string, string, string][] = [
    ['#1d7a54', false, '#1a6e4c', '#d2e9dd', '#ffffff'],
    ['#a9620a', false, '#905309', '#f5e2c3', '#ffffff'],
    ['#4049a0', false, '#4049a0', '#dcdff5', '#ffffff'],
    ['#1d7a54', true, '#58c493', '#163628', '#05130c'],
    ['#a9620a', true, '#f0b04c', '#382912', '#05130c'],
    ['#4049a0', true, '#9aa3f0', '#222649', '#05130c'],
    ['#a4502a', false, '#9c4c28', '#f3ddd1', '#ffffff'],
    ['#b4532a', false, '#a04823', '#f6dccd', '#ffffff'],
    ['#7b4fb0', false, '#754ba7', '#e1d9eb', '#ffffff'],
    ['#7b4fb0', true, '#a98dcc', '#292637', '#05130c'],
    ['#ffff00', false, '#737300', '#fbfdc8', '#ffffff'],
    ['#ffff00', true, '#ffff59', '#434914', '#05130c'],
    // Table lookup ignores case.
    ['#1D7A54', false, '#1a6e4c', '#d2e9dd', '#ffffff'],
    ['#1D7A54', true, '#58c493', '#163628', '#05130c'],
  ];
  it.each(cas)('%s dark=%s', (couleur, sombre, texte, doux, encre) => {
    expect(tonsAccent(couleur, sombre ? LICHEN.sombre : LICHEN.clair, sombre)).toEqual({ texte, doux, encre });
  });

  it('derives the tones of a three-digit form by rule, not from the table', () => {
    // #1d7 is #11dd77, a free colour: its soft tone is the surface a fifth of the way to it.
    const tons = tonsAccent('#1d7', LICHEN.clair, false);
    expect(tons.doux).toBe(melanger(LICHEN.clair.surface, '#11dd77', 0.2));
    expect(tons.doux).not.toBe(TONS_ACCENT['#1d7a54']?.clair[1]);
    expect(tons).toEqual(tonsAccent('#11DD77', LICHEN.clair, false));
  });

  it('uses the soft tone of the table whatever the palette', () => {
    expect(tonsAccent('#1d7a54', PALETTES.contraste.sombre, true)).toEqual(tonsAccent('#1d7a54', LICHEN.sombre, true));
  });
});

describe('colour arithmetic', () => {
  it.each([
    ['#abc', [170, 187, 204]],
    ['#ABC', [170, 187, 204]],
    ['zzz', [29, 122, 84]],
    ['', [29, 122, 84]],
    ['#12345', [1, 35, 69]],
    ['  #1d7a54  ', [29, 122, 84]],
    ['#FF8000', [255, 128, 0]],
    ['#ff80zz', [0, 255, 128]],
    ['#1d7a54ff', [29, 122, 84]],
  ] as const)('reads %j', (texte, canaux) => {
    expect(lireCouleur(texte)).toEqual(canaux);
  });

  it('writes rounded, clamped lower-case channels', () => {
    expect(versHex(255, 0, 127.5)).toBe('#ff0080');
    expect(versHex(-4, 300, 10.49)).toBe('#00ff0a');
    expect(versHex(171, 205, 239)).toBe('#abcdef');
  });

  it('mixes without clamping the fraction', () => {
    expect(melanger('#000000', '#ffffff', 0.5)).toBe('#808080');
    expect(melanger('#102030', '#ffffff', 0)).toBe('#102030');
    expect(melanger('#808080', '#ffffff', 2)).toBe('#ffffff');
  });

  it('measures contrast symmetrically', () => {
    expect(rapportContraste('#ffffff', '#000000')).toBe(21);
    expect(rapportContraste('#000000', '#ffffff')).toBe(21);
    expect(rapportContraste('#4049a0', '#4049a0')).toBe(1);
    expect(rapportContraste('#1d7a54', '#d2e9dd')).toBeCloseTo(4.15, 2);
  });

  it('returns a passing colour as received, and corrects toward the farther end', () => {
    expect(assurerContraste('#1D7A54', '#FFFFFF')).toBe('#1D7A54');
    expect(assurerContraste('#1d7a54', '#d2e9dd')).toBe('#1a6e4c');
    // On a dark background the correction moves toward white.
    const clair = assurerContraste('#303030', '#101010');
    expect(lireCouleur(clair)[0]).toBeGreaterThan(0x30);
    expect(rapportContraste(clair, '#101010')).toBeGreaterThanOrEqual(4.5);
  });

  it('gives the pure target when no try reaches the threshold', () => {
    // Mid grey is dark enough to aim at white, which itself reaches only 4.5:1 on it.
    expect(rapportContraste('#ffffff', '#777777')).toBeLessThan(7);
    expect(assurerContraste('#777777', '#777777', 7)).toBe('#ffffff');
    // The last try is 0.95 (#f2f2f2 on black, 18.8:1); above that only white passes.
    expect(assurerContraste('#000000', '#000000', 18.5)).toBe('#f2f2f2');
    expect(assurerContraste('#000000', '#000000', 19)).toBe('#ffffff');
  });

  it('picks the ink of a fill', () => {
    expect(encrePour('#1a6e4c')).toBe('#ffffff');
    expect(encrePour('#58c493')).toBe('#05130c');
    expect(encrePour('#000000')).toBe('#ffffff');
  });
});

describe('palettes', () => {
  it('lists nine palettes of eleven lower-case colours in choice order', () => {
    expect(Object.keys(PALETTES)).toEqual([...ID_PALETTES]);
    for (const p of Object.values(PALETTES)) {
      for (const jeu of [p.clair, p.sombre]) {
        expect(Object.keys(jeu)).toHaveLength(11);
        for (const c of Object.values(jeu)) expect(c).toMatch(/^#[0-9a-f]{6}$/);
      }
    }
    expect(Object.keys(TONS_ACCENT)).toHaveLength(26);
  });

  it('tints neutre toward the main colour for the accent background', () => {
    const p = paletteDuFond('accent', '#1d7a54');
    expect(p.clair).toEqual({
      bg: '#e0e8e6',
      surface: '#f4f7f7',
      s2: '#d0dbd9',
      s3: '#bdcdca',
      ink: '#182120',
      muted: '#516663',
      line: '#adc1bd',
      ciel: PALETTES.neutre.clair.ciel,
      nuit: PALETTES.neutre.clair.nuit,
      lame: PALETTES.neutre.clair.lame,
      bordLame: PALETTES.neutre.clair.bordLame,
    });
    expect(p.sombre.bg).toBe(melanger(PALETTES.neutre.sombre.bg, '#1d7a54', 0.07));
    expect(paletteDuFond('accent', '#c2185b').clair.bg).not.toBe(p.clair.bg);
  });

  it('hands out copies of the table entries', () => {
    const p = paletteDuFond('ocean', '#1d7a54');
    expect(p).toEqual(PALETTES.ocean);
    p.clair.bg = '#000000';
    expect(PALETTES.ocean.clair.bg).toBe('#edf3f9');
  });

  it('falls back to lichen for an id that is not a palette of its own', () => {
    expect(paletteDuFond('toString', '#1d7a54')).toEqual(PALETTES.lichen);
    expect(paletteDuFond('bleu', '#1d7a54')).toEqual(PALETTES.lichen);
  });
});

describe('every derived text reads on its soft tone', () => {
  // A small deterministic generator, so that a failure can be replayed.
  function generateur(graine: number) {
    let etat = graine >>> 0;
    return () => {
      etat = (Math.imul(etat, 1664525) + 1013904223) >>> 0;
      return etat / 2 ** 32;
    };
  }
  const hasard = generateur(20261231);
  const chiffres = () => Math.floor(hasard() * 0x1000000).toString(16).padStart(6, '0');
  const couleurs: string[] = [...Object.keys(TONS_ACCENT), '#000000', '#ffffff', '#808080', '#ff0', '#FFF'];
  for (let i = 0; i < 250; i++) {
    const c = chiffres();
    couleurs.push(i % 3 === 0 ? '#' + c.toUpperCase() : i % 7 === 0 ? '#' + c.slice(0, 3) : '#' + c);
  }
  const fonds = [...ID_PALETTES, 'accent'];

  it('for random colours on every background in both modes', () => {
    let essais = 0;
    for (const couleur of couleurs) {
      for (const fond of fonds) {
        const palette = paletteDuFond(fond, couleurs[(essais * 7) % couleurs.length] as string);
        for (const sombre of [false, true]) {
          const tons = tonsAccent(couleur, sombre ? palette.sombre : palette.clair, sombre);
          for (const c of [tons.texte, tons.doux, tons.encre]) expect(c).toMatch(/^#[0-9a-f]{6}$/);
          expect(rapportContraste(tons.texte, tons.doux)).toBeGreaterThanOrEqual(4.5);
          expect(['#ffffff', '#05130c']).toContain(tons.encre);
          essais++;
        }
      }
    }
    expect(essais).toBe(couleurs.length * fonds.length * 2);
  });
});
