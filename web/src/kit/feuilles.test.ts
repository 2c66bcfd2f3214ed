import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  empilerFeuille,
  fermerDerniereFeuille,
  feuillesOuvertes,
  pileFeuilles,
  retirerFeuille,
  verrouillerDefilement,
} from './feuilles';

afterEach(() => {
  pileFeuilles.length = 0;
});

describe('pileFeuilles', () => {
  it('with nothing open, fermerDerniereFeuille returns false and calls nothing', () => {
    expect(fermerDerniereFeuille()).toBe(false);
  });

  it('unwinds the innermost sheet first, one per call', () => {
    const ordre: string[] = [];
    const exterieure = () => ordre.push('extérieure');
    const interieure = () => ordre.push('intérieure');
    empilerFeuille(exterieure);
    empilerFeuille(interieure);
    expect(fermerDerniereFeuille()).toBe(true);
    expect(ordre).toEqual(['intérieure']);
    expect(fermerDerniereFeuille()).toBe(true);
    expect(ordre).toEqual(['intérieure', 'extérieure']);
    expect(fermerDerniereFeuille()).toBe(false);
  });

  it('takes the entry off before calling it, so a callback that declines leaves the stack shorter', () => {
    const decline = vi.fn(() => {
      expect(pileFeuilles).not.toContain(decline);
    });
    empilerFeuille(decline);
    fermerDerniereFeuille();
    expect(decline).toHaveBeenCalledTimes(1);
    expect(pileFeuilles).toEqual([]);
  });

  it('retirerFeuille removes the last equal entry only, and ignores an absent one', () => {
    const a = () => {};
    const b = () => {};
    empilerFeuille(a);
    empilerFeuille(b);
    empilerFeuille(a);
    retirerFeuille(a);
    expect(pileFeuilles).toEqual([a, b]);
    retirerFeuille(() => {});
    expect(pileFeuilles).toEqual([a, b]);
  });
});

describe('verrouillerDefilement', () => {
  it.each([
    { ordre: 'reverse', fermetures: [1, 0] },
    { ordre: 'opening', fermetures: [0, 1] },
  ])('two sheets closed in $ordre order give the page its scrolling back', ({ fermetures }) => {
    const corps = { style: { overflow: 'auto' } };
    const liberations = [verrouillerDefilement(corps), verrouillerDefilement(corps)];
    expect(corps.style.overflow).toBe('hidden');
    liberations[fermetures[0]!]!();
    expect(corps.style.overflow).toBe('hidden');
    liberations[fermetures[1]!]!();
    expect(corps.style.overflow).toBe('auto');
    expect(feuillesOuvertes()).toBe(0);
  });

  it('a release called twice counts once', () => {
    const corps = { style: { overflow: '' } };
    const premiere = verrouillerDefilement(corps);
    const seconde = verrouillerDefilement(corps);
    premiere();
    premiere();
    expect(corps.style.overflow).toBe('hidden');
    seconde();
    expect(corps.style.overflow).toBe('');
    expect(feuillesOuvertes()).toBe(0);
  });

  it('does nothing without a page', () => {
    expect(() => verrouillerDefilement(null)()).not.toThrow();
    expect(feuillesOuvertes()).toBe(0);
  });
});
