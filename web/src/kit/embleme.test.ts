import { describe, expect, it } from 'vitest';
import { EMBLEME, EMBLEME_PIXEL, cheminPixels, pixelsAllumes, svgLogoPixel } from './embleme';

describe('emblem bitmaps', () => {
  it.each([
    { nom: 'EMBLEME', lignes: EMBLEME, allumes: 501 },
    { nom: 'EMBLEME_PIXEL', lignes: EMBLEME_PIXEL, allumes: 298 },
  ])('$nom is 28 rows of 35 cells with $allumes lit pixels', ({ lignes, allumes }) => {
    expect(lignes).toHaveLength(28);
    expect(lignes.every((l) => /^[#.]{35}$/.test(l))).toBe(true);
    expect(pixelsAllumes(lignes)).toHaveLength(allumes);
  });

  it('the pixel variant shares rows 20 to 27 and lights nothing the full one does not', () => {
    expect(EMBLEME_PIXEL.slice(20)).toEqual(EMBLEME.slice(20));
    const plein = new Set(pixelsAllumes(EMBLEME).map(([x, y]) => `${x},${y}`));
    expect(pixelsAllumes(EMBLEME_PIXEL).filter(([x, y]) => !plein.has(`${x},${y}`))).toEqual([]);
  });
});

describe('cheminPixels', () => {
  it.each([
    { lignes: [EMBLEME[0]!], attendu: 'M12 0h7v1h-7z' },
    { lignes: ['#'.repeat(35)], attendu: 'M0 0h35v1h-35z' },
    { lignes: ['.'.repeat(35)], attendu: '' },
    { lignes: ['.'.repeat(35), '##.#x#'], attendu: 'M0 1h2v1h-2zM3 1h1v1h-1zM5 1h1v1h-1z' },
    { lignes: [], attendu: '' },
  ])('$lignes → "$attendu"', ({ lignes, attendu }) => {
    expect(cheminPixels(lignes)).toBe(attendu);
  });

  it('covers exactly the lit pixels of the emblem', () => {
    const d = cheminPixels(EMBLEME);
    let aire = 0;
    for (const m of d.matchAll(/M(\d+) (\d+)h(\d+)v1h-(\d+)z/g)) {
      expect(m[3]).toBe(m[4]);
      aire += Number(m[3]);
    }
    expect(d.replace(/M\d+ \d+h\d+v1h-\d+z/g, '')).toBe('');
    expect(aire).toBe(501);
  });
});

describe('svgLogoPixel', () => {
  it('is the full emblem in one green path on a 35 by 28 box', () => {
    const svg = svgLogoPixel();
    expect(svg).toContain('viewBox="0 0 35 28"');
    expect(svg).toContain('shape-rendering="crispEdges"');
    expect(svg).toContain('aria-hidden="true"');
    expect(svg.match(/<path /g)).toHaveLength(1);
    expect(svg).toContain(`<path fill="#1D7A54" d="${cheminPixels(EMBLEME)}"/>`);
  });
});
