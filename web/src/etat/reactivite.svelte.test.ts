// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync } from 'svelte';
import { EtatApplication } from './EtatApplication.svelte';
import { donneesDemo } from './donneesDemo';
import { installerStockage } from './outilsTest';

beforeEach(() => {
  vi.useFakeTimers({ now: new Date(2027, 2, 1, 6, 0).getTime() });
  vi.spyOn(Math, 'random').mockReturnValue(0);
  installerStockage();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('réactivité en profondeur', () => {
  it('les lecteurs voient les changements en place du suivi, des volets et des règles', () => {
    const e = new EtatApplication(donneesDemo());
    const etapes: (number | undefined)[] = [];
    const derniers: (string | undefined)[] = [];
    const nombres: number[] = [];
    const fin = $effect.root(() => {
      $effect(() => {
        etapes.push(e.suivis['s1']?.etape);
      });
      $effect(() => {
        derniers.push(e.volets[0]?.derniere?.action);
      });
      $effect(() => {
        nombres.push(e.prochaines.filter((o) => o.regle.id === 'r1').length);
      });
    });
    flushSync();
    e.commander({ type: 'volet', id: 's1' }, 'monter');
    flushSync();
    vi.advanceTimersByTime(160);
    flushSync();
    vi.advanceTimersByTime(500);
    flushSync();
    vi.advanceTimersByTime(2600);
    flushSync();
    expect(etapes).toEqual([undefined, 1, 2, 3, undefined]);
    expect(derniers).toEqual(['descendre', 'monter']);
    const avant = nombres.at(-1)!;
    expect(avant).toBeGreaterThan(0);
    e.regles[0]!.active = false;
    flushSync();
    expect(nombres.at(-1)).toBe(0);
    fin();
  });
});
