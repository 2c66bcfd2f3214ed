// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync, mount, unmount } from 'svelte';
import { etat } from '../etat/etat';
import type { Cible } from '../kit/typesPlanning';
import ChoixCible from './ChoixCible.svelte';
import Entete from './Entete.svelte';

// The lists of the demonstration household, which the page loads on entering it.
await etat.chargerDemo();
const listes = { pieces: [...etat.pieces], groupes: [...etat.groupes], volets: [...etat.volets] };

beforeEach(() => {
  etat.pieces = [...listes.pieces];
  etat.groupes = [...listes.groupes];
  etat.volets = [...listes.volets];
  etat.ecran = 'accueil';
});
afterEach(() => cleanup());

describe('Entete', () => {
  it('draws the title, no empty subtitle, and the avatar button outside the settings', async () => {
    const { container } = render(Entete, { titre: 'Journal' });
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Journal');
    expect(container.querySelector('.titres p')).toBeNull();
    expect(container.querySelector('.actions')).toBeNull();
    await fireEvent.click(screen.getByRole('button', { name: 'Profil et réglages' }));
    expect(etat.ecran).toBe('reglages');
    flushSync();
    expect(screen.queryByRole('button', { name: 'Profil et réglages' })).toBeNull();
  });

  it.each([
    { ecran: 'accueil', avatar: true },
    { ecran: 'foyer', avatar: true },
    { ecran: 'reglages', avatar: false },
    // Not a screen: the frame draws the settings there.
    { ecran: 'nulle-part', avatar: false },
  ])('on screen id $ecran draws the avatar button: $avatar', ({ ecran, avatar }) => {
    etat.ecran = ecran;
    render(Entete, { titre: 'Titre' });
    expect(screen.queryByRole('button', { name: 'Profil et réglages' }) !== null).toBe(avatar);
  });

  it('draws a given subtitle', () => {
    const { container } = render(Entete, { titre: 'Foyer', sousTitre: '4 membres' });
    expect(container.querySelector('.titres p')?.textContent).toBe('4 membres');
  });
});

describe('ChoixCible', () => {
  let cible = $state<Cible>({ type: 'tous' });
  let instance: ReturnType<typeof mount> | null = null;

  function monter(depart: Cible, libelle?: string): HTMLSelectElement {
    cible = depart;
    const hote = document.createElement('div');
    document.body.append(hote);
    instance = mount(ChoixCible, {
      target: hote,
      props: {
        get cible() {
          return cible;
        },
        set cible(v: Cible) {
          cible = v;
        },
        ...(libelle ? { libelle } : {}),
      },
    });
    flushSync();
    return hote.querySelector('select')!;
  }

  afterEach(() => {
    if (instance) unmount(instance);
    instance = null;
    document.body.innerHTML = '';
  });

  it('offers all shutters, the rooms but the pseudo-room, the groups and the shutters', () => {
    etat.pieces = [
      { id: 'salon', nom: 'Salon' },
      { id: 'sans-piece', nom: 'Autres' },
    ];
    const choix = monter({ type: 'tous' });
    const groupes = [...choix.querySelectorAll('optgroup')].map((g) => [
      g.label,
      [...g.querySelectorAll('option')].map((o) => o.textContent),
    ]);
    expect(choix.options[0]?.textContent).toBe('Tous les volets');
    expect(groupes[0]).toEqual(['Pièces', ['Salon (pièce)']]);
    expect(groupes[1]?.[0]).toBe('Groupes');
    expect(groupes[1]?.[1]).toEqual(etat.groupes.map((g) => g.nom + ' (groupe)'));
    expect(groupes[2]?.[1]).toEqual(etat.volets.map((v) => v.nom));
    expect(choix.value).toBe('tous');
    expect(document.querySelector('label.champ span')?.textContent).toBe('Cible');
  });

  it('writes the chosen target back', () => {
    const groupe = etat.groupes[0]!;
    const choix = monter({ type: 'tous' }, 'Quoi');
    choix.value = 'groupe:' + groupe.id;
    choix.dispatchEvent(new Event('change', { bubbles: true }));
    expect(cible).toEqual({ type: 'groupe', id: groupe.id });
    choix.value = 'tous';
    choix.dispatchEvent(new Event('change', { bubbles: true }));
    expect(cible).toEqual({ type: 'tous' });
  });

  it('selects nothing for a shutter that no longer exists, until another option is chosen', () => {
    const choix = monter({ type: 'volet', id: 'disparu' });
    expect(choix.selectedIndex).toBe(-1);
    const volet = etat.volets[1]!;
    choix.value = 'volet:' + volet.id;
    choix.dispatchEvent(new Event('change', { bubbles: true }));
    expect(cible).toEqual({ type: 'volet', id: volet.id });
    flushSync();
    expect(choix.value).toBe('volet:' + volet.id);
  });

  it('selects its target as soon as the matching option is drawn', () => {
    const volet = listes.volets[2]!;
    etat.volets = [];
    const choix = monter({ type: 'volet', id: volet.id });
    expect(choix.selectedIndex).toBe(-1);
    etat.volets = [...listes.volets];
    flushSync();
    expect(choix.value).toBe('volet:' + volet.id);
  });
});
