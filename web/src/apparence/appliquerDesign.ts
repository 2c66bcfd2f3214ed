// Writes a design into the document root: both palette sets and the accent
// tones as custom properties, the fonts and factors, and the style attributes
// that the stylesheet reads.

import { DESIGN_DEFAUT, POLICES, type Design, type IdPolice } from './design';
import { paletteDuFond, tonsAccent, type JeuPalette } from './theme';

const SURFACES = [
  ['bg', 'bg'],
  ['surface', 'surface'],
  ['s2', 's2'],
  ['s3', 's3'],
  ['ink', 'ink'],
  ['muted', 'muted'],
  ['line', 'line'],
] as const satisfies readonly (readonly [string, keyof JeuPalette])[];

const DESSIN = [
  ['ciel', 'ciel'],
  ['nuit', 'nuit'],
  ['lame', 'lame'],
  ['bord-lame', 'bordLame'],
] as const satisfies readonly (readonly [string, keyof JeuPalette])[];

const ESPACEMENTS: Readonly<Record<string, string>> = { compacte: '0.65', aeree: '1.4' };

function pile(id: string, defaut: IdPolice): string {
  return Object.hasOwn(POLICES, id) ? POLICES[id as IdPolice] : POLICES[defaut];
}

function nombre(v: number, defaut: number): string {
  return String(typeof v === 'number' && Number.isFinite(v) ? v : defaut);
}

function ecrireJeu(style: CSSStyleDeclaration, prefixe: string, jeu: JeuPalette, design: Design, sombre: boolean) {
  for (const [nom, champ] of SURFACES) style.setProperty(prefixe + nom, jeu[champ]);
  for (const [nom, champ] of DESSIN) {
    if (jeu[champ]) style.setProperty(prefixe + nom, jeu[champ]);
    else style.removeProperty(prefixe + nom);
  }
  const accent = tonsAccent(design.accent, jeu, sombre);
  const monter = tonsAccent(design.monter, jeu, sombre);
  const descendre = tonsAccent(design.descendre, jeu, sombre);
  style.setProperty(prefixe + 'accent', accent.texte);
  style.setProperty(prefixe + 'accent-ink', accent.encre);
  style.setProperty(prefixe + 'accent-soft', accent.doux);
  style.setProperty(prefixe + 'up', monter.texte);
  style.setProperty(prefixe + 'up-soft', monter.doux);
  style.setProperty(prefixe + 'down', descendre.texte);
  style.setProperty(prefixe + 'down-soft', descendre.doux);
}

/** Applies a complete design to the root element (the document's by default). */
export function appliquerDesign(design: Design, racine: HTMLElement = document.documentElement): void {
  const style = racine.style;
  const palette = paletteDuFond(design.fond, design.accent);
  ecrireJeu(style, '--pl-', palette.clair, design, false);
  ecrireJeu(style, '--pd-', palette.sombre, design, true);

  style.setProperty('--font-display', pile(design.policeTitres, DESIGN_DEFAUT.policeTitres));
  style.setProperty('--font-body', pile(design.policeTexte, DESIGN_DEFAUT.policeTexte));
  style.setProperty('--r', nombre(design.rayon, DESIGN_DEFAUT.rayon));
  style.setProperty('--echelle', nombre(design.echelle, DESIGN_DEFAUT.echelle));
  style.setProperty('--g', (Object.hasOwn(ESPACEMENTS, design.densite) && ESPACEMENTS[design.densite]) || '1');

  racine.setAttribute('data-cartes', String(design.cartes));
  racine.setAttribute('data-etiquettes', String(design.etiquettes));
  racine.setAttribute('data-anim', String(design.animations));
  racine.setAttribute('data-motif', String(design.motif));
  if (design.theme === 'auto') racine.removeAttribute('data-theme');
  else racine.setAttribute('data-theme', String(design.theme));
}
