// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { cleanup, fireEvent, render, screen } from '@testing-library/svelte';
import { flushSync } from 'svelte';
import Chargement from './Chargement.svelte';
import BoutonCommande from './BoutonCommande.svelte';
import { definirMouvementReduit } from './plateforme';
import { apparence } from '../apparence/apparence.svelte';

beforeEach(() => {
  vi.useFakeTimers({
    toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame', 'performance', 'Date'],
  });
  Element.prototype.animate ??= function () {
    const a = { onfinish: null as null | (() => void), cancel() {}, finished: Promise.resolve(), currentTime: 0 };
    setTimeout(() => a.onfinish?.(), 0);
    return a as unknown as Animation;
  };
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  definirMouvementReduit(false);
  apparence.config.design.boutons = 'complet';
});

function contexteFactice() {
  const fillRect = vi.fn();
  const ctx = { fillRect, fillStyle: '' } as unknown as CanvasRenderingContext2D;
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(ctx as never);
  return { ctx, fillRect };
}

describe('Chargement', () => {
  it('reveals the 501 pixels over a second in the accent colour, then says so and calls fini 550 ms later', () => {
    document.documentElement.style.setProperty('--accent', ' #1a6e4c ');
    const { ctx, fillRect } = contexteFactice();
    const fini = vi.fn();
    const { container } = render(Chargement, { fini });
    const toile = container.querySelector('canvas')!;
    expect([toile.width, toile.height]).toEqual([35, 28]);
    expect(screen.getByRole('status').textContent).toBe('CONNEXION À LA CARTE…');
    vi.advanceTimersByTime(500);
    expect(fillRect.mock.calls.length).toBeGreaterThan(150);
    expect(fillRect.mock.calls.length).toBeLessThan(350);
    vi.advanceTimersByTime(520);
    flushSync();
    expect(fillRect).toHaveBeenCalledTimes(501);
    expect(new Set(fillRect.mock.calls.map((c) => `${c[0]},${c[1]}`)).size).toBe(501);
    expect(ctx.fillStyle).toBe('#1a6e4c');
    expect(screen.getByRole('status').textContent).toBe('CARTE CONNECTÉE');
    vi.advanceTimersByTime(500);
    expect(fini).not.toHaveBeenCalled();
    vi.advanceTimersByTime(80);
    expect(fini).toHaveBeenCalledTimes(1);
  });

  it('under reduced motion paints at once and calls fini about 200 ms later', () => {
    definirMouvementReduit(true);
    const { fillRect } = contexteFactice();
    const fini = vi.fn();
    render(Chargement, { fini });
    vi.advanceTimersByTime(40);
    expect(fillRect).toHaveBeenCalledTimes(501);
    vi.advanceTimersByTime(150);
    expect(fini).not.toHaveBeenCalled();
    vi.advanceTimersByTime(60);
    expect(fini).toHaveBeenCalledTimes(1);
  });

  it('still calls fini where no 2D context exists', () => {
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    const fini = vi.fn();
    render(Chargement, { fini });
    vi.advanceTimersByTime(1700);
    expect(fini).toHaveBeenCalledTimes(1);
  });

  it.each([
    { moment: 'during the reveal', apres: 400 },
    { moment: 'during the wait', apres: 1200 },
  ])('unmounted $moment never calls fini', ({ apres }) => {
    contexteFactice();
    const fini = vi.fn();
    const { unmount } = render(Chargement, { fini });
    vi.advanceTimersByTime(apres);
    unmount();
    vi.advanceTimersByTime(5000);
    expect(fini).not.toHaveBeenCalled();
  });
});

function bouton(props: Record<string, unknown>) {
  const lancer = vi.fn();
  render(BoutonCommande, { action: 'monter', lancer, ...props });
  return { lancer, el: screen.getByRole('button') };
}

const progression = (el: HTMLElement) => Number(el.style.getPropertyValue('--p'));

describe('BoutonCommande', () => {
  it('without a hold, a press sends at once', async () => {
    const { lancer, el } = bouton({});
    await fireEvent.pointerDown(el, { button: 0, pointerType: 'mouse' });
    expect(lancer).toHaveBeenCalledTimes(1);
  });

  it.each([
    { fin: 'release', evenement: 'pointerUp' },
    { fin: 'leaving the button', evenement: 'pointerLeave' },
    { fin: 'the browser taking the touch over', evenement: 'pointerCancel' },
  ] as const)('with a hold, $fin after 600 ms sends nothing and empties the bar', async ({ evenement }) => {
    const { lancer, el } = bouton({ maintien: true });
    await fireEvent.pointerDown(el, { button: 0, pointerType: 'touch' });
    vi.advanceTimersByTime(600);
    flushSync();
    expect(progression(el)).toBeGreaterThan(0.85);
    await fireEvent[evenement](el);
    flushSync();
    expect(progression(el)).toBe(0);
    vi.advanceTimersByTime(2000);
    expect(lancer).not.toHaveBeenCalled();
  });

  it('with a hold, sends exactly one command once 650 ms have passed', async () => {
    const { lancer, el } = bouton({ maintien: true, grand: true });
    expect(el.className).toMatch(/\bcmd\b.*\bup\b.*\bgrand\b.*\bmaintien\b/);
    await fireEvent.pointerDown(el, { button: 0, pointerType: 'mouse' });
    vi.advanceTimersByTime(640);
    expect(lancer).not.toHaveBeenCalled();
    vi.advanceTimersByTime(30);
    expect(lancer).toHaveBeenCalledTimes(1);
    flushSync();
    expect(progression(el)).toBe(0);
    vi.advanceTimersByTime(3000);
    await fireEvent.pointerUp(el);
    expect(lancer).toHaveBeenCalledTimes(1);
  });

  it('a touch sliding off the button cancels the hold', async () => {
    const { lancer, el } = bouton({ maintien: true });
    vi.spyOn(el, 'getBoundingClientRect').mockReturnValue(new DOMRect(0, 0, 100, 44));
    await fireEvent.pointerDown(el, { button: 0, pointerType: 'touch', clientX: 50, clientY: 20 });
    vi.advanceTimersByTime(200);
    await fireEvent.pointerMove(el, { pointerType: 'touch', clientX: 60, clientY: 30 });
    vi.advanceTimersByTime(100);
    await fireEvent.pointerMove(el, { pointerType: 'touch', clientX: 160, clientY: 30 });
    vi.advanceTimersByTime(1000);
    expect(lancer).not.toHaveBeenCalled();
  });

  it('becoming disabled during a hold cancels it', async () => {
    const lancer = vi.fn();
    const { rerender } = render(BoutonCommande, { action: 'descendre', maintien: true, lancer });
    const el = screen.getByRole('button');
    await fireEvent.pointerDown(el, { button: 0, pointerType: 'mouse' });
    vi.advanceTimersByTime(300);
    await rerender({ desactive: true });
    await rerender({ desactive: false });
    vi.advanceTimersByTime(1000);
    expect(lancer).not.toHaveBeenCalled();
  });

  it('destroyed during a hold never sends', async () => {
    const lancer = vi.fn();
    const { unmount } = render(BoutonCommande, { action: 'monter', maintien: true, lancer });
    await fireEvent.pointerDown(screen.getByRole('button'), { button: 0, pointerType: 'mouse' });
    vi.advanceTimersByTime(300);
    unmount();
    vi.advanceTimersByTime(1000);
    expect(lancer).not.toHaveBeenCalled();
  });

  it.each([
    { touche: 'Enter', repete: false, envois: 1 },
    { touche: ' ', repete: false, envois: 1 },
    { touche: 'Enter', repete: true, envois: 0 },
    { touche: 'a', repete: false, envois: 0 },
  ])('with a hold, key "$touche" (repeat $repete) sends $envois at once', async ({ touche, repete, envois }) => {
    const { lancer, el } = bouton({ maintien: true });
    const accepte = await fireEvent.keyDown(el, { key: touche, repeat: repete });
    expect(lancer).toHaveBeenCalledTimes(envois);
    expect(accepte).toBe(touche === 'a');
  });

  it('holding Enter sends one command, not one per repeat', async () => {
    const { lancer, el } = bouton({});
    await fireEvent.keyDown(el, { key: 'Enter' });
    for (let i = 0; i < 20; i++) await fireEvent.keyDown(el, { key: 'Enter', repeat: true });
    expect(lancer).toHaveBeenCalledTimes(1);
  });

  it('a secondary button and a disabled button do nothing', async () => {
    const { lancer, el } = bouton({});
    await fireEvent.pointerDown(el, { button: 2, pointerType: 'mouse' });
    expect(lancer).not.toHaveBeenCalled();
    cleanup();
    const desactive = bouton({ desactive: true });
    expect((desactive.el as HTMLButtonElement).disabled).toBe(true);
    await fireEvent.pointerDown(desactive.el, { button: 0, pointerType: 'mouse' });
    await fireEvent.keyDown(desactive.el, { key: 'Enter' });
    expect(desactive.lancer).not.toHaveBeenCalled();
  });

  it.each([
    { mode: 'complet', maintien: false, nom: null, titre: null, texte: 'Monter', taille: '16' },
    { mode: 'complet', maintien: true, nom: 'Monter (maintenir appuyé)', titre: null, texte: 'Monter', taille: '16' },
    { mode: 'icone', maintien: false, nom: 'Monter', titre: 'Monter', texte: '', taille: '20' },
    { mode: 'icone', maintien: true, nom: 'Monter (maintenir appuyé)', titre: 'Monter', texte: '', taille: '20' },
  ] as const)('labels in $mode mode, hold $maintien', ({ mode, maintien, nom, titre, texte, taille }) => {
    apparence.config.design.boutons = mode;
    const { el } = bouton({ maintien });
    expect(el.getAttribute('aria-label')).toBe(nom);
    expect(el.getAttribute('title')).toBe(titre);
    expect(el.textContent!.trim()).toBe(texte);
    expect(el.querySelector('svg')!.getAttribute('width')).toBe(taille);
  });

  it.each([
    { action: 'descendre', libelle: undefined, classe: 'down', texte: 'Descendre' },
    { action: 'arret', libelle: undefined, classe: 'down', texte: 'Descendre' },
    { action: 'monter', libelle: 'Tout monter', classe: 'up', texte: 'Tout monter' },
  ])('action $action is drawn $classe as "$texte"', ({ action, libelle, classe, texte }) => {
    const { el } = bouton({ action, libelle });
    expect(el.classList.contains(classe)).toBe(true);
    expect(el.textContent!.trim()).toBe(texte);
  });

  it('draws a ripple at the press and removes it; none under reduced motion, but the hold still takes 650 ms', async () => {
    const { el } = bouton({});
    vi.spyOn(el, 'getBoundingClientRect').mockReturnValue(new DOMRect(10, 10, 100, 40));
    await fireEvent.pointerDown(el, { button: 0, pointerType: 'mouse', clientX: 30, clientY: 20 });
    const onde = el.querySelector('.ripple') as HTMLElement;
    expect([onde.style.width, onde.style.left, onde.style.top]).toEqual(['100px', '-30px', '-40px']);
    vi.advanceTimersByTime(600);
    expect(el.querySelector('.ripple')).toBeNull();
    cleanup();

    definirMouvementReduit(true);
    const maintenu = bouton({ maintien: true });
    await fireEvent.pointerDown(maintenu.el, { button: 0, pointerType: 'mouse' });
    await fireEvent.keyDown(maintenu.el, { key: 'Enter' });
    vi.advanceTimersByTime(600);
    expect(maintenu.lancer).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(100);
    expect(maintenu.lancer).toHaveBeenCalledTimes(2);
    expect(maintenu.el.querySelector('.ripple')).toBeNull();
  });
});
