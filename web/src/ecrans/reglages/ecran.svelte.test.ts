// @vitest-environment jsdom
// The settings screen's demonstration and connection lines, from the store's mode and board.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { etat } from '../../etat/etat';
import EcranReglages from './EcranReglages.svelte';

const cartes = etat.cartes;
afterEach(() => {
  cleanup();
  etat.cartes = cartes;
  etat.mode = 'demo';
  etat.adresseServeur = '';
});

describe('settings screen', () => {
  it('in the demonstration without a board offers to plug it back, and pressing changes nothing', async () => {
    etat.cartes = [];
    const journal = etat.journal.length;
    const { container } = render(EcranReglages);
    expect(container.querySelector('.connexion-info')).toBeNull();
    const bouton = [...container.querySelectorAll('.demo-btns button')].find((b) => b.textContent?.includes('brancher') || b.textContent?.includes('Couper'))!;
    expect(bouton.textContent?.trim()).toBe('Rebrancher la carte');
    expect(bouton.classList.contains('danger')).toBe(true);
    await fireEvent.click(bouton);
    expect(etat.cartes).toEqual([]);
    expect(etat.journal.length).toBe(journal);
  });

  it('in server mode on the web names the page’s host and shows no demonstration controls', () => {
    etat.mode = 'serveur';
    etat.adresseServeur = '';
    const { container } = render(EcranReglages);
    expect(container.querySelector('.demo')).toBeNull();
    expect(container.querySelector('.connexion-info')?.textContent?.trim()).toBe(
      `Connecté au serveur ${location.host} · foyer ${etat.foyer.nom}`,
    );
  });
});
