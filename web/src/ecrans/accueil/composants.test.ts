// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { cleanup, render } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import { etat } from '../../etat/etat';
import type { EvenementJournal } from '../../serveur/journal';
import LigneJournal from './LigneJournal.svelte';
import TuileVolet from './TuileVolet.svelte';
import PanneauGroupe from './PanneauGroupe.svelte';
import { cheminIcone } from '../../kit/icones';

// The demonstration household, which the page loads on entering it.
beforeAll(() => etat.chargerDemo());

afterEach(() => cleanup());

const entree = (x: Partial<EvenementJournal>): EvenementJournal => ({
  id: 1,
  le: new Date(2027, 2, 1, 18, 42).getTime(),
  source: 'bureau',
  qui: 'Clément',
  type: 'commande',
  texte: 'Salon 3 · descendre',
  etat: 'ok',
  ...x,
});

describe('journal row', () => {
  it('a desktop command by a member reads its author, text, source, clock time and result', () => {
    const { container } = render(LigneJournal, { e: entree({}), heureAbsolue: true });
    expect(container.querySelector('.avatar-fe')?.getAttribute('title')).toBe('Clément');
    expect(container.querySelector('.txt p')?.textContent).toBe('Clément · Salon 3 · descendre');
    expect(container.querySelector('.txt small')?.textContent).toBe('Bureau · 18:42 · exécuté');
    expect(container.querySelector('.txt small .ok')).not.toBeNull();
  });

  it('a failed board-button command shows the coloured badge, the detail and non exécuté', () => {
    const { container } = render(LigneJournal, {
      e: entree({ source: 'bouton', qui: 'Bouton physique', action: 'monter', etat: 'erreur', detail: 'carte injoignable' }),
      heureAbsolue: true,
    });
    expect(container.querySelector('.avatar-fe')).toBeNull();
    expect(container.querySelector('.src')?.className).toContain('up');
    expect(container.querySelector('.txt small')?.textContent).toBe('Bouton physique · 18:42 · carte injoignable · non exécuté');
  });

  it('an entry of a member who left shows the source badge; an info entry shows no result', () => {
    const { container } = render(LigneJournal, {
      e: entree({ auteurId: 'parti', type: 'connexion', etat: 'info', source: 'web', texte: 'Connexion' }),
      heureAbsolue: true,
    });
    expect(container.querySelector('.avatar-fe')).toBeNull();
    expect(container.querySelector('.src path')?.getAttribute('d')).toBeTruthy();
    expect(container.querySelector('.txt small')?.textContent).toBe('Site web · 18:42');
  });
});

describe('shutter tile', () => {
  it('with no last command reads so, without badge, the apron open on the day sky', () => {
    const { container } = render(TuileVolet, {
      volet: { id: 'x', carteId: 'c', canal: 0, nom: 'Atelier', pieceId: 'p', derniere: null },
    });
    expect(container.querySelector('.derniere')?.textContent?.trim()).toBe('Aucune commande connue');
    expect(container.querySelector('.fleche')).toBeNull();
    expect(container.querySelector('.fenetre')?.classList.contains('nuit')).toBe(false);
    expect((container.querySelector('.tablier') as HTMLElement).style.getPropertyValue('--pos')).toBe('-88%');
    expect(container.querySelector('.suivi')?.classList.contains('visible')).toBe(false);
  });

  it.each([
    ['descendre', 'descendre', 'down', true, '0%'],
    ['monter', 'monter', 'up', false, '-88%'],
    ['stop', 'monter', 'up', false, '-88%'],
  ])('a last command of %s reads %s in the %s colour, with its badge, sky and apron', (action, verbe, sens, nuit, pos) => {
    const { container } = render(TuileVolet, {
      volet: { id: 'z', carteId: 'c', canal: 0, nom: 'Atelier', pieceId: 'p', derniere: { action: action as never, le: Date.now(), source: 'web' } },
    });
    const b = container.querySelector('.derniere b');
    expect(b?.textContent).toBe(verbe);
    expect(b?.className).toContain(sens);
    expect(container.querySelector('.fleche path')?.getAttribute('d')).toBe(cheminIcone(sens));
    expect(container.querySelector('.fenetre')?.classList.contains('nuit')).toBe(nuit);
    expect((container.querySelector('.tablier') as HTMLElement).style.getPropertyValue('--pos')).toBe(pos);
  });

  it('follows the store’s tracking entry, failure filling the first segment only', () => {
    const { container } = render(TuileVolet, {
      volet: { id: 'y', carteId: 'c', canal: 0, nom: 'Atelier', pieceId: 'p', derniere: { action: 'descendre', le: Date.now(), source: 'web' } },
      mode: 'bouton',
    });
    expect(container.querySelector('.fenetre')).toBeNull();
    expect(container.querySelector('.derniere b')?.className).toContain('down');
    etat.suivis['y'] = { etape: 2, erreur: false, jeton: 1 };
    flushSync();
    expect(container.querySelector('.suivi .lib')?.textContent).toBe('Reçu');
    expect(container.querySelectorAll('.barre span.fait')).toHaveLength(2);
    etat.suivis['y'] = { etape: 1, erreur: true, jeton: 1 };
    flushSync();
    expect(container.querySelector('.suivi')?.className).toContain('err');
    expect(container.querySelector('.suivi .lib')?.textContent).toBe('Carte injoignable');
    expect(container.querySelectorAll('.barre span.fait')).toHaveLength(1);
    delete etat.suivis['y'];
  });
});

describe('group panel', () => {
  it('counts boards, uses the first board’s delay and animates only fresh movements', () => {
    etat.animes['s1'] = Date.now() - 5000;
    const { container } = render(PanneauGroupe, { cible: { type: 'groupe', id: 'g-baies' }, volets: ['s1', 's2'] });
    expect(container.querySelector('.pied span')?.textContent).toBe('2 volets · 1 carte');
    expect(container.querySelector('.pied .num')?.textContent).toBe('Délai entre volets\u00a0: 400\u00a0ms');
    expect(container.querySelector('.membre.go-up, .membre.go-down')).toBeNull();
    etat.animes['s2'] = Date.now();
    flushSync();
    const puce = container.querySelectorAll('.membre')[1];
    expect(puce?.className).toMatch(/go-(up|down)/);
  });

  it('keeps its chips’ names in step with the shutter list', () => {
    const { container } = render(PanneauGroupe, { cible: { type: 'tous' }, volets: ['s1', 'nouveau'] });
    const noms = () => [...container.querySelectorAll('.membre')].map((e) => e.textContent);
    const premier = etat.volets[0]!;
    const nom = premier.nom;
    expect(noms()).toEqual([nom, '']);
    premier.nom = 'Renommé';
    etat.volets.push({ ...premier, id: 'nouveau', nom: 'Ajouté' });
    flushSync();
    expect(noms()).toEqual(['Renommé', 'Ajouté']);
    etat.volets.pop();
    premier.nom = nom;
  });
});
