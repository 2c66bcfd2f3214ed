// @vitest-environment jsdom
// The store's planning, board and people actions are a script of their own: when it cannot
// load, each action reports the failure as any failed action does and gives its usual
// failure value, without touching the household.
import { describe, expect, it, vi } from 'vitest';

vi.mock('./actions.svelte', () => {
  throw new Error('Failed to fetch dynamically imported module');
});

import { EtatApplication, MESSAGE_ERREUR_INCONNUE } from './EtatApplication.svelte';
import { donneesDemo } from './donneesDemo';
import { installerStockage } from './outilsTest';

describe('actions whose script cannot load', () => {
  it.each<[string, (e: EtatApplication) => Promise<unknown>, unknown]>([
    ['sauverRegle', (e) => e.sauverRegle({ ...e.regles[0]!, nom: 'Autre' }), false],
    ['reglerPlanif', (e) => e.reglerPlanif({ ville: 'Brest' }), false],
    ['cartesEnAttente', (e) => e.cartesEnAttente(), []],
    ['creerInvitation', (e) => e.creerInvitation('membre'), null],
    ['installerFirmware', (e) => e.installerFirmware('c1', 'f1'), false],
    ['supprimerScene', (e) => e.supprimerScene('sc1'), undefined],
  ])('%s gives its failure value, shows the error and changes nothing', async (_nom, agir, attendu) => {
    installerStockage();
    const e = new EtatApplication(donneesDemo());
    const foyer = () => JSON.parse(JSON.stringify({ regles: e.regles, reglages: e.reglages, scenes: e.scenes, invitations: e.invitations }));
    const avant = foyer();
    await expect(agir(e)).resolves.toEqual(attendu);
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([[MESSAGE_ERREUR_INCONNUE, 'erreur']]);
    expect(foyer()).toEqual(avant);
  });
});
