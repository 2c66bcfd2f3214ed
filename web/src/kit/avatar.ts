/**
 * Pixel avatars: the description record, its option tables and labels, the
 * default and random avatars, the repair of a stored description and the
 * drawing into coloured layers.
 */

export interface DescriptionAvatar {
  corps: string;
  fond: string;
  yeux: string;
  bouche: string;
  motif: string;
  accessoire: string;
  accent: string;
}

export type ChampAvatar = keyof DescriptionAvatar;

export const CHAMPS_AVATAR: readonly ChampAvatar[] = ['corps', 'fond', 'yeux', 'bouche', 'motif', 'accessoire', 'accent'];

export const CORPS_AVATAR: Readonly<Record<string, string>> = {
  lichen: '#58C493',
  menthe: '#7ED9B5',
  lagon: '#2EB8B0',
  ciel: '#5DA9E9',
  lavande: '#A78BFA',
  framboise: '#E8658F',
  corail: '#FF8466',
  soleil: '#F2C14E',
  sable: '#D6B48C',
  ardoise: '#8A99AD',
};

export const FONDS_AVATAR: Readonly<Record<string, string>> = {
  nuit: '#243142',
  foret: '#1E3A2F',
  aube: '#FDE3D3',
  brume: '#DCEBFA',
  lilas: '#ECE6FD',
  citron: '#FBF3C8',
  menthe: '#DDF3E7',
  ardoise: '#4A5568',
};

export const ACCENTS_AVATAR: Readonly<Record<string, string>> = {
  rouge: '#E5484D',
  jaune: '#F5C518',
  bleu: '#3B82F6',
  violet: '#8B5CF6',
  rose: '#EC4899',
  blanc: '#F4F4F5',
  noir: '#26292E',
};

export const LIBELLES_AVATAR: Readonly<Record<ChampAvatar, Readonly<Record<string, string>>>> = {
  corps: {
    lichen: 'Lichen',
    menthe: 'Menthe',
    lagon: 'Lagon',
    ciel: 'Ciel',
    lavande: 'Lavande',
    framboise: 'Framboise',
    corail: 'Corail',
    soleil: 'Soleil',
    sable: 'Sable',
    ardoise: 'Ardoise',
  },
  fond: {
    nuit: 'Nuit',
    foret: 'Forêt',
    aube: 'Aube',
    brume: 'Brume',
    lilas: 'Lilas',
    citron: 'Citron',
    menthe: 'Menthe',
    ardoise: 'Ardoise',
  },
  yeux: { rond: 'Ronds', malin: 'Malin', endormi: 'Endormi', content: 'Content', coeur: 'Cœur', etoile: 'Étoile' },
  bouche: { neutre: 'Neutre', sourire: 'Sourire', langue: 'Langue', surpris: 'Surpris' },
  motif: { aucun: 'Aucun', points: 'Points', rayures: 'Rayures', taches: 'Taches' },
  accessoire: {
    aucun: 'Aucun',
    casquette: 'Casquette',
    couronne: 'Couronne',
    bonnet: 'Bonnet',
    fleur: 'Fleur',
    noeud: 'Nœud',
    lunettes: 'Lunettes',
    echarpe: 'Écharpe',
  },
  accent: {
    rouge: 'Rouge',
    jaune: 'Jaune',
    bleu: 'Bleu',
    violet: 'Violet',
    rose: 'Rose',
    blanc: 'Blanc',
    noir: 'Noir',
  },
};

export const AVATAR_DEFAUT: Readonly<DescriptionAvatar> = Object.freeze({
  corps: 'lichen',
  fond: 'nuit',
  yeux: 'rond',
  bouche: 'neutre',
  motif: 'aucun',
  accessoire: 'aucun',
  accent: 'rouge',
});

export const COULEURS_FIXES_AVATAR: Readonly<Record<string, string>> = {
  E: '#FFFFFF',
  W: '#FFFFFF',
  P: '#121614',
  R: '#E5484D',
  Y: '#F5C518',
  y: '#B8860B',
  K: '#15181C',
  F: '#F472B6',
  N: '#F4F4F5',
};

export const GABARIT_AVATAR: readonly string[] = [
  '........................',
  '........................',
  '.......OOOOOO...........',
  '.....OOBBBBBBOO.........',
  '....OBBBBBBBBBBOOO......',
  '...OBBBOOOOOBBBBBBOO....',
  '...OBBOEEEEEOBBBBBBBOO..',
  '..OBBOEEEEEEEOBBBBBBBBO.',
  '..OBBOEEEPPPEOBBBBBBBBBO',
  '..OBBOEEEPPPEOBBBBBBBOBO',
  '..OBBOEEEPPPEOBBBBBBBBBO',
  '..OBBBOEEEEEOBBBBBBBBBO.',
  '..OBBBBOOOOOBBBBOOOOOO..',
  '..OBBBBBBBBBBLLLLLLLO...',
  '..OBBBBBBBBLLLLLLLOO....',
  '...OBBBBBBLLLLLOOO......',
  '...OBBBBBBLLLLO.........',
  '....OBBBBBLLLLO.........',
  '....OBBBBBLLLLO.........',
  '.....OBBBBBLLLLO........',
  '.....OBBBBBLLLLO........',
  '......OBBBBBLLLLO.......',
  '......OBBBBBLLLLO.......',
  '......OBBBBBLLLLO.......',
];

export const YEUX_AVATAR: Readonly<Record<string, readonly string[]>> = {
  rond: ['..OOOOO..', '.OEEEEEO.', 'OEEEEEEEO', 'OEEEWPPEO', 'OEEEPPPEO', 'OEEEPPPEO', '.OEEEEEO.', '..OOOOO..'],
  malin: ['..OOOOO..', '.OEEEEEO.', 'OEEEEWPEO', 'OEEEEPPEO', 'OEEEEEEEO', 'OEEEEEEEO', '.OEEEEEO.', '..OOOOO..'],
  endormi: ['..OOOOO..', '.OBBBBBO.', 'OBBBBBBBO', 'OOOOOOOOO', 'OEEEWPPEO', 'OEEEPPPEO', '.OEEEEEO.', '..OOOOO..'],
  content: ['..BBBBB..', '.BBBBBBB.', 'BBBBBBBBB', 'BBOOOOOBB', 'BOBBBBBOB', 'BBBBBBBBB', '.BBBBBBB.', '..BBBBB..'],
  coeur: ['..OOOOO..', '.OEEEEEO.', 'OEERERREO', 'OERRRRREO', 'OEERRREEO', 'OEEEREEEO', '.OEEEEEO.', '..OOOOO..'],
  etoile: ['..OOOOO..', '.OEEEEEO.', 'OEEEYEEEO', 'OEEYYYEEO', 'OEEEYEEEO', 'OEEEEEEEO', '.OEEEEEO.', '..OOOOO..'],
};

export type PixelAvatar = readonly [x: number, y: number, lettre: string];

export const BOUCHES_AVATAR: Readonly<Record<string, readonly PixelAvatar[]>> = {
  neutre: [],
  sourire: [
    [16, 12, 'B'],
    [15, 11, 'O'],
    [16, 11, 'O'],
    [14, 10, 'O'],
  ],
  langue: [
    [22, 12, 'R'],
    [23, 12, 'R'],
    [24, 12, 'R'],
    [24, 11, 'R'],
    [24, 13, 'R'],
  ],
  surpris: [
    [17, 12, 'P'],
    [18, 12, 'P'],
    [19, 12, 'P'],
    [20, 12, 'P'],
    [16, 13, 'O'],
    [17, 13, 'R'],
    [18, 13, 'R'],
    [19, 13, 'R'],
    [20, 13, 'O'],
  ],
};

export const ACCESSOIRES_AVATAR: Readonly<Record<string, Readonly<Record<number, string>>>> = {
  aucun: {},
  casquette: {
    1: '.......aaaaaa...........',
    2: '.....aAAAAAAAa..........',
    3: '....aAAAAAAAAAa.........',
    4: '...aaaaaaaaaaaaaaaaa....',
  },
  couronne: {
    0: '......Y..Y..Y...........',
    1: '......YY.YY.YY..........',
    2: '......YYYYYYYYY.........',
    3: '......yyyyyyyyy.........',
  },
  bonnet: {
    0: '.NN...RRRR..............',
    1: '.NNRRRRRRRRR............',
    2: '...RRRRRRRRRRR..........',
    3: '...NNNNNNNNNNNNN........',
  },
  fleur: {
    0: '..........F.............',
    1: '.........FYF............',
    2: '..........F.............',
  },
  noeud: {
    15: '.........aa...aa........',
    16: '.........AAAaAAA........',
    17: '.........aa...aa........',
  },
  lunettes: {
    7: '.....KKKKKKKKK..........',
    8: '..KKKKKKNNKKKKK.........',
    9: '.....KKKKKKKKKK.........',
    10: '......KKKKKKKK..........',
  },
  echarpe: {
    14: '..aAAAAAAAAAAAa.........',
    15: '...aAAAAAAAAAa..........',
    16: '...AAa..................',
    17: '...AAa..................',
    18: '...AAa..................',
  },
};

export const POINTS_AVATAR: readonly (readonly [number, number])[] = [
  [9, 3],
  [12, 4],
  [16, 5],
  [18, 7],
  [15, 9],
  [19, 10],
  [4, 10],
  [5, 14],
  [7, 16],
  [6, 19],
  [9, 21],
  [8, 13],
  [3, 7],
];

function estPoint(x: number, y: number): boolean {
  return POINTS_AVATAR.some(([px, py]) => py === y && (px === x || px === x - 1));
}

export const MOTIFS_AVATAR: Readonly<Record<string, (x: number, y: number) => boolean>> = {
  aucun: () => false,
  points: estPoint,
  rayures: (_x, y) => y >= 13 && y % 3 === 0,
  taches: (x, y) => (7 * x + 13 * y) % 11 === 0,
};

/** Own-property lookup: keys such as `__proto__` or `constructor` never match. */
function entree<T>(table: Readonly<Record<string, T>>, cle: unknown): T | undefined {
  return typeof cle === 'string' && Object.hasOwn(table, cle) ? table[cle] : undefined;
}

/** Darkens (t < 0) toward black or lightens (t > 0) toward white a "#RRGGBB" colour. */
export function nuancer(couleur: string, t: number): string {
  let resultat = '#';
  for (let i = 0; i < 3; i++) {
    const c = parseInt(couleur.slice(1 + 2 * i, 3 + 2 * i), 16);
    const v = t < 0 ? c * (1 + t) : c + (255 - c) * t;
    resultat += Math.min(255, Math.max(0, Math.floor(v + 0.5)))
      .toString(16)
      .padStart(2, '0');
  }
  return resultat;
}

/** Hash of the seed over its code points, in unsigned 32-bit arithmetic. */
export function empreinte(graine: string): number {
  let h = 0;
  for (const caractere of graine) h = (Math.imul(h, 31) + caractere.charCodeAt(0)) >>> 0;
  return h;
}

export function avatarParDefaut(graine: string): DescriptionAvatar {
  const cles = Object.keys(CORPS_AVATAR);
  return { ...AVATAR_DEFAUT, corps: cles[empreinte(graine) % cles.length] ?? AVATAR_DEFAUT.corps };
}

/** A complete description from whatever was stored: unknown keys, wrong types and missing fields keep the default. */
export function normaliserAvatar(stocke?: unknown, graine = ''): DescriptionAvatar {
  const resultat = avatarParDefaut(graine);
  if (stocke === null || typeof stocke !== 'object') return resultat;
  for (const champ of CHAMPS_AVATAR) {
    try {
      if (!Object.hasOwn(stocke, champ)) continue;
      const valeur: unknown = (stocke as Record<string, unknown>)[champ];
      if (typeof valeur === 'string' && Object.hasOwn(LIBELLES_AVATAR[champ], valeur)) resultat[champ] = valeur;
    } catch {
      // A value that cannot even be read keeps the default.
    }
  }
  return resultat;
}

function tirer<T>(liste: readonly T[], hasard: () => number): T {
  const i = Math.min(liste.length - 1, Math.floor(hasard() * liste.length));
  return liste[i] as T;
}

export function avatarAleatoire(hasard: () => number = Math.random): DescriptionAvatar {
  return {
    corps: tirer(Object.keys(CORPS_AVATAR), hasard),
    fond: tirer(Object.keys(FONDS_AVATAR), hasard),
    yeux: tirer(Object.keys(YEUX_AVATAR), hasard),
    bouche: tirer(Object.keys(BOUCHES_AVATAR), hasard),
    motif: tirer(Object.keys(MOTIFS_AVATAR), hasard),
    accessoire: hasard() < 0.3 ? 'aucun' : tirer(Object.keys(ACCESSOIRES_AVATAR), hasard),
    accent: tirer(Object.keys(ACCENTS_AVATAR), hasard),
  };
}

export const TAILLE_AVATAR = 24;

/** The 24 by 24 grid of letters (null for empty cells) of a description. */
export function grilleAvatar(avatar: DescriptionAvatar): (string | null)[][] {
  const grille: (string | null)[][] = Array.from({ length: TAILLE_AVATAR }, () =>
    Array<string | null>(TAILLE_AVATAR).fill(null),
  );
  // The figure sits one column left of its template coordinates.
  const poser = (x: number, y: number, lettre: string | undefined) => {
    if (lettre === undefined || lettre === '.') return;
    const gx = x - 1;
    if (gx < 0 || gx >= TAILLE_AVATAR || y < 0 || y >= TAILLE_AVATAR) return;
    const rangee = grille[y];
    if (rangee) rangee[gx] = lettre;
  };

  const motif = entree(MOTIFS_AVATAR, avatar.motif) ?? MOTIFS_AVATAR.aucun!;
  GABARIT_AVATAR.forEach((ligne, y) => {
    for (let x = 0; x < ligne.length; x++) {
      const lettre = ligne[x];
      poser(x, y, lettre === 'B' && motif(x, y) ? 'D' : lettre);
    }
  });

  const yeux = entree(YEUX_AVATAR, avatar.yeux) ?? YEUX_AVATAR.rond!;
  yeux.forEach((ligne, j) => {
    for (let i = 0; i < ligne.length; i++) poser(5 + i, 5 + j, ligne[i]);
  });

  for (const [x, y, lettre] of entree(BOUCHES_AVATAR, avatar.bouche) ?? []) poser(x, y, lettre);

  const accessoire = entree(ACCESSOIRES_AVATAR, avatar.accessoire) ?? {};
  for (const [rangee, ligne] of Object.entries(accessoire)) {
    for (let i = 0; i < ligne.length; i++) poser(i, Number(rangee), ligne[i]);
  }
  return grille;
}

export interface CalqueAvatar {
  couleur: string;
  d: string;
}

export interface DessinAvatar {
  fond: string;
  calques: CalqueAvatar[];
}

export function dessinerAvatar(avatar: DescriptionAvatar): DessinAvatar {
  const corps = entree(CORPS_AVATAR, avatar.corps) ?? CORPS_AVATAR.lichen!;
  const accent = entree(ACCENTS_AVATAR, avatar.accent) ?? ACCENTS_AVATAR.rouge!;
  const couleurs: Record<string, string> = {
    ...COULEURS_FIXES_AVATAR,
    B: corps,
    O: nuancer(corps, -0.62),
    L: nuancer(corps, 0.62),
    D: nuancer(corps, -0.22),
    A: accent,
    a: nuancer(accent, -0.35),
  };
  const chemins = new Map<string, string>();
  grilleAvatar(avatar).forEach((rangee, y) => {
    rangee.forEach((lettre, x) => {
      const couleur = lettre === null ? undefined : entree(couleurs, lettre);
      if (couleur === undefined) return;
      chemins.set(couleur, (chemins.get(couleur) ?? '') + `M${x} ${y}h1v1h-1z`);
    });
  });
  return {
    fond: entree(FONDS_AVATAR, avatar.fond) ?? FONDS_AVATAR.nuit!,
    calques: [...chemins].map(([couleur, d]) => ({ couleur, d })),
  };
}
