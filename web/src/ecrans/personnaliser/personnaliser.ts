// What the personalisation screen offers and shows: the proposed colours,
// backgrounds and fonts, the colours of a design's preview, the slider labels
// and the tab swaps. Pure: the screen reads the appearance store itself.
import { estCouleur, type BlocAccueil, type Design, type IdPolice, type Onglet } from '../../apparence/design';
import {
  ID_PALETTES,
  PALETTES,
  lireCouleur,
  melanger,
  paletteDuFond,
  tonsAccent,
  versHex,
  type TonsCouleur,
} from '../../apparence/theme';
import { nomLargeur } from '../accueil/blocs';

export interface CouleurProposee {
  c: string;
  nom: string;
}

export const COULEURS_PRINCIPALES: readonly CouleurProposee[] = Object.freeze([
  { c: '#1d7a54', nom: 'Lichen' },
  { c: '#2c628f', nom: 'Ardoise' },
  { c: '#a4502a', nom: 'Cuivre' },
  { c: '#7b4fb0', nom: 'Améthyste' },
  { c: '#b8326b', nom: 'Framboise' },
  { c: '#0f7c86', nom: 'Lagon' },
  { c: '#5f6b2a', nom: 'Olive' },
  { c: '#3a3f47', nom: 'Graphite' },
  { c: '#0b6bcb', nom: 'Océan' },
  { c: '#6d5dfc', nom: 'Minuit' },
  { c: '#4d7c0f', nom: 'Acide' },
]);

export const COULEURS_MONTER: readonly CouleurProposee[] = Object.freeze([
  { c: '#a9620a', nom: 'Ambre' },
  { c: '#c2410c', nom: 'Orange' },
  { c: '#a16207', nom: 'Moutarde' },
  { c: '#1d7a54', nom: 'Vert' },
  { c: '#be185d', nom: 'Rose' },
]);

export const COULEURS_DESCENDRE: readonly CouleurProposee[] = Object.freeze([
  { c: '#4049a0', nom: 'Indigo' },
  { c: '#2c628f', nom: 'Bleu' },
  { c: '#6d28d9', nom: 'Violet' },
  { c: '#334155', nom: 'Ardoise' },
  { c: '#0f766e', nom: 'Sarcelle' },
]);

/** Short font stacks that show each font by its own face. */
export const POLICES_APERCU: Readonly<Record<IdPolice, string>> = Object.freeze({
  bricolage: "'Bricolage Grotesque Variable', sans-serif",
  instrument: "'Instrument Sans', sans-serif",
  pixel: "'Silkscreen', monospace",
  systeme: 'system-ui, sans-serif',
  serif: 'Georgia, serif',
  mono: 'ui-monospace, monospace',
});

export const POLICES_TITRES: readonly IdPolice[] = Object.freeze(['bricolage', 'instrument', 'pixel', 'serif', 'systeme', 'mono']);
// The pixel font is for titles only.
export const POLICES_TEXTE: readonly IdPolice[] = Object.freeze(['instrument', 'bricolage', 'serif', 'systeme', 'mono']);

/** The font stack of a preview, the default title face for an id it does not know. */
export function policeApercu(id: unknown): string {
  return typeof id === 'string' && Object.hasOwn(POLICES_APERCU, id)
    ? POLICES_APERCU[id as IdPolice]
    : POLICES_APERCU.bricolage;
}

/** A colour as a style may take it: the engine's form, or the fall-back. */
export function couleurSure(couleur: unknown, secours: string): string {
  return estCouleur(couleur) ? couleur : secours;
}

/** Whether two colour texts name the same colour text, case aside. */
export function memeCouleur(a: unknown, b: unknown): boolean {
  return typeof a === 'string' && typeof b === 'string' && a.toLowerCase() === b.toLowerCase();
}

/** The value a colour input shows for a colour: its "#rrggbb" form. */
export function valeurSelecteur(couleur: unknown): string {
  return estCouleur(couleur) ? versHex(...lireCouleur(couleur)) : '#000000';
}

export interface FondPropose {
  id: string;
  nom: string;
  clair: string;
  sombre: string;
}

/** The background choices: the nine palettes, then the main colour's tint. */
export function fondsProposes(accent: string): FondPropose[] {
  const principal = couleurSure(accent, '#1d7a54');
  return [
    ...ID_PALETTES.map((id) => ({ id, nom: PALETTES[id].nom, clair: PALETTES[id].clair.bg, sombre: PALETTES[id].sombre.bg })),
    { id: 'accent', nom: 'Teinté', clair: melanger('#f3f4f4', principal, 0.12), sombre: melanger('#111111', principal, 0.14) },
  ];
}

/** The colours of one half of a design's preview, each one checked. */
export interface MoitieApercu {
  sombre: boolean;
  bg: string;
  surface: string;
  ink: string;
  line: string;
  ciel: string;
  nuit: string;
  accent: TonsCouleur;
  monter: TonsCouleur;
  descendre: TonsCouleur;
}

function tonsSurs(t: TonsCouleur): TonsCouleur {
  return { texte: couleurSure(t.texte, '#000000'), doux: couleurSure(t.doux, '#ffffff'), encre: couleurSure(t.encre, '#ffffff') };
}

/**
 * The light half, then the dark half of a design's preview, computed as the
 * page computes its own colours.
 */
export function moitiesApercu(design: Pick<Design, 'fond' | 'accent' | 'monter' | 'descendre'>): MoitieApercu[] {
  const palette = paletteDuFond(String(design.fond), String(design.accent));
  return [false, true].map((sombre) => {
    const jeu = sombre ? palette.sombre : palette.clair;
    return {
      sombre,
      bg: couleurSure(jeu.bg, '#ffffff'),
      surface: couleurSure(jeu.surface, '#ffffff'),
      ink: couleurSure(jeu.ink, '#000000'),
      line: couleurSure(jeu.line, '#7f7f7f'),
      ciel: couleurSure(jeu.ciel, '#f7d9a2'),
      nuit: couleurSure(jeu.nuit, '#27306b'),
      accent: tonsSurs(tonsAccent(String(design.accent), jeu, sombre)),
      monter: tonsSurs(tonsAccent(String(design.monter), jeu, sombre)),
      descendre: tonsSurs(tonsAccent(String(design.descendre), jeu, sombre)),
    };
  });
}

/** A design's corner factor as the preview uses it: a number from 0 to 2. */
export function rayonApercu(rayon: unknown): number {
  return typeof rayon === 'number' && Number.isFinite(rayon) ? Math.min(2, Math.max(0, rayon)) : 1;
}

/** Label of the corner slider. */
export function libelleCoins(rayon: number): string {
  if (rayon === 0) return 'carrés';
  if (rayon < 1) return 'peu arrondis';
  if (rayon === 1) return 'normaux';
  return 'très arrondis';
}

/** Label of the size slider: the scale as a whole percentage. */
export function libelleEchelle(echelle: number): string {
  return Math.round(echelle * 100) + ' %';
}

/** Hint line of a home block's row. */
export function indiceBloc(bloc: Pick<BlocAccueil, 'colonne' | 'largeur' | 'type' | 'affichage'>): string {
  const place = bloc.colonne === 'laterale' ? 'Colonne latérale' : 'Largeur ' + nomLargeur(bloc.largeur);
  return bloc.type === 'piece' ? place + ' · ' + bloc.affichage : place;
}

/** The tab list with one tab swapped with its neighbour, or null when there is none. */
export function echangerOnglets(onglets: readonly Onglet[], index: number, pas: number): Onglet[] | null {
  const cible = index + pas;
  if (index < 0 || index >= onglets.length || cible < 0 || cible >= onglets.length) return null;
  const copie = [...onglets];
  copie[index] = onglets[cible] as Onglet;
  copie[cible] = onglets[index] as Onglet;
  return copie;
}

const AIDE_SERRES = 'Plus de 6 onglets : ils seront serrés sur téléphone. ';
const AIDE_REGLAGES = 'Réglages reste toujours accessible par votre initiale en haut à droite.';

/** Help line under the tab list. */
export function aideOnglets(onglets: readonly Onglet[]): string {
  return (onglets.filter((o) => o.visible).length > 6 ? AIDE_SERRES : '') + AIDE_REGLAGES;
}

export const ERREUR_IMPORT = 'Ce code n’est pas un préréglage Tarvane valide.';
export const ERREUR_NOM_VIDE = 'Le nom ne peut pas être vide.';
