import { describe, expect, it } from 'vitest';
import { dateLongue } from '../kit/formatage';
import { lignesNotes, ligneVersion, texteProgression, texteTaille } from './affichage';

describe('release notes', () => {
  it('give one item a line, without bullet marks or blank lines', () => {
    expect(lignesNotes('- a\n  * b\n• c\n   \n')).toEqual(['a', 'b', 'c']);
    expect(lignesNotes('Première ligne\r\n-sans espace\n- - double')).toEqual(['Première ligne', 'sans espace', '- double']);
    expect(lignesNotes('')).toEqual([]);
    expect(lignesNotes(null)).toEqual([]);
  });
});

describe('sizes and the version line', () => {
  it.each([
    [4_600_000, '4,6 Mo'],
    [1_000_000, '1000 Ko'],
    [1_000_001, '1 Mo'],
    [850_400, '850 Ko'],
    [12_345_678, '12,3 Mo'],
  ])('%i bytes read %s', (octets, texte) => {
    expect(texteTaille(octets)).toBe(texte);
  });

  it('joins the publication date and the size as far as they are known', () => {
    const date = '2026-12-30T09:00:00Z';
    expect(ligneVersion({ date, taille: 4_600_000 })).toBe(`Publiée le ${dateLongue(Date.parse(date))} · 4,6 Mo`);
    expect(ligneVersion({ date, taille: null })).toBe(`Publiée le ${dateLongue(Date.parse(date))}`);
    expect(ligneVersion({ date: null, taille: 850_400 })).toBe('850 Ko');
    expect(ligneVersion({ date: 'pas une date', taille: null })).toBe('');
  });
});

describe('progress text', () => {
  it('names the step, with the percentage when known', () => {
    expect(texteProgression('telechargement', 42)).toBe('Téléchargement… 42 %');
    expect(texteProgression('telechargement', null)).toBe('Téléchargement…');
    expect(texteProgression('installation', 100)).toBe('Installation…');
  });
});
