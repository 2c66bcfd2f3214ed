// Appearance records of one account: design, home blocks and navigation, their
// defaults, the built-in presets, the font stacks and the repair of any stored
// or imported configuration.

import { ID_PALETTES } from './theme';

export const THEMES = ['auto', 'light', 'dark'] as const;
export const FONDS = [...ID_PALETTES, 'accent'] as const;
export const CARTES = ['ombre', 'contour', 'plat'] as const;
export const DENSITES = ['compacte', 'normale', 'aeree'] as const;
export const ETIQUETTES = ['pixel', 'normal', 'masquees'] as const;
export const BOUTONS = ['complet', 'icone'] as const;
export const LOGOS = ['embleme', 'pixel'] as const;
export const ANIMATIONS = ['completes', 'reduites', 'aucune'] as const;
export const MOTIFS = ['aucun', 'degrade', 'points', 'grille'] as const;

export const TYPES_BLOC = ['scenes', 'prochaines', 'piece', 'groupe', 'tous', 'journal'] as const;
export const COLONNES = ['principale', 'laterale'] as const;
export const LARGEURS = [3, 4, 5, 6, 7, 8, 9, 12] as const;
export const AFFICHAGES = ['tuiles', 'liste', 'boutons'] as const;
export const LIBELLES_ONGLETS = ['toujours', 'actif', 'jamais'] as const;

/** The seven screen ids, in the order of the screens table. */
export const IDS_ECRANS = ['accueil', 'planning', 'journal', 'foyer', 'cartes', 'personnaliser', 'reglages'] as const;

export const RAYON_MIN = 0;
export const RAYON_MAX = 2;
export const ECHELLE_MIN = 0.85;
export const ECHELLE_MAX = 1.3;
export const LONGUEUR_TITRE = 40;

export type Theme = (typeof THEMES)[number];
export type IdFond = (typeof FONDS)[number];
export type StyleCartes = (typeof CARTES)[number];
export type Densite = (typeof DENSITES)[number];
export type StyleEtiquettes = (typeof ETIQUETTES)[number];
export type StyleBoutons = (typeof BOUTONS)[number];
export type StyleLogo = (typeof LOGOS)[number];
export type NiveauAnimations = (typeof ANIMATIONS)[number];
export type Motif = (typeof MOTIFS)[number];
export type TypeBloc = (typeof TYPES_BLOC)[number];
export type Colonne = (typeof COLONNES)[number];
export type Largeur = (typeof LARGEURS)[number];
export type Affichage = (typeof AFFICHAGES)[number];
export type ModeLibelles = (typeof LIBELLES_ONGLETS)[number];
export type IdEcran = (typeof IDS_ECRANS)[number];

export const POLICES = {
  bricolage: "'Bricolage Grotesque Variable', 'Segoe UI', system-ui, sans-serif",
  instrument: "'Instrument Sans', 'Segoe UI', system-ui, sans-serif",
  pixel: "'Silkscreen', ui-monospace, 'Courier New', monospace",
  systeme: "system-ui, -apple-system, 'Segoe UI', Roboto, sans-serif",
  serif: "Georgia, 'Times New Roman', serif",
  mono: "ui-monospace, 'Cascadia Mono', 'DejaVu Sans Mono', monospace",
} as const;
export type IdPolice = keyof typeof POLICES;

export const LIBELLES_POLICES: Readonly<Record<IdPolice, string>> = {
  bricolage: 'Bricolage',
  instrument: 'Instrument',
  pixel: 'Pixel',
  systeme: 'Système',
  serif: 'Serif',
  mono: 'Machine',
};

export interface Design {
  theme: Theme;
  accent: string;
  monter: string;
  descendre: string;
  fond: IdFond;
  cartes: StyleCartes;
  rayon: number;
  echelle: number;
  densite: Densite;
  policeTitres: IdPolice;
  policeTexte: IdPolice;
  etiquettes: StyleEtiquettes;
  boutons: StyleBoutons;
  fenetres: boolean;
  logo: StyleLogo;
  animations: NiveauAnimations;
  motif: Motif;
}

export interface BlocAccueil {
  visible: boolean;
  colonne: Colonne;
  largeur: Largeur;
  titre: string;
  affichage: Affichage;
  ordre: string[];
  id: string;
  type: TypeBloc;
  ref?: string;
}

export interface Onglet {
  id: IdEcran;
  visible: boolean;
}

export interface ConfigNavigation {
  onglets: Onglet[];
  libelles: ModeLibelles;
  demarrage: IdEcran;
}

export interface ConfigApparence {
  design: Design;
  accueil: BlocAccueil[];
  navigation: ConfigNavigation;
}

export interface Preset {
  id: string;
  nom: string;
  description?: string;
  integre: boolean;
  modifie: number;
  config: ConfigApparence;
}

export const DESIGN_DEFAUT: Readonly<Design> = {
  theme: 'auto',
  accent: '#1d7a54',
  monter: '#a9620a',
  descendre: '#4049a0',
  fond: 'lichen',
  cartes: 'ombre',
  rayon: 1,
  echelle: 1,
  densite: 'normale',
  policeTitres: 'bricolage',
  policeTexte: 'instrument',
  etiquettes: 'pixel',
  boutons: 'complet',
  fenetres: true,
  logo: 'embleme',
  animations: 'completes',
  motif: 'aucun',
};

const ONGLETS_VISIBLES_DEFAUT: ReadonlySet<IdEcran> = new Set(['accueil', 'planning', 'journal', 'foyer', 'cartes']);

/** A home block with the block defaults under the given fields. */
export function nouveauBloc(partiel: Partial<BlocAccueil> & Pick<BlocAccueil, 'id' | 'type'>): BlocAccueil {
  return {
    visible: true,
    colonne: 'principale',
    largeur: 12,
    titre: '',
    affichage: 'tuiles',
    ordre: [],
    ...partiel,
  };
}

export function accueilParDefaut(): BlocAccueil[] {
  return [
    nouveauBloc({ id: 'scenes', type: 'scenes' }),
    nouveauBloc({ id: 'prochaines', type: 'prochaines' }),
    nouveauBloc({ id: 'piece:salon', type: 'piece', ref: 'salon', largeur: 7 }),
    nouveauBloc({ id: 'piece:cuisine', type: 'piece', ref: 'cuisine', largeur: 5 }),
    nouveauBloc({ id: 'groupe:g-salon', type: 'groupe', ref: 'g-salon', largeur: 7 }),
    nouveauBloc({ id: 'groupe:g-cuisine', type: 'groupe', ref: 'g-cuisine', largeur: 5 }),
    nouveauBloc({ id: 'tous', type: 'tous' }),
    nouveauBloc({ id: 'groupe:g-baies', type: 'groupe', ref: 'g-baies' }),
    nouveauBloc({ id: 'journal', type: 'journal', colonne: 'laterale' }),
  ];
}

function navigationParDefaut(): ConfigNavigation {
  return {
    onglets: IDS_ECRANS.map((id) => ({ id, visible: ONGLETS_VISIBLES_DEFAUT.has(id) })),
    libelles: 'toujours',
    demarrage: 'accueil',
  };
}

/** A new default configuration; every call gives new records. */
export function configParDefaut(): ConfigApparence {
  return { design: { ...DESIGN_DEFAUT }, accueil: accueilParDefaut(), navigation: navigationParDefaut() };
}

function presetIntegre(
  nom: string,
  id: string,
  description: string,
  design: Partial<Design>,
  blocs?: (blocs: BlocAccueil[]) => BlocAccueil[],
  navigation?: Partial<ConfigNavigation>,
): Preset {
  const base = configParDefaut();
  return {
    id: 'integre:' + id,
    nom,
    description,
    integre: true,
    modifie: 0,
    config: {
      design: { ...base.design, ...design },
      accueil: blocs ? blocs(base.accueil) : base.accueil,
      navigation: { ...base.navigation, ...navigation },
    },
  };
}

function affichagePieces(affichage: Affichage): (blocs: BlocAccueil[]) => BlocAccueil[] {
  return (blocs) => blocs.map((b) => (b.type === 'piece' ? { ...b, affichage } : b));
}

function blocsConfort(blocs: BlocAccueil[]): BlocAccueil[] {
  return blocs.map((b) => {
    if (b.type === 'prochaines' || b.type === 'journal' || b.id === 'groupe:g-baies') return { ...b, visible: false };
    if (b.type === 'piece') return { ...b, affichage: 'liste', largeur: 12 };
    if (b.type === 'groupe') return { ...b, largeur: 12 };
    return b;
  });
}

/**
 * The nine built-in presets. Read them, never hand them out: whoever needs
 * one to keep or change takes a deep copy.
 */
export const PRESETS_INTEGRES: readonly Preset[] = [
  presetIntegre('Ferrow', 'ferrow', 'La face avant de la carte, en vert sélvin', {}),
  presetIntegre('Océan', 'ocean', 'Bleus profonds, corail, formes douces', {
    fond: 'ocean',
    accent: '#0b6bcb',
    monter: '#c2410c',
    descendre: '#4f46e5',
    policeTitres: 'instrument',
    rayon: 1.6,
    cartes: 'plat',
    etiquettes: 'normal',
    motif: 'degrade',
  }),
  presetIntegre('Terre cuite', 'terre', 'Tons chauds, titres à empattements', {
    fond: 'terre',
    accent: '#b4532a',
    monter: '#b7791f',
    descendre: '#7b3f61',
    policeTitres: 'serif',
    rayon: 0.5,
    cartes: 'contour',
    etiquettes: 'normal',
  }),
  presetIntegre('Sakura', 'sakura', 'Rose poudré le jour, prune la nuit', {
    fond: 'sakura',
    accent: '#c2185b',
    monter: '#d97706',
    descendre: '#6d28d9',
    rayon: 2,
    motif: 'points',
  }),
  presetIntegre('Minuit', 'minuit', 'Noir pur et violet la nuit, heure bleue le jour', {
    fond: 'minuit',
    accent: '#6d5dfc',
    monter: '#d4a017',
    descendre: '#2563eb',
    cartes: 'contour',
    policeTitres: 'instrument',
    animations: 'reduites',
    motif: 'points',
  }),
  presetIntegre(
    'Rétro',
    'retro',
    'Console de poche : pixels et quatre verts',
    {
      fond: 'gameboy',
      accent: '#306230',
      monter: '#8b5e00',
      descendre: '#1f4e5f',
      policeTitres: 'pixel',
      policeTexte: 'mono',
      rayon: 0,
      cartes: 'contour',
      logo: 'pixel',
      motif: 'grille',
    },
    affichagePieces('liste'),
  ),
  presetIntegre(
    'Graphite',
    'graphite',
    'Sobre et précis, accent vert acide',
    {
      fond: 'graphite',
      accent: '#4d7c0f',
      monter: '#ea580c',
      descendre: '#1d4ed8',
      policeTitres: 'systeme',
      policeTexte: 'systeme',
      rayon: 0.4,
      cartes: 'plat',
      etiquettes: 'normal',
      densite: 'compacte',
      echelle: 0.95,
      boutons: 'icone',
      fenetres: false,
    },
    affichagePieces('boutons'),
  ),
  presetIntegre(
    'Grand confort',
    'confort',
    'Très lisible : gros boutons, contraste maximal',
    {
      fond: 'contraste',
      accent: '#0047b3',
      monter: '#a14d00',
      descendre: '#3a1d8f',
      echelle: 1.2,
      densite: 'aeree',
      fenetres: false,
      cartes: 'contour',
      policeTitres: 'instrument',
      etiquettes: 'normal',
      animations: 'reduites',
    },
    blocsConfort,
    { libelles: 'toujours' },
  ),
  presetIntegre('Ardoise', 'ardoise', 'Bleu ardoise sur fond neutre', {
    fond: 'neutre',
    accent: '#2c628f',
    policeTitres: 'instrument',
    cartes: 'contour',
  }),
];

// ——— Repair ———

type Enregistrement = Record<string, unknown>;

export function estEnregistrement(v: unknown): v is Enregistrement {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function parmi<T extends string | number>(valeurs: readonly T[], v: unknown, defaut: T): T {
  return (valeurs as readonly unknown[]).includes(v) ? (v as T) : defaut;
}

function borne(v: unknown, min: number, max: number, defaut: number): number {
  if (typeof v !== 'number' || !Number.isFinite(v)) return defaut;
  return Math.min(max, Math.max(min, v));
}

const COULEUR = /^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$/;

export function estCouleur(v: unknown): v is string {
  return typeof v === 'string' && COULEUR.test(v);
}

function police(v: unknown, defaut: IdPolice): IdPolice {
  return typeof v === 'string' && Object.hasOwn(POLICES, v) ? (v as IdPolice) : defaut;
}

/** Own fields of a record, without the one key that could reach a prototype. */
function champsPropres(v: Enregistrement): Enregistrement {
  const copie: Enregistrement = {};
  for (const [cle, valeur] of Object.entries(v)) {
    if (cle !== '__proto__') copie[cle] = valeur;
  }
  return copie;
}

const ANCIENS_FONDS: Readonly<Record<string, IdFond>> = { chaud: 'terre', oled: 'contraste' };

function reparerDesign(v: unknown): Design {
  const donne = estEnregistrement(v) ? champsPropres(v) : {};
  const d = DESIGN_DEFAUT;
  const fond = typeof donne.fond === 'string' && Object.hasOwn(ANCIENS_FONDS, donne.fond) ? ANCIENS_FONDS[donne.fond] : donne.fond;
  const design: Design = {
    theme: parmi(THEMES, donne.theme, d.theme),
    accent: estCouleur(donne.accent) ? donne.accent : d.accent,
    monter: estCouleur(donne.monter) ? donne.monter : d.monter,
    descendre: estCouleur(donne.descendre) ? donne.descendre : d.descendre,
    fond: parmi(FONDS, fond, d.fond),
    cartes: parmi(CARTES, donne.cartes, d.cartes),
    rayon: borne(donne.rayon, RAYON_MIN, RAYON_MAX, d.rayon),
    echelle: borne(donne.echelle, ECHELLE_MIN, ECHELLE_MAX, d.echelle),
    densite: parmi(DENSITES, donne.densite, d.densite),
    policeTitres: police(donne.policeTitres, d.policeTitres),
    policeTexte: police(donne.policeTexte, d.policeTexte),
    etiquettes: parmi(ETIQUETTES, donne.etiquettes, d.etiquettes),
    boutons: parmi(BOUTONS, donne.boutons, d.boutons),
    fenetres: typeof donne.fenetres === 'boolean' ? donne.fenetres : d.fenetres,
    logo: parmi(LOGOS, donne.logo, d.logo),
    animations: parmi(ANIMATIONS, donne.animations, d.animations),
    motif: parmi(MOTIFS, donne.motif, d.motif),
  };
  // Fields this version does not know are kept, after the known ones.
  return { ...design, ...Object.fromEntries(Object.entries(donne).filter(([cle]) => !Object.hasOwn(d, cle))) };
}

const PREFIXES_REF: Partial<Record<TypeBloc, string>> = { piece: 'piece:', groupe: 'groupe:' };

/** The id a block of this type and reference must carry, or null when it cannot exist. */
function idAttendu(type: TypeBloc, ref: unknown): string | null {
  const prefixe = PREFIXES_REF[type];
  if (prefixe === undefined) return type;
  return typeof ref === 'string' && ref !== '' ? prefixe + ref : null;
}

function reparerBloc(v: unknown): BlocAccueil | null {
  if (!estEnregistrement(v)) return null;
  const donne = champsPropres(v);
  if (!(TYPES_BLOC as readonly unknown[]).includes(donne.type)) return null;
  const type = donne.type as TypeBloc;
  const id = idAttendu(type, donne.ref);
  if (id === null || donne.id !== id) return null;
  const complet = nouveauBloc({ ...donne, id, type } as BlocAccueil);
  const defaut = nouveauBloc({ id, type });
  return {
    ...complet,
    visible: typeof complet.visible === 'boolean' ? complet.visible : defaut.visible,
    colonne: parmi(COLONNES, complet.colonne, defaut.colonne),
    largeur: parmi(LARGEURS, complet.largeur, defaut.largeur),
    titre: typeof complet.titre === 'string' ? complet.titre.slice(0, LONGUEUR_TITRE) : defaut.titre,
    affichage: parmi(AFFICHAGES, complet.affichage, defaut.affichage),
    ordre: Array.isArray(complet.ordre) ? complet.ordre.filter((x): x is string => typeof x === 'string') : [],
  };
}

function reparerAccueil(v: unknown): BlocAccueil[] {
  if (!Array.isArray(v)) return accueilParDefaut();
  const vus = new Set<string>();
  const blocs: BlocAccueil[] = [];
  for (const element of v) {
    const bloc = reparerBloc(element);
    if (bloc === null || vus.has(bloc.id)) continue;
    vus.add(bloc.id);
    blocs.push(bloc);
  }
  return blocs;
}

function reparerNavigation(v: unknown): ConfigNavigation {
  const defaut = navigationParDefaut();
  const donne = estEnregistrement(v) ? champsPropres(v) : {};
  let onglets = defaut.onglets;
  if (Array.isArray(donne.onglets)) {
    const vus = new Set<IdEcran>();
    onglets = [];
    for (const o of donne.onglets) {
      if (!estEnregistrement(o)) continue;
      const id = o.id;
      if (!(IDS_ECRANS as readonly unknown[]).includes(id) || vus.has(id as IdEcran)) continue;
      vus.add(id as IdEcran);
      const visible = typeof o.visible === 'boolean' ? o.visible : ONGLETS_VISIBLES_DEFAUT.has(id as IdEcran);
      onglets.push({ ...champsPropres(o), id: id as IdEcran, visible });
    }
    for (const id of IDS_ECRANS) if (!vus.has(id)) onglets.push({ id, visible: false });
  }
  return {
    ...donne,
    onglets,
    libelles: parmi(LIBELLES_ONGLETS, donne.libelles, defaut.libelles),
    demarrage: parmi(IDS_ECRANS, donne.demarrage, defaut.demarrage),
  };
}

/**
 * A complete configuration from any value. Nothing it returns can carry a
 * value the page does not expect: unknown choices take their default, colours
 * must be "#" and three or six hex digits, numbers are held to their ranges,
 * and blocks or tabs that cannot exist, or repeat an id, are left out.
 */
export function normaliserConfig(v: unknown): ConfigApparence {
  const donne = estEnregistrement(v) ? v : {};
  return {
    design: reparerDesign(donne.design),
    accueil: reparerAccueil(donne.accueil),
    navigation: reparerNavigation(donne.navigation),
  };
}

/**
 * The blocks that follow the household's rooms and groups, or null when the
 * list already does: blocks of vanished rooms and groups go, blocks of new
 * ones come at the end, rooms first.
 */
export function blocsDuFoyer(
  blocs: readonly BlocAccueil[],
  pieces: readonly string[],
  groupes: readonly string[],
): BlocAccueil[] | null {
  const presents = new Set(blocs.map((b) => b.id));
  const nouveaux: BlocAccueil[] = [];
  const ajouter = (type: 'piece' | 'groupe', ref: string) => {
    const id = type + ':' + ref;
    if (presents.has(id)) return;
    presents.add(id);
    nouveaux.push(nouveauBloc({ id, type, ref }));
  };
  for (const p of pieces) ajouter('piece', p);
  for (const g of groupes) ajouter('groupe', g);
  const idsPieces = new Set(pieces);
  const idsGroupes = new Set(groupes);
  const gardes = blocs.filter(
    (b) =>
      !(b.type === 'piece' && !idsPieces.has(b.ref as string)) && !(b.type === 'groupe' && !idsGroupes.has(b.ref as string)),
  );
  if (nouveaux.length === 0 && gardes.length === blocs.length) return null;
  return [...gardes, ...nouveaux];
}

/** Deep equality of plain data, blind to key order; absent and undefined fields are alike. */
export function egalProfond(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) {
    return typeof a === 'number' && typeof b === 'number' && Number.isNaN(a) && Number.isNaN(b);
  }
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a) && Array.isArray(b)) {
    return a.length === b.length && a.every((x, i) => egalProfond(x, b[i]));
  }
  const ra = a as Enregistrement;
  const rb = b as Enregistrement;
  const cles = (r: Enregistrement) => Object.keys(r).filter((k) => r[k] !== undefined);
  const ka = cles(ra);
  const kb = cles(rb);
  return ka.length === kb.length && ka.every((k) => Object.hasOwn(rb, k) && egalProfond(ra[k], rb[k]));
}
