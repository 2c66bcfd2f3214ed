// @vitest-environment jsdom
// The home screen's announcement of a newer program version, from the update
// store handed over at start-up.
import { afterEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { apparence } from '../../apparence/apparence.svelte';
import { brancherAnnonce } from '../../cadre/annonceMisesAJour';
import EcranAccueil from './EcranAccueil.svelte';
import FeuilleMajTemoin from './temoins/FeuilleMajTemoin.svelte';

afterEach(() => {
  cleanup();
  brancherAnnonce(null);
  apparence.edition = false;
});

class MagasinTemoin {
  etat = 'disponible';
  simulation = false;
  dispo = $state<{ version: string } | null>({ version: '0.8.0' });
  ignoree = $state<string | null>(null);
  get aAnnoncer(): boolean {
    return this.dispo !== null && this.dispo.version !== this.ignoree;
  }
  verifier(): void {}
  ignorer(): void {
    this.ignoree = this.dispo?.version ?? null;
  }
}

describe('update announcement', () => {
  it('without an update store the home screen announces nothing', () => {
    const { container } = render(EcranAccueil);
    expect(container.querySelector('.disposition')).not.toBeNull();
    expect(container.querySelector('.bandeau.maj')).toBeNull();
  });

  it('names the version on offer outside layout editing, opens its sheet on Voir and stops once dismissed', async () => {
    const magasin = new MagasinTemoin();
    brancherAnnonce({ magasin, feuille: FeuilleMajTemoin });
    const { container } = render(EcranAccueil);
    const titre = () => container.querySelector('.bandeau.maj b')?.textContent;
    expect(titre()).toBe('Tarvane 0.8.0 est disponible');
    apparence.edition = true;
    flushSync();
    expect(container.querySelector('.bandeau.maj')).toBeNull();
    apparence.edition = false;
    flushSync();
    expect(titre()).toBe('Tarvane 0.8.0 est disponible');
    const bandeau = container.querySelector('.bandeau.maj');
    expect(container.querySelector('.feuille-maj-temoin')).toBeNull();
    await fireEvent.click(bandeau!.querySelector('.bouton.primaire')!);
    expect(container.querySelector('.feuille-maj-temoin')).not.toBeNull();
    await fireEvent.click(container.querySelector('.feuille-maj-temoin button')!);
    expect(container.querySelector('.feuille-maj-temoin')).toBeNull();
    await fireEvent.click(container.querySelector('[aria-label="Ne plus annoncer cette version"]')!);
    flushSync();
    expect(magasin.ignoree).toBe('0.8.0');
    expect(container.querySelector('.bandeau.maj')).toBeNull();
  });
});
