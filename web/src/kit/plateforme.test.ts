import { describe, expect, it, vi } from 'vitest';
import {
  definirMouvementReduit,
  detecterPlateforme,
  estHoteNatif,
  mouvementReduit,
  mouvementReduitSysteme,
  plateforme,
  vibrerAvec,
  type MoyensVibration,
} from './plateforme';

describe('detecterPlateforme', () => {
  it.each([
    { natif: false, bureau: false, attendu: 'web' },
    { natif: false, bureau: true, attendu: 'bureau' },
    { natif: true, bureau: false, attendu: 'android' },
    { natif: true, bureau: true, attendu: 'android' },
  ])('native app $natif, desktop bridge $bureau → $attendu', ({ natif, bureau, attendu }) => {
    expect(detecterPlateforme({ natif: () => natif, bureau: () => bureau })).toBe(attendu);
  });

  it('is web outside any host (no window in this test run)', () => {
    expect(plateforme).toBe('web');
  });
});

describe('estHoteNatif', () => {
  it.each([
    { cas: 'a plain browser window', w: {}, attendu: false },
    { cas: 'the desktop shell (its global, WebKit without a bridge handler)', w: { webkit: { messageHandlers: {} } }, attendu: false },
    { cas: 'the Android bridge object', w: { androidBridge: {} }, attendu: true },
    { cas: 'the iOS bridge handler', w: { webkit: { messageHandlers: { bridge: {} } } }, attendu: true },
    { cas: 'a custom native platform', w: { CapacitorCustomPlatform: { name: 'electron' } }, attendu: true },
    { cas: 'a custom platform named web, over an Android bridge', w: { CapacitorCustomPlatform: { name: 'web' }, androidBridge: {} }, attendu: false },
  ])('$cas → $attendu', ({ w, attendu }) => {
    expect(estHoteNatif(w)).toBe(attendu);
  });
});

describe('mouvementReduit', () => {
  it('starts from the system preference and follows its setter (live binding)', () => {
    expect(mouvementReduit).toBe(mouvementReduitSysteme);
    definirMouvementReduit(true);
    expect(mouvementReduit).toBe(true);
    definirMouvementReduit(false);
    expect(mouvementReduit).toBe(false);
  });
});

function moyens(options: { vibrate?: (m: number | number[]) => boolean; echec?: boolean } = {}) {
  const echec = () => Promise.reject(new Error('refusé'));
  const haptique = {
    impact: vi.fn(options.echec ? echec : () => Promise.resolve()),
    notification: vi.fn(options.echec ? echec : () => Promise.resolve()),
  };
  const m: MoyensVibration = { haptique, navigateur: options.vibrate ? { vibrate: options.vibrate } : {} };
  return { m, haptique };
}

describe('vibrerAvec', () => {
  it.each([
    { genre: 'leger', appel: 'impact', arg: { style: 'LIGHT' } },
    { genre: 'succes', appel: 'notification', arg: { type: 'SUCCESS' } },
    { genre: 'erreur', appel: 'notification', arg: { type: 'ERROR' } },
    { genre: 'autre', appel: 'notification', arg: { type: 'ERROR' } },
  ] as const)('on android, $genre asks the host for $appel', ({ genre, appel, arg }) => {
    const vibrate = vi.fn(() => true);
    const { m, haptique } = moyens({ vibrate });
    vibrerAvec('android', genre, m);
    expect(haptique[appel]).toHaveBeenCalledWith(arg);
    expect(haptique.impact.mock.calls.length + haptique.notification.mock.calls.length).toBe(1);
    expect(vibrate).not.toHaveBeenCalled();
  });

  it.each([
    { sur: 'web', genre: 'leger', motif: 12 },
    { sur: 'bureau', genre: 'succes', motif: [10, 40, 10] },
    { sur: 'web', genre: 'erreur', motif: [10, 40, 10] },
  ] as const)('on $sur, $genre vibrates $motif', ({ sur, genre, motif }) => {
    const vibrate = vi.fn(() => true);
    const { m, haptique } = moyens({ vibrate });
    vibrerAvec(sur, genre, m);
    expect(vibrate).toHaveBeenCalledWith(motif);
    expect(haptique.impact).not.toHaveBeenCalled();
  });

  it('swallows a missing facility, a throwing one and a refusing host', async () => {
    expect(() => vibrerAvec('web', 'leger', { ...moyens().m, navigateur: undefined })).not.toThrow();
    const lance = moyens({
      vibrate: () => {
        throw new Error('non');
      },
    });
    expect(() => vibrerAvec('web', 'leger', lance.m)).not.toThrow();
    const rejets: unknown[] = [];
    const surRejet = (e: unknown) => rejets.push(e);
    process.on('unhandledRejection', surRejet);
    const refus = moyens({ echec: true });
    vibrerAvec('android', 'leger', refus.m);
    vibrerAvec('android', 'erreur', refus.m);
    await new Promise((r) => setTimeout(r, 10));
    process.off('unhandledRejection', surRejet);
    expect(refus.haptique.impact).toHaveBeenCalledTimes(1);
    expect(rejets).toEqual([]);
  });
});
