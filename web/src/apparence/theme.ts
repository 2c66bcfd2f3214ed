// Colour arithmetic of the interface: background palettes, accent tones and
// contrast correction. Pure functions and constant tables only.

/** One light or dark set of a background palette. */
export interface JeuPalette {
  bg: string;
  surface: string;
  s2: string;
  s3: string;
  ink: string;
  muted: string;
  line: string;
  ciel: string;
  nuit: string;
  lame: string;
  bordLame: string;
}

export interface Palette {
  nom: string;
  clair: JeuPalette;
  sombre: JeuPalette;
}

/** The three tones of one colour as the page paints them. */
export interface TonsCouleur {
  texte: string;
  doux: string;
  encre: string;
}

export type Canaux = [number, number, number];

export const ID_PALETTES = [
  'lichen',
  'neutre',
  'ocean',
  'terre',
  'sakura',
  'minuit',
  'gameboy',
  'graphite',
  'contraste',
] as const;
export type IdPalette = (typeof ID_PALETTES)[number];

const CHAMPS_JEU = ['bg', 'surface', 's2', 's3', 'ink', 'muted', 'line', 'ciel', 'nuit', 'lame', 'bordLame'] as const;

function jeu(valeurs: string): JeuPalette {
  const v = valeurs.trim().split(/\s+/);
  const resultat = {} as JeuPalette;
  CHAMPS_JEU.forEach((champ, i) => {
    resultat[champ] = v[i] ?? '';
  });
  return resultat;
}

// Columns: bg surface s2 s3 ink muted line ciel nuit lame bordLame.
export const PALETTES: Readonly<Record<IdPalette, Readonly<Palette>>> = {
  lichen: {
    nom: 'Lichen',
    clair: jeu('#edf1ee #fafcfa #e2e9e4 #d5ded8 #13201a #56655d #c6d1ca #f7d9a2 #27306b #8e9a93 #6e7a73'),
    sombre: jeu('#0d1311 #141c19 #1b2521 #24302b #e2ece6 #8fa096 #29362f #5b4524 #12173a #55625b #3d4842'),
  },
  neutre: {
    nom: 'Neutre',
    clair: jeu('#eff0f1 #fbfbfc #e4e6e8 #d7dadd #18191b #5d6166 #cdd0d4 #dfe8f0 #2c3442 #959aa1 #73787f'),
    sombre: jeu('#111214 #18191c #202226 #2a2c31 #e6e7e9 #979aa0 #2e3035 #3a414b #14181f #565a61 #3e4248'),
  },
  ocean: {
    nom: 'Océan',
    clair: jeu('#edf3f9 #fbfdff #e1eaf3 #d2deeb #0d1b2a #4f6275 #c5d3e2 #bfe0ff #1b2a6b #8796a8 #6a798b'),
    sombre: jeu('#08121f #0f1b2b #162438 #1f3047 #e3edf7 #8aa0b8 #223650 #1d3b5c #0b1440 #4a5a6e #36455a'),
  },
  terre: {
    nom: 'Terre cuite',
    clair: jeu('#f5ede3 #fdf8f2 #ece1d3 #e0d1bf #2a1a12 #6f5a4b #dccab6 #f6d3a8 #4b2a43 #a08e7e #84715f'),
    sombre: jeu('#17100c #211813 #2c201a #382a22 #f2e6da #b29d8b #3d2e25 #5a3c22 #1f1020 #5e4f44 #463a31'),
  },
  sakura: {
    nom: 'Sakura',
    clair: jeu('#fbf0f3 #fffafb #f4e2e8 #ecd2db #2b1520 #7a5767 #ebd0da #ffd9e6 #3b2470 #b39aa8 #957b89'),
    sombre: jeu('#160d12 #20131a #2b1b24 #37232f #f7e6ee #c09aab #3d2633 #5a2b40 #1a0f33 #6a5260 #4f3a46'),
  },
  minuit: {
    nom: 'Minuit',
    clair: jeu('#eceff8 #f9faff #dfe4f3 #d0d7ec #141a33 #535d80 #c7cfe6 #c9d4ff #1e1b5e #8f97b3 #6f7796'),
    sombre: jeu('#000000 #0a0c14 #11141f #191d2b #e6e9f5 #8c93b0 #1e2335 #1a1f4a #05061a #3c4260 #2a2f48'),
  },
  gameboy: {
    nom: 'Rétro',
    clair: jeu('#c8dba3 #dbe9bd #bcd193 #aac27f #0f2a0f #3c5a2a #9cb46c #e6f0b8 #306230 #5d7a3a #3f5a26'),
    sombre: jeu('#0c1a0c #142614 #1c331c #264226 #c9e59a #86a868 #2c4a2c #3a5a2a #081408 #3f5f30 #2c4622'),
  },
  graphite: {
    nom: 'Graphite',
    clair: jeu('#eeeff1 #ffffff #e3e5e8 #d5d8dc #16181b #5b6168 #d0d3d8 #e4eadf #2b2f36 #969ba2 #74797f'),
    sombre: jeu('#0e0f11 #17181b #1f2124 #292b2f #e8e9eb #9a9ea5 #2d3034 #3a4232 #111316 #50545a #3a3d42'),
  },
  contraste: {
    nom: 'Contraste',
    clair: jeu('#ffffff #ffffff #eef0f2 #dde1e5 #000000 #3d4248 #9aa1a9 #ffe9a8 #1a1a66 #6b7178 #3d4248'),
    sombre: jeu('#000000 #0d0d0d #1a1a1a #262626 #ffffff #c4c8cc #5a5f66 #6b5410 #000033 #6b7178 #9aa1a9'),
  },
};

/** Full and soft tone of a known colour, in light and in dark mode. */
export interface TonsConnus {
  clair: readonly [string, string];
  sombre: readonly [string, string];
}

// Columns: light full, light soft, dark full, dark soft.
const TABLE_TONS = `
#1d7a54 #1d7a54 #d2e9dd #58c493 #163628
#2c628f #2c628f #d5e3f0 #7fb2e0 #17293a
#a4502a #a4502a #f3ddd1 #e79470 #3a2117
#a9620a #a9620a #f5e2c3 #f0b04c #382912
#4049a0 #4049a0 #dcdff5 #9aa3f0 #222649
#0b6bcb #0b62b8 #d6e7f8 #5cb2ff #12304f
#c2410c #b93d0b #fbe1d3 #ff9b6b #3d2014
#4f46e5 #4338ca #e0e0fb #a5a1ff #25235a
#b4532a #a84c25 #f6dccd #f39066 #45251a
#b7791f #8a5a0c #f6e5c2 #f2c35b #3d2f12
#7b3f61 #7b3f61 #f0dbe6 #e3a3c6 #3d2232
#c2185b #b0154f #fadbe7 #ff8fbd #4a1a30
#d97706 #a14c05 #fde8cc #ffb35c #402810
#6d28d9 #6025c4 #e9defb #c3a3ff #2f1f55
#6d5dfc #5646e0 #e3e0ff #a99fff #211c4d
#d4a017 #7d5f00 #f6ecc6 #f5d061 #2e2610
#2563eb #1d4ed8 #dce6fd #86a8ff #142247
#306230 #24502a #bcd690 #9bd35a #22401f
#8b5e00 #6a4700 #e6dca0 #e8c95a #3a3415
#1f4e5f #1a4353 #b6d3c3 #7fc8d8 #163238
#4d7c0f #3f6a0a #e3efcf #a3e635 #26360f
#ea580c #b3420a #fde4d4 #ff9a5c #3d2212
#1d4ed8 #1d4ed8 #dde6fc #8fb0ff #15244d
#0047b3 #0047b3 #dce8ff #8cb8ff #0d2347
#a14d00 #8f4300 #ffe6cc #ffb366 #3d2000
#3a1d8f #3a1d8f #e6dfff #c4b0ff #251a52
`;

function tableTons(texte: string): Record<string, TonsConnus> {
  const table: Record<string, TonsConnus> = {};
  for (const ligne of texte.trim().split('\n')) {
    const [cle, cp, cd, sp, sd] = ligne.trim().split(/\s+/) as [string, string, string, string, string];
    table[cle] = { clair: [cp, cd], sombre: [sp, sd] };
  }
  return table;
}

/** Hand-tuned tones of the colours of the built-in presets and the swatches. */
export const TONS_ACCENT: Readonly<Record<string, Readonly<TonsConnus>>> = tableTons(TABLE_TONS);

const COULEUR_DE_SECOURS: Canaux = [29, 122, 84];

/** Reads a colour text leniently: three digits, either case, junk after the digits. */
export function lireCouleur(couleur: string): Canaux {
  let t = String(couleur).replace('#', '').trim();
  if (t.length === 3) t = t.replace(/./g, (c) => c + c);
  const chiffres = /^[0-9a-fA-F]+/.exec(t.slice(0, 6));
  if (!chiffres) return [...COULEUR_DE_SECOURS];
  const n = parseInt(chiffres[0], 16);
  return [(n >> 16) & 255, (n >> 8) & 255, n & 255];
}

function deuxChiffres(c: number): string {
  const v = Math.round(Math.min(255, Math.max(0, c)));
  return v.toString(16).padStart(2, '0');
}

/** Writes three channels as "#" and six lower-case digits. */
export function versHex(r: number, g: number, b: number): string {
  return '#' + deuxChiffres(r) + deuxChiffres(g) + deuxChiffres(b);
}

/** Colour a moved toward colour b by the fraction f (not clamped). */
export function melanger(a: string, b: string, f: number): string {
  const [ar, ag, ab] = lireCouleur(a);
  const [br, bg, bb] = lireCouleur(b);
  return versHex(ar + (br - ar) * f, ag + (bg - ag) * f, ab + (bb - ab) * f);
}

export function canalLineaire(c: number): number {
  const v = c / 255;
  return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4);
}

export function luminance(couleur: string): number {
  const [r, g, b] = lireCouleur(couleur);
  return 0.2126 * canalLineaire(r) + 0.7152 * canalLineaire(g) + 0.0722 * canalLineaire(b);
}

export function rapportContraste(a: string, b: string): number {
  const la = luminance(a);
  const lb = luminance(b);
  return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05);
}

/**
 * The colour itself when it already reads on the background, else the first
 * step toward black or white (by 0.05) that does, else the pure target.
 */
export function assurerContraste(couleur: string, fond: string, seuil = 4.5): string {
  if (rapportContraste(couleur, fond) >= seuil) return couleur;
  const cible = luminance(fond) > 0.4 ? '#000000' : '#ffffff';
  // Summed in double precision on purpose: the twentieth step exceeds 1, so
  // the tries run from 0.05 to 0.95.
  for (let f = 0.05; f <= 1; f += 0.05) {
    const candidat = melanger(couleur, cible, f);
    if (rapportContraste(candidat, fond) >= seuil) return candidat;
  }
  return cible;
}

/** Ink of a text drawn on a fill of the given colour. */
export function encrePour(fond: string): string {
  return rapportContraste('#ffffff', fond) >= rapportContraste('#05130c', fond) ? '#ffffff' : '#05130c';
}

const PARTS_TEINTE = { bg: 0.07, surface: 0.03, s2: 0.1, s3: 0.14, ink: 0.08, muted: 0.18, line: 0.18 } as const;

export function teinterPalette(jeuPalette: Readonly<JeuPalette>, couleur: string): JeuPalette {
  const resultat: JeuPalette = { ...jeuPalette };
  for (const [champ, part] of Object.entries(PARTS_TEINTE) as [keyof typeof PARTS_TEINTE, number][]) {
    resultat[champ] = melanger(jeuPalette[champ], couleur, part);
  }
  return resultat;
}

function copiePalette(p: Readonly<Palette>): Palette {
  return { nom: p.nom, clair: { ...p.clair }, sombre: { ...p.sombre } };
}

/** The palette of a background choice; "accent" is `neutre` tinted by the main colour. */
export function paletteDuFond(fond: string, accent: string): Palette {
  if (fond === 'accent') {
    return {
      nom: '',
      clair: teinterPalette(PALETTES.neutre.clair, accent),
      sombre: teinterPalette(PALETTES.neutre.sombre, accent),
    };
  }
  const p = Object.hasOwn(PALETTES, fond) ? PALETTES[fond as IdPalette] : PALETTES.lichen;
  return copiePalette(p);
}

/** The three tones of a colour on a palette set, in light or dark mode. */
export function tonsAccent(couleur: string, jeuPalette: Readonly<JeuPalette>, sombre: boolean): TonsCouleur {
  const cle = String(couleur).toLowerCase();
  if (Object.hasOwn(TONS_ACCENT, cle)) {
    const [plein, doux] = (TONS_ACCENT[cle] as TonsConnus)[sombre ? 'sombre' : 'clair'];
    const texte = assurerContraste(plein, doux, 4.5);
    return { texte, doux, encre: encrePour(texte) };
  }
  // A free colour is first written in its canonical form, so that every
  // colour this function gives out is "#" and six lower-case digits.
  const canonique = versHex(...lireCouleur(couleur));
  const base = sombre ? melanger(canonique, '#ffffff', 0.35) : canonique;
  const plein = assurerContraste(base, jeuPalette.surface, 4.5);
  const doux = melanger(jeuPalette.surface, canonique, 0.2);
  const texte = assurerContraste(plein, doux, 4.5);
  return { texte, doux, encre: encrePour(texte) };
}
