// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from 'vitest';
import { appliquerDesign } from './appliquerDesign';
import { DESIGN_DEFAUT, POLICES, PRESETS_INTEGRES, type Design } from './design';
import { PALETTES, paletteDuFond, tonsAccent } from './theme';

const racine = () => document.documentElement;
const prop = (nom: string) => racine().style.getPropertyValue(nom);
const design = (changes: Partial<Design> = {}): Design => ({ ...DESIGN_DEFAUT, ...changes });

beforeEach(() => {
  racine().removeAttribute('style');
  for (const a of ['data-theme', 'data-cartes', 'data-etiquettes', 'data-anim', 'data-motif']) racine().removeAttribute(a);
});

describe('applying a design', () => {
  it('writes the corrected tones of the default design and both palette sets', () => {
    appliquerDesign(design());
    expect(prop('--pl-accent')).toBe('#1a6e4c');
    expect(prop('--pl-up')).toBe('#905309');
    expect(prop('--pl-accent-ink')).toBe('#ffffff');
    expect(prop('--pl-accent-soft')).toBe('#d2e9dd');
    expect(prop('--pl-down')).toBe('#4049a0');
    expect(prop('--pd-accent')).toBe('#58c493');
    expect(prop('--pd-accent-ink')).toBe('#05130c');
    expect(prop('--pd-up-soft')).toBe('#382912');
    expect(prop('--pd-down-soft')).toBe('#222649');
    expect(prop('--pl-bg')).toBe(PALETTES.lichen.clair.bg);
    expect(prop('--pd-bord-lame')).toBe(PALETTES.lichen.sombre.bordLame);
    expect(prop('--font-display')).toBe(POLICES.bricolage);
    expect(prop('--font-body')).toBe(POLICES.instrument);
    expect([prop('--r'), prop('--echelle'), prop('--g')]).toEqual(['1', '1', '1']);
    expect(racine().style.length).toBe(41);
  });

  it('writes every preset the same way the theme engine colours it', () => {
    for (const p of PRESETS_INTEGRES) {
      const d = p.config.design;
      appliquerDesign(d);
      const palette = paletteDuFond(d.fond, d.accent);
      expect(prop('--pl-surface')).toBe(palette.clair.surface);
      expect(prop('--pd-ink')).toBe(palette.sombre.ink);
      expect(prop('--pd-up')).toBe(tonsAccent(d.monter, palette.sombre, true).texte);
      expect(prop('--pl-down-soft')).toBe(tonsAccent(d.descendre, palette.clair, false).doux);
      expect(prop('--r')).toBe(String(d.rayon));
      expect(racine().getAttribute('data-cartes')).toBe(d.cartes);
    }
  });

  it('writes the factors as short decimals and the density as its spacing', () => {
    appliquerDesign(design({ rayon: 1.6, echelle: 0.95, densite: 'aeree' }));
    expect([prop('--r'), prop('--echelle'), prop('--g')]).toEqual(['1.6', '0.95', '1.4']);
    appliquerDesign(design({ rayon: 0, densite: 'compacte' }));
    expect([prop('--r'), prop('--g')]).toEqual(['0', '0.65']);
  });

  it('sets the style attributes always and data-theme only when not automatic', () => {
    appliquerDesign(design({ theme: 'dark', animations: 'aucune' }));
    expect(racine().getAttribute('data-theme')).toBe('dark');
    expect(racine().getAttribute('data-anim')).toBe('aucune');
    expect(racine().getAttribute('data-motif')).toBe('aucun');
    expect(racine().getAttribute('data-etiquettes')).toBe('pixel');
    appliquerDesign(design({ theme: 'auto' }));
    expect(racine().hasAttribute('data-theme')).toBe(false);
    appliquerDesign(design({ theme: 'light' }));
    expect(racine().getAttribute('data-theme')).toBe('light');
  });

  it('tints the background with the main colour on the accent background', () => {
    appliquerDesign(design({ fond: 'accent', accent: '#1d7a54' }));
    expect(prop('--pl-bg')).toBe('#e0e8e6');
    expect(prop('--pl-ciel')).toBe(PALETTES.neutre.clair.ciel);
    appliquerDesign(design({ fond: 'accent', accent: '#c2185b' }));
    expect(prop('--pl-bg')).toBe(paletteDuFond('accent', '#c2185b').clair.bg);
    expect(prop('--pl-bg')).not.toBe('#e0e8e6');
  });

  it('writes only colour texts even for a design that was never repaired', () => {
    const brut = design({ accent: '#1D7' as string, policeTitres: 'toString' as never, rayon: Number.NaN });
    appliquerDesign(brut);
    expect(prop('--pl-accent')).toMatch(/^#[0-9a-f]{6}$/);
    expect(prop('--font-display')).toBe(POLICES.bricolage);
    expect(prop('--r')).toBe('1');
  });

  it('writes into another element when given one', () => {
    const el = document.createElement('div');
    appliquerDesign(design({ motif: 'points' }), el);
    expect(el.style.getPropertyValue('--pl-accent')).toBe('#1a6e4c');
    expect(el.getAttribute('data-motif')).toBe('points');
    expect(prop('--pl-accent')).toBe('');
  });
});
