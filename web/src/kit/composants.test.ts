// @vitest-environment jsdom
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { tick } from 'svelte';
import jsQR from 'jsqr';
import Icone from './Icone.svelte';
import Logo from './Logo.svelte';
import ImageAvatar from './ImageAvatar.svelte';
import QrCode from './QrCode.svelte';
import DeuxFeuilles from './temoins/DeuxFeuilles.svelte';
import Feuille from './Feuille.svelte';
import LigneInterrupteur from './temoins/LigneInterrupteur.svelte';
import { EMBLEME, EMBLEME_PIXEL, cheminPixels } from './embleme';
import { ICONES } from './icones';
import { AVATAR_DEFAUT, dessinerAvatar } from './avatar';
import { fermerDerniereFeuille, pileFeuilles } from './feuilles';
import { definirMouvementReduit } from './plateforme';

beforeAll(() => {
  // jsdom has no Web Animations; transitions only need a finishing animation.
  Element.prototype.animate ??= function () {
    const a = { onfinish: null as null | (() => void), cancel() {}, finished: Promise.resolve(), currentTime: 0 };
    setTimeout(() => a.onfinish?.(), 0);
    return a as unknown as Animation;
  };
  definirMouvementReduit(true);
});
afterEach(() => cleanup());

describe('Icone', () => {
  it.each([
    { nom: 'check', epaisseur: 1, trait: '2.6', d: ICONES.check },
    { nom: 'home', epaisseur: 1, trait: '1', d: ICONES.home },
    { nom: 'home', epaisseur: undefined, trait: '1.8', d: ICONES.home },
    { nom: 'inconnue', epaisseur: 1, trait: '1', d: null },
  ])('$nom at $epaisseur', ({ nom, epaisseur, trait, d }) => {
    const { container } = render(Icone, { nom, epaisseur, taille: 18 });
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('stroke-width')).toBe(trait);
    expect(svg.getAttribute('width')).toBe('18');
    expect(svg.getAttribute('aria-hidden')).toBe('true');
    expect(svg.querySelector('path')!.getAttribute('d')).toBe(d);
  });
});

describe('Logo', () => {
  it.each([
    { variante: undefined, largeur: 42, hauteur: '33.6', d: cheminPixels(EMBLEME) },
    { variante: 'pixel', largeur: 520, hauteur: '416', d: cheminPixels(EMBLEME_PIXEL) },
    { variante: 'autre', largeur: 40, hauteur: '32', d: null },
  ])('$variante at $largeur px', ({ variante, largeur, hauteur, d }) => {
    const { container } = render(Logo, { variante, largeur });
    const svg = container.querySelector('svg.logo')!;
    expect(svg.getAttribute('height')).toBe(hauteur);
    expect(svg.getAttribute('viewBox')).toBe('0 0 35 28');
    expect(svg.querySelector('path')!.getAttribute('d')).toBe(d);
  });
});

describe('ImageAvatar', () => {
  it('draws one path per layer on the background colour, named after its owner', () => {
    const { container } = render(ImageAvatar, { avatar: AVATAR_DEFAUT, taille: 48, titre: 'Léa' });
    const badge = container.querySelector('span.avatar-fe') as HTMLElement;
    expect(badge.style.width).toBe('48px');
    expect(badge.style.backgroundColor).toBe('rgb(36, 49, 66)');
    expect(badge.title).toBe('Léa');
    expect(screen.getByRole('img', { name: 'Avatar de Léa' })).toBeTruthy();
    const chemins = [...container.querySelectorAll('path')].map((p) => [p.getAttribute('fill'), p.getAttribute('d')]);
    expect(chemins).toEqual(dessinerAvatar(AVATAR_DEFAUT).calques.map((c) => [c.couleur, c.d]));
  });

  it('is plain "Avatar" without a title and redraws when the avatar changes', async () => {
    const { container, rerender } = render(ImageAvatar, { avatar: AVATAR_DEFAUT });
    expect(screen.getByRole('img', { name: 'Avatar' })).toBeTruthy();
    expect(container.querySelector('span')!.hasAttribute('title')).toBe(false);
    await rerender({ avatar: { ...AVATAR_DEFAUT, corps: 'ciel' } });
    expect([...container.querySelectorAll('path')].map((p) => p.getAttribute('fill'))).toContain('#5DA9E9');
  });
});

/** Rasterises the component's modules (4 px each) and reads them back with a QR decoder. */
function decoder(svg: SVGElement): string | null {
  const [x0, , cote] = svg.getAttribute('viewBox')!.split(' ').map(Number) as [number, number, number];
  const echelle = 4;
  const px = cote * echelle;
  const donnees = new Uint8ClampedArray(px * px * 4).fill(255);
  const d = svg.querySelector('path')!.getAttribute('d')!;
  for (const m of d.matchAll(/M(\d+) (\d+)h1v1h-1z/g)) {
    const mx = Number(m[1]) - x0;
    const my = Number(m[2]) - x0;
    for (let dy = 0; dy < echelle; dy++)
      for (let dx = 0; dx < echelle; dx++) {
        const i = ((my * echelle + dy) * px + mx * echelle + dx) * 4;
        donnees[i] = donnees[i + 1] = donnees[i + 2] = 0;
      }
  }
  return jsQR(donnees, px, px)?.data ?? null;
}

describe('QrCode', () => {
  it.each([
    { texte: 'otpauth://totp/Tarvane:lea%40exemple.fr?secret=JBSWY3DPEHPK3PXP&issuer=Tarvane', taille: 188 },
    { texte: 'bonjour', taille: undefined },
  ])('encodes "$texte" so that a decoder reads it back', ({ texte, taille }) => {
    const { container } = render(QrCode, { texte, taille });
    const svg = container.querySelector('svg')!;
    expect(svg.getAttribute('width')).toBe(String(taille ?? 200));
    const [x, y, l, h] = svg.getAttribute('viewBox')!.split(' ').map(Number) as number[];
    expect([x, y]).toEqual([-2, -2]);
    expect(l).toBe(h);
    expect((l! - 4 - 17) % 4).toBe(0);
    expect(svg.querySelector('rect')!.getAttribute('fill')).toBe('#fff');
    expect(svg.querySelector('path')!.getAttribute('fill')).toBe('#13201a');
    expect(decoder(svg)).toBe(texte);
  });

  it('a text too long for any symbol draws an empty code instead of failing', () => {
    const { container } = render(QrCode, { texte: 'x'.repeat(4000) });
    expect(container.querySelector('path')).toBeNull();
    expect(screen.getByRole('img').getAttribute('aria-label')).toBe('QR code à scanner avec l’application d’authentification');
  });
});

describe('Feuille', () => {
  it('nested sheets: the stack unwinds the inner first and the page scrolls again afterwards', async () => {
    document.body.style.overflow = 'scroll';
    render(DeuxFeuilles);
    await tick();
    expect(screen.getAllByRole('dialog').map((d) => d.getAttribute('aria-label'))).toEqual(['Extérieure', 'Intérieure']);
    expect(screen.getByRole('heading', { level: 2, name: 'Extérieure' })).toBeTruthy();
    expect(screen.getByText('Réglages')).toBeTruthy();
    expect(document.querySelector('.feuille.large')!.getAttribute('aria-label')).toBe('Intérieure');
    expect(document.body.style.overflow).toBe('hidden');
    expect(pileFeuilles).toHaveLength(2);

    expect(fermerDerniereFeuille()).toBe(true);
    await vi.waitFor(() => expect(screen.getAllByRole('dialog')).toHaveLength(1));
    expect(screen.getByRole('dialog').getAttribute('aria-label')).toBe('Extérieure');
    expect(document.body.style.overflow).toBe('hidden');

    expect(fermerDerniereFeuille()).toBe(true);
    await vi.waitFor(() => expect(screen.queryAllByRole('dialog')).toHaveLength(0));
    expect(document.body.style.overflow).toBe('scroll');
    expect(pileFeuilles).toHaveLength(0);
    expect(fermerDerniereFeuille()).toBe(false);
  });

  it('closing the outer sheet first still gives the page its scrolling back', async () => {
    document.body.style.overflow = '';
    const { container } = render(DeuxFeuilles);
    await tick();
    const boutons = screen.getAllByRole('button', { name: 'Fermer' });
    await fireEvent.click(boutons[0]!);
    await vi.waitFor(() => expect(screen.getAllByRole('dialog')).toHaveLength(1));
    expect(document.body.style.overflow).toBe('hidden');
    await fireEvent.click(container.ownerDocument.querySelector('.scrim')!);
    await vi.waitFor(() => expect(screen.queryAllByRole('dialog')).toHaveLength(0));
    expect(document.body.style.overflow).toBe('');
    expect(pileFeuilles).toHaveLength(0);
  });

  it('a replaced close action replaces its stack entry, and leaves with the sheet', async () => {
    const premiere = vi.fn();
    const seconde = vi.fn();
    const { rerender, unmount } = render(Feuille, { titre: 'Minuterie', fermer: premiere });
    await tick();
    expect(pileFeuilles).toEqual([premiere]);
    await rerender({ fermer: seconde });
    expect(pileFeuilles).toEqual([seconde]);
    await fireEvent.click(screen.getByRole('button', { name: 'Fermer' }));
    expect(seconde).toHaveBeenCalledTimes(1);
    expect(premiere).not.toHaveBeenCalled();
    unmount();
    await vi.waitFor(() => expect(pileFeuilles).toEqual([]));
  });

  it('renders the footer only when given', async () => {
    render(DeuxFeuilles);
    await tick();
    const [exterieure, interieure] = screen.getAllByRole('dialog');
    expect(exterieure!.querySelector('footer button')!.textContent).toBe('Valider');
    expect(interieure!.querySelector('footer')).toBeNull();
    expect(interieure!.querySelector('.corps')!.textContent).toContain('Contenu intérieur');
  });
});

describe('Interrupteur', () => {
  it('inside a clickable row toggles the switch only and reports the new value', async () => {
    const ligne = vi.fn();
    const change = vi.fn();
    render(LigneInterrupteur, { ligne, change });
    const inter = screen.getByRole('switch', { name: 'Rappel du soir' });
    expect(inter.getAttribute('aria-checked')).toBe('false');
    await fireEvent.click(inter);
    expect(inter.getAttribute('aria-checked')).toBe('true');
    expect(screen.getByText('Valeur : oui')).toBeTruthy();
    expect(change).toHaveBeenCalledWith(true);
    await fireEvent.click(inter);
    expect(change).toHaveBeenLastCalledWith(false);
    expect(ligne).not.toHaveBeenCalled();
  });
});
