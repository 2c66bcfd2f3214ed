import { describe, expect, it } from 'vitest';
import { DESIGN_DEFAUT, estCouleur, nouveauBloc, type Onglet } from '../../apparence/design';
import { PALETTES, paletteDuFond, tonsAccent } from '../../apparence/theme';
import {
  aideOnglets,
  echangerOnglets,
  fondsProposes,
  indiceBloc,
  libelleCoins,
  libelleEchelle,
  moitiesApercu,
  valeurSelecteur,
} from './personnaliser';

describe('design preview colours', () => {
  it('computes both halves as the page does', () => {
    const [clair, sombre] = moitiesApercu(DESIGN_DEFAUT);
    expect(clair).toMatchObject({ sombre: false, bg: PALETTES.lichen.clair.bg, surface: PALETTES.lichen.clair.surface });
    expect(clair!.accent).toEqual({ texte: '#1a6e4c', doux: '#d2e9dd', encre: '#ffffff' });
    expect(clair!.monter).toMatchObject({ texte: '#905309', doux: '#f5e2c3' });
    expect(sombre!.accent).toEqual({ texte: '#58c493', doux: '#163628', encre: '#05130c' });
    expect(sombre!.descendre).toMatchObject({ texte: '#9aa3f0', doux: '#222649' });
  });

  it('previews the tinted background as the neutral palette tinted by the main colour, in both halves', () => {
    const design = { ...DESIGN_DEFAUT, fond: 'accent' as const, accent: '#7b4fb0' };
    const [clair, sombre] = moitiesApercu(design);
    const teinte = paletteDuFond('accent', '#7b4fb0');
    expect(clair!.bg).toBe(teinte.clair.bg);
    expect(sombre!.surface).toBe(teinte.sombre.surface);
    expect(clair!.bg).not.toBe(PALETTES.neutre.clair.bg);
    expect(clair!.accent).toEqual(tonsAccent('#7b4fb0', teinte.clair, false));
  });

  it('hands out nothing but "#" and hexadecimal digits, whatever the design holds', () => {
    const hostile = {
      fond: 'lichen;background:url(x)',
      accent: 'red;background:url(//x)',
      monter: null,
      descendre: '#12345678',
    } as unknown as typeof DESIGN_DEFAUT;
    for (const m of moitiesApercu(hostile)) {
      const couleurs = [m.bg, m.surface, m.ink, m.line, m.ciel, m.nuit, ...[m.accent, m.monter, m.descendre].flatMap(Object.values)];
      expect(couleurs.every(estCouleur), couleurs.join(' ')).toBe(true);
    }
  });
});

describe('background choices', () => {
  it('lists the nine palettes in order, then the tint of the main colour', () => {
    const fonds = fondsProposes('#1d7a54');
    expect(fonds.map((f) => f.id)).toEqual([...Object.keys(PALETTES), 'accent']);
    expect(fonds[6]).toEqual({ id: 'gameboy', nom: 'Rétro', clair: '#c8dba3', sombre: '#0c1a0c' });
    // #f3f4f4 moved 12 % and #111 moved 14 % toward the main colour.
    expect(fonds[9]).toEqual({ id: 'accent', nom: 'Teinté', clair: '#d9e5e1', sombre: '#13201a' });
    expect(fondsProposes('x;y').every((f) => estCouleur(f.clair) && estCouleur(f.sombre))).toBe(true);
  });
});

describe('labels', () => {
  it.each([
    [0, 'carrés'],
    [0.5, 'peu arrondis'],
    [0.9, 'peu arrondis'],
    [1, 'normaux'],
    [1.1, 'très arrondis'],
    [2, 'très arrondis'],
  ])('corners %d read %s', (rayon, texte) => expect(libelleCoins(rayon)).toBe(texte));

  it.each([
    [0.95, '95 %'],
    [0.85, '85 %'],
    [1.15, '115 %'],
    [1.3, '130 %'],
  ])('size %d reads %s', (echelle, texte) => expect(libelleEchelle(echelle)).toBe(texte));

  it('describes a block by its column, width and room display', () => {
    expect(indiceBloc(nouveauBloc({ id: 'piece:salon', type: 'piece', ref: 'salon', largeur: 7 }))).toBe('Largeur 7/12 · tuiles');
    expect(indiceBloc(nouveauBloc({ id: 'piece:salon', type: 'piece', ref: 'salon', colonne: 'laterale' }))).toBe(
      'Colonne latérale · tuiles',
    );
    expect(indiceBloc(nouveauBloc({ id: 'tous', type: 'tous' }))).toBe('Largeur Pleine');
    expect(indiceBloc(nouveauBloc({ id: 'scenes', type: 'scenes', largeur: 4 }))).toBe('Largeur ⅓');
  });

  it('gives the colour picker the six-digit form, and black for anything else', () => {
    expect(valeurSelecteur('#1D7A54')).toBe('#1d7a54');
    expect(valeurSelecteur('#abc')).toBe('#aabbcc');
    expect(valeurSelecteur('red')).toBe('#000000');
  });
});

describe('tabs', () => {
  const onglets = (n: number): Onglet[] =>
    (['accueil', 'planning', 'journal', 'foyer', 'cartes', 'personnaliser', 'reglages'] as const).map((id, i) => ({
      id,
      visible: i < n,
    }));

  it('swaps a tab with its neighbour in a copy, and not past either end', () => {
    const avant = onglets(5);
    const apres = echangerOnglets(avant, 1, -1)!;
    expect(apres.map((o) => o.id).slice(0, 3)).toEqual(['planning', 'accueil', 'journal']);
    expect(avant[0]!.id).toBe('accueil');
    expect(echangerOnglets(avant, 6, 1)).toBeNull();
    expect(echangerOnglets(avant, 0, -1)).toBeNull();
  });

  it('warns about crowded tabs past six visible', () => {
    const fin = 'Réglages reste toujours accessible par votre initiale en haut à droite.';
    expect(aideOnglets(onglets(6))).toBe(fin);
    expect(aideOnglets(onglets(7))).toBe('Plus de 6 onglets : ils seront serrés sur téléphone. ' + fin);
  });
});
