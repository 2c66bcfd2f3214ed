// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { DESIGN_DEFAUT } from '../../apparence/design';
import ApercuDesign from './ApercuDesign.svelte';
import ChoixCouleur from './ChoixCouleur.svelte';
import { COULEURS_PRINCIPALES } from './personnaliser';

afterEach(() => cleanup());

function champ(valeur: string) {
  const props = $state({ valeur, proposees: COULEURS_PRINCIPALES, libelle: 'Couleur principale' });
  const rendu = render(ChoixCouleur, props);
  const radios = () => [...rendu.container.querySelectorAll('[role="radio"]')];
  const coches = () => radios().filter((r) => r.getAttribute('aria-checked') === 'true').map((r) => r.getAttribute('aria-label'));
  const libre = () => rendu.container.querySelector('label.libre')!;
  const selecteur = () => rendu.container.querySelector<HTMLInputElement>('input[type="color"]')!;
  return { props, radios, coches, libre, selecteur };
}

describe('colour field', () => {
  it('selects a proposed colour whatever its case, and the free swatch is then not active', () => {
    const c = champ('#1D7A54');
    expect(c.coches()).toEqual(['Lichen']);
    expect(c.libre().classList.contains('actif')).toBe(false);
    expect(c.selecteur().getAttribute('aria-label')).toBe('Couleur principale : couleur libre');
  });

  it('writes a swatch as listed, and a free colour from the picker fills the free swatch', () => {
    const c = champ('#1d7a54');
    (c.radios()[2] as HTMLElement).click();
    flushSync();
    expect(c.props.valeur).toBe('#a4502a');
    c.selecteur().value = '#123456';
    fireEvent.input(c.selecteur());
    flushSync();
    expect(c.props.valeur).toBe('#123456');
    expect(c.coches()).toEqual([]);
    expect(c.libre().classList.contains('actif')).toBe(true);
    expect((c.libre() as HTMLElement).style.backgroundColor).toBe('rgb(18, 52, 86)');
  });

  it('never paints a value the engine would not take', () => {
    const c = champ('red; background-image: url(x)');
    expect(c.libre().classList.contains('actif')).toBe(true);
    expect((c.libre() as HTMLElement).getAttribute('style') ?? '').toBe('');
    expect(c.selecteur().value).toBe('#000000');
  });
});

describe('design preview', () => {
  it('shows the window only when the design has it, and keeps a rounded outer block at corners 0', () => {
    const { container } = render(ApercuDesign, { design: { ...DESIGN_DEFAUT, fenetres: false, rayon: 0 } });
    expect(container.querySelectorAll('.moitie')).toHaveLength(2);
    expect(container.querySelector('.fen')).toBeNull();
    expect(container.querySelectorAll('.touche')).toHaveLength(4);
    const apercu = container.querySelector<HTMLElement>('.apercu')!;
    expect(apercu.getAttribute('aria-hidden')).toBe('true');
    expect([apercu.style.getPropertyValue('--ra'), apercu.style.getPropertyValue('--rb')]).toEqual(['0', '0.3']);
    expect(container.querySelector<HTMLElement>('.moitie.sombre')!.style.getPropertyValue('--a-bg')).toBe('#0d1311');
  });
});
