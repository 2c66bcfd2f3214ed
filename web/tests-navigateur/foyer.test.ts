// The household screen in Chromium, signed in to the test home server: the
// member sheet and what it sends, invitations and the household settings.
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { magasins, ouvrirAccueil } from './accueil/outils';
import { demarrerServeurTest, type ServeurTest } from '../serveur-test/serveur';
import { seConnecter } from '../serveur-test/aides';

const session = sessionDesEssais();
let serveur: ServeurTest;
const erreursPage: string[] = [];

beforeAll(async () => {
  serveur = await demarrerServeurTest({ origines: [session.serveur.origine], facteurTemps: 0.2 });
  await session.navigateur.contexte.grantPermissions(['clipboard-read', 'clipboard-write'], {
    origin: session.serveur.origine,
  });
});
afterAll(async () => {
  await serveur?.arreter();
});
beforeEach(async () => {
  await serveur.controle.reinitialiser();
  erreursPage.length = 0;
});

/** The desktop program's page signed in to the test home server, on the household screen. */
async function ouvrirFoyer(compte: 'admin' | 'membre' = 'admin'): Promise<Page> {
  const { jeton } = await seConnecter(serveur.adresse, compte);
  const page = await ouvrirAccueil(session, {
    bureau: true,
    stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': jeton },
  });
  page.on('pageerror', (e) => erreursPage.push(e.message));
  await magasins(page, `etat.aller('foyer')`);
  await page.locator('.membre').first().waitFor();
  serveur.controle.viderRequetes();
  return page;
}

const membre = (page: Page, nom: string) => page.locator('.membre', { hasText: nom });
const feuille = (page: Page, titre: string) => page.locator(`[role="dialog"][aria-label="${titre}"]`);
const interrupteur = (lieu: ReturnType<Page['locator']>, libelle: string) =>
  lieu.locator(`[role="switch"][aria-label="${libelle}"]`);

/** The requests the server received since the page was opened, as "METHOD path". */
const requetes = () => serveur.controle.requetes.map((r) => `${r.methode} ${r.chemin}`);
const patchs = () => serveur.controle.requetes.filter((r) => r.methode === 'PATCH');
const corps = (r: { corps: Buffer }) => JSON.parse(r.corps.toString()) as Record<string, unknown>;

/** The next request to this path of the household gets a refusal with this message. */
function refuser(methode: string, chemin: string, statut: number, message: string, delai?: number): void {
  serveur.controle.forcer({
    methode,
    chemin: '/api/v1/foyers/f-maison' + chemin,
    statut,
    corps: { detail: { motif: 'refus', message } },
    ...(delai ? { delai } : {}),
  });
}

async function attendreToast(page: Page, type: 'ok' | 'erreur' | 'info'): Promise<string> {
  const t = page.locator(`.toast.${type}`).last();
  await t.waitFor();
  return (await t.textContent()) ?? '';
}

describe('member sheet', () => {
  it('an administrator’s chip and switch go out with all five permissions and no role when Escape closes', async () => {
    const page = await ouvrirFoyer();
    expect(await membre(page, 'Bruno').locator('small').textContent()).toBe('2 volets');
    await membre(page, 'Bruno').click();
    const f = feuille(page, 'Bruno');
    await f.waitFor();
    expect(await f.locator('.seg button[aria-pressed="true"]').textContent()).toBe('Membre');
    expect(await f.locator('.vp[aria-pressed="true"]').allTextContents()).toEqual(['Baie salon', 'Fenêtre salon']);
    await f.locator('.vp', { hasText: 'Cuisine' }).click();
    await interrupteur(f, 'Voir le journal').click();
    // The row behind the sheet follows the edits at once.
    expect(await membre(page, 'Bruno').locator('small').textContent()).toBe('3 volets · voir le journal');
    expect(patchs()).toEqual([]);

    await page.keyboard.press('Escape');
    expect(await attendreToast(page, 'ok')).toContain('Permissions de Bruno enregistrées');
    await f.waitFor({ state: 'detached' });
    const envoi = patchs();
    expect(envoi.map((r) => r.chemin)).toEqual(['/api/v1/foyers/f-maison/membres/u-bruno']);
    expect(corps(envoi[0]!)).toEqual({
      permissions: {
        commander: ['v-salon-1', 'v-salon-2', 'v-cuisine'],
        voir_journal: true,
        modifier_horaires: false,
        gerer_cartes: false,
        gerer_membres: false,
      },
    });
    // The server's reload after its journal event keeps what was saved.
    await page.waitForTimeout(600);
    expect(await membre(page, 'Bruno').locator('small').textContent()).toBe('3 volets · voir le journal');
    expect(erreursPage).toEqual([]);
    await page.close();
  });

  it('a role change sends the role, and the row turns to an admin’s', async () => {
    const page = await ouvrirFoyer();
    await membre(page, 'Chloé').click();
    const f = feuille(page, 'Chloé');
    await f.locator('.seg button', { hasText: 'Admin' }).click();
    expect(await f.locator('.encart').textContent()).toContain('Un admin a toutes les permissions');
    expect(await f.locator('.vp').count()).toBe(0);
    await f.locator('footer button', { hasText: 'Terminé' }).click();
    await f.waitFor({ state: 'detached' });
    expect(corps(patchs()[0]!)).toMatchObject({ role: 'admin', permissions: { commander: 'tous' } });
    expect(serveur.controle.etat.foyers[0]!.membres.find((m) => m.utilisateurId === 'u-chloe')?.role).toBe('admin');
    expect(await membre(page, 'Chloé').locator('.pastille.ok').textContent()).toBe('Admin');
    expect(await membre(page, 'Chloé').locator('small').textContent()).toBe('Toutes les permissions');
    await page.close();
  });

  it('a refused save shows the server’s message and leaves a sheet on the member as the server has it, which still closes', async () => {
    const page = await ouvrirFoyer();
    refuser('PATCH', '/membres/u-bruno', 403, 'Vous ne pouvez pas modifier ce membre.');
    await membre(page, 'Bruno').click();
    const f = feuille(page, 'Bruno');
    await interrupteur(f, 'Gérer les cartes').click();
    await page.keyboard.press('Escape');
    expect(await attendreToast(page, 'erreur')).toContain('Vous ne pouvez pas modifier ce membre.');
    // The household came back from the server: the sheet shows the switch off again.
    await expect.poll(() => interrupteur(f, 'Gérer les cartes').getAttribute('aria-checked')).toBe('false');
    expect(await f.isVisible()).toBe(true);
    expect(await page.locator('.toast.ok').count()).toBe(0);
    expect(await membre(page, 'Bruno').locator('small').textContent()).toBe('2 volets');

    // Escape reaches the sheet again; with nothing changed since, closing sends nothing.
    const avant = patchs().length;
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });
    expect(patchs().length).toBe(avant);
    expect(await page.locator('.toast.ok').count()).toBe(0);
    await page.close();
  });

  it('a plain member opens and closes their own sheet without a request', async () => {
    const page = await ouvrirFoyer('membre');
    expect(await membre(page, 'Bruno').locator('.nom').textContent()).toBe('Bruno\u00a0(vous)');
    expect(await membre(page, 'Bruno').locator('.vu').textContent()).toBe('en ligne');
    // The household load fetches no invitations for a member who may not manage members.
    expect(await page.locator('.invitations .ligne.vide').textContent()).toBe('Aucune invitation en attente.');
    await membre(page, 'Bruno').click();
    const f = feuille(page, 'Bruno');
    await f.waitFor();
    expect(await f.locator('.seg button:disabled').count()).toBe(2);
    expect(await f.locator('.aide').textContent()).toBe('Vous ne pouvez pas retirer votre propre rôle d’admin.');
    expect(await f.locator('button', { hasText: 'Retirer du foyer' }).count()).toBe(0);
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });
    await page.waitForTimeout(300);
    expect(requetes().filter((r) => !r.startsWith('GET'))).toEqual([]);
    expect(await page.locator('.toast').count()).toBe(0);
    await page.close();
  });

  it('a removal the server refuses closes the sheet and puts the unsent edits back', async () => {
    const page = await ouvrirFoyer();
    refuser('DELETE', '/membres/u-bruno', 409, 'Retrait impossible.');
    await membre(page, 'Bruno').click();
    const f = feuille(page, 'Bruno');
    await interrupteur(f, 'Modifier les horaires').click();
    expect(await membre(page, 'Bruno').locator('small').textContent()).toBe('2 volets · modifier les horaires');
    await f.locator('button', { hasText: 'Retirer du foyer' }).click();
    expect(await f.locator('.confirmer span').textContent()).toBe('Retirer Bruno du foyer\u00a0?');
    await f.locator('.confirmer button', { hasText: 'Non' }).click();
    await f.locator('button', { hasText: 'Retirer du foyer' }).click();
    await f.locator('.confirmer button', { hasText: /^Retirer$/ }).click();
    expect(await attendreToast(page, 'erreur')).toContain('Retrait impossible.');
    await f.waitFor({ state: 'detached' });
    expect(await membre(page, 'Bruno').locator('small').textContent()).toBe('2 volets');
    expect(requetes()).toEqual(['DELETE /api/v1/foyers/f-maison/membres/u-bruno']);
    await page.close();
  });

  it('shows the server’s texts as text', async () => {
    await serveur.controle.reinitialiser((e) => {
      const bruno = e.comptes.find((c) => c.id === 'u-bruno')!;
      bruno.nom = '<img src=x onerror="window.__pris=1">Bruno';
      bruno.email = '<b>bruno</b>@exemple.fr';
      e.foyers[0]!.nom = '<i>Maison</i>';
    });
    const page = await ouvrirFoyer();
    const ligne = membre(page, 'Bruno');
    expect(await ligne.locator('.nom').textContent()).toBe('<img src=x onerror="window.__pris=1">Bruno');
    expect(await page.locator('.entete h1').textContent()).toBe('Foyer <i>Maison</i>');
    await ligne.click();
    const f = page.locator('[role="dialog"]');
    expect(await f.locator('header p').textContent()).toBe('<b>bruno</b>@exemple.fr');
    expect(await f.locator('.confirmer').count()).toBe(0);
    await f.locator('button', { hasText: 'Retirer du foyer' }).click();
    expect(await f.locator('.confirmer span').textContent()).toContain('<img src=x');
    expect(await page.locator('.colonnes img, [role="dialog"] img, .entete i').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __pris?: number }).__pris)).toBeUndefined();
    await page.close();
  });
});

describe('invitations', () => {
  it('creates one with the chosen role, copies its code, and revokes it down to the empty text', async () => {
    const page = await ouvrirFoyer();
    expect(await page.locator('.invitations .ligne.vide').textContent()).toBe('Aucune invitation en attente.');
    await page.locator('.entete button', { hasText: 'Inviter' }).click();
    const f = feuille(page, 'Inviter quelqu’un');
    expect(await f.locator('.seg button[aria-pressed="true"]').textContent()).toBe('Membre');
    await f.locator('.seg button', { hasText: 'Admin' }).click();
    await f.locator('footer button', { hasText: 'Créer le code' }).click();
    const code = (await f.locator('.code-invit .code').textContent()) ?? '';
    expect(code).toMatch(/^FE-[A-Z2-9]{4}-[A-Z2-9]{4}$/);
    expect(corps(serveur.controle.requetes.find((r) => r.methode === 'POST')!)).toEqual({ role: 'admin' });
    await f.locator('.code-invit button', { hasText: 'Copier' }).click();
    expect(await attendreToast(page, 'ok')).toContain('Code copié');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(code);
    await f.locator('footer button', { hasText: 'Terminé' }).click();
    await f.waitFor({ state: 'detached' });

    const ligne = page.locator('.invitations .ligne', { hasText: code });
    expect(await ligne.locator('small').textContent()).toBe('Admin · expire après-demain');
    await page.evaluate(() => navigator.clipboard.writeText('autre chose'));
    await ligne.getByRole('button', { name: 'Copier le code' }).click();
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe(code);

    // Reopened, the sheet starts from the role form with the last role chosen.
    await page.locator('.entete button', { hasText: 'Inviter' }).click();
    expect(await f.locator('.seg button[aria-pressed="true"]').textContent()).toBe('Admin');
    await f.locator('footer button', { hasText: 'Annuler' }).click();
    await f.waitFor({ state: 'detached' });

    const id = serveur.controle.etat.foyers[0]!.invitations[0]!.id;
    await ligne.getByRole('button', { name: 'Révoquer l’invitation' }).click();
    await page.locator('.invitations .ligne.vide').waitFor();
    expect(requetes().filter((r) => r.startsWith('DELETE'))).toEqual([`DELETE /api/v1/foyers/f-maison/invitations/${id}`]);
    expect(serveur.controle.etat.foyers[0]!.invitations).toEqual([]);
    await page.close();
  });

  it('an invitation listed without its code offers no copy, only the revocation', async () => {
    await serveur.controle.reinitialiser((e) => {
      e.foyers[0]!.invitations.push({ id: 'inv-1', empreinteCode: 'x', role: 'membre', expireLe: Date.now() + 3_600_000 * 5, utilisee: false });
    });
    const page = await ouvrirFoyer();
    const ligne = page.locator('.invitations .ligne').first();
    expect(await ligne.locator('.code-mono').textContent()).toBe('••••-••••');
    expect(await ligne.locator('small').textContent()).toBe('Membre · expire dans 5 heures');
    expect(await ligne.getByRole('button', { name: 'Copier le code' }).count()).toBe(0);
    expect(await ligne.getByRole('button', { name: 'Révoquer l’invitation' }).count()).toBe(1);
    await page.close();
  });
});

describe('household settings', () => {
  it('imposing two-factor sign-in refused by the server puts the switch back', async () => {
    const page = await ouvrirFoyer();
    refuser('PATCH', '', 403, 'Réservé aux administrateurs.', 300);
    const inter = interrupteur(page.locator('.colonnes'), 'Imposer la double authentification');
    expect(await inter.getAttribute('aria-checked')).toBe('false');
    await inter.click();
    // Shown at once, before the server answers.
    expect(await inter.getAttribute('aria-checked')).toBe('true');
    expect(await attendreToast(page, 'erreur')).toContain('Réservé aux administrateurs.');
    expect(await inter.getAttribute('aria-checked')).toBe('false');
    expect(await magasins(page, 'etat.foyer.totpObligatoire')).toBe(false);
    expect(corps(patchs()[0]!)).toEqual({ totp_obligatoire: true });
    await page.close();
  });

  it('the name field sends a trimmed name and puts the name back for an empty one', async () => {
    const page = await ouvrirFoyer();
    const champ = page.getByRole('textbox', { name: 'Nom du foyer' });
    expect(await champ.inputValue()).toBe('Maison Test');
    expect(await champ.getAttribute('maxlength')).toBe('60');
    await champ.fill('   ');
    await champ.press('Enter');
    expect(await champ.inputValue()).toBe('Maison Test');
    expect(patchs()).toEqual([]);

    await champ.fill('  Chez nous  ');
    await champ.press('Enter');
    await expect.poll(() => page.locator('.entete h1').textContent()).toBe('Foyer Chez nous');
    expect(corps(patchs()[0]!)).toEqual({ nom: 'Chez nous' });
    expect(await champ.inputValue()).toBe('Chez nous');
    await page.close();
  });
});

describe('in the demonstration household', () => {
  it('a change is confirmed on closing, a sheet closed unchanged says nothing', async () => {
    const page = await ouvrirAccueil(session);
    await magasins(page, `etat.aller('foyer')`);
    await membre(page, 'Léo').click();
    const f = feuille(page, 'Léo');
    await f.locator('.vp').first().click();
    await f.locator('footer button', { hasText: 'Terminé' }).click();
    expect(await attendreToast(page, 'ok')).toContain('Permissions de Léo enregistrées');
    await f.waitFor({ state: 'detached' });
    await page.locator('.toast').waitFor({ state: 'detached', timeout: 5000 });
    await membre(page, 'Léo').click();
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });
    await page.waitForTimeout(200);
    expect(await page.locator('.toast').count()).toBe(0);
    await page.close();
  });
});
