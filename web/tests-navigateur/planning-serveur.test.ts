import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { magasins } from './accueil/outils';
import { feuille, ouvrirPlanning, textes } from './planning/outils';
import { demarrerServeurTest, type ServeurTest } from '../serveur-test/serveur';
import { seConnecter } from '../serveur-test/aides';
import { cleJour } from '../src/kit/calendrier';

const session = sessionDesEssais();
let serveur: ServeurTest;
const erreurs: string[] = [];

beforeAll(async () => {
  serveur = await demarrerServeurTest({ origines: [session.serveur.origine] });
});
afterAll(async () => {
  await serveur?.arreter();
});
beforeEach(async () => {
  await serveur.controle.reinitialiser();
  erreurs.length = 0;
});

/** The desktop program's planning screen signed in to the test home server. */
async function ouvrir(onglet?: string): Promise<Page> {
  const { jeton } = await seConnecter(serveur.adresse, 'admin');
  const page = await ouvrirPlanning(session, {
    bureau: true,
    stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': jeton },
  });
  page.on('pageerror', (e) => erreurs.push(e.message));
  await page.waitForSelector('.regle');
  if (onglet) await page.locator('.onglets-int button', { hasText: onglet }).click();
  serveur.controle.viderRequetes();
  return page;
}

/** The bodies the server received for one method and path pattern. */
function corps(methode: string, chemin: RegExp): unknown[] {
  return serveur.controle.requetes
    .filter((q) => q.methode === methode && chemin.test(q.chemin))
    .map((q) => JSON.parse(q.corps.toString()));
}

const attendreRequete = (methode: string, chemin: RegExp) =>
  expect.poll(() => corps(methode, chemin).length, { timeout: 5000 }).toBeGreaterThan(0);

const toasts = (page: Page) => textes(page, '.toast');
const refus = { statut: 403, corps: { detail: { motif: 'interdit', message: 'Modification refusée.' } } };

describe('planning editors against the test home server', () => {
  it('the rule editor sends a new rule and a change as the server reads them', async () => {
    const page = await ouvrir();
    await page.locator('button', { hasText: 'Nouvelle règle' }).click();
    const f = feuille(page, 'Nouvelle règle');
    await f.locator('input[placeholder="Ex. : Salon le soir"]').fill('Salon le soir');
    await f.locator('.raccourcis button', { hasText: 'En semaine' }).click();
    await f.locator('input[type="range"]').first().fill('-30');
    await f.locator('[role="switch"][aria-label="Pas après"]').click();
    await f.locator('input[type="range"]').nth(1).fill('10');
    await f.locator('button', { hasText: 'Enregistrer' }).click();
    await f.waitFor({ state: 'detached' });
    expect(corps('POST', /\/planning\/regles$/)).toEqual([
      {
        nom: 'Salon le soir',
        cible: { type: 'groupe', id: 'g-salon' },
        action: 'descendre',
        jours: 31,
        declencheur: 'coucher',
        heure: null,
        decalage_min: -30,
        pas_avant: null,
        pas_apres: 22 * 60,
        aleatoire_min: 10,
        active: true,
        planning: 'hebdo',
        periode_id: null,
      },
    ]);
    expect(await toasts(page)).toContain('Règle créée et envoyée à la carte');
    await page.locator('.regle', { hasText: 'Salon le soir' }).waitFor();

    serveur.controle.viderRequetes();
    await page.locator('.regle .corps', { has: page.locator('b:text-is("Coucher du soleil")') }).click();
    const m = feuille(page, 'Modifier la règle');
    await m.locator('.seg button', { hasText: 'Heure fixe' }).click();
    await m.locator('input[type="time"].heure').first().fill('21:15');
    await m.locator('button', { hasText: 'Enregistrer' }).click();
    await m.waitFor({ state: 'detached' });
    // A fixed time sends its minutes and no offset; the stored bound goes as it was.
    expect(corps('PUT', /\/planning\/regles\/r-soir$/)).toEqual([
      {
        nom: 'Coucher du soleil',
        cible: { type: 'tous' },
        action: 'descendre',
        jours: 127,
        declencheur: 'heure',
        heure: 21 * 60 + 15,
        decalage_min: 0,
        pas_avant: 18 * 60,
        pas_apres: null,
        aleatoire_min: 5,
        active: true,
        planning: 'hebdo',
        periode_id: null,
      },
    ]);
    expect(await toasts(page)).toContain('Règle mise à jour');
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('a refused rule switch and a refused deletion leave the rule as the store holds it', async () => {
    const page = await ouvrir();
    const ligne = page.locator('.regle', { hasText: 'Lever en semaine' });
    serveur.controle.forcer({ methode: 'PUT', chemin: /\/planning\/regles\/r-matin$/, ...refus });
    await ligne.locator('[role="switch"]').click();
    await page.waitForSelector('.toast.erreur');
    expect(await toasts(page)).toContain('Modification refusée.');
    expect(await ligne.locator('[role="switch"]').getAttribute('aria-checked')).toBe('true');
    expect(await ligne.getAttribute('class')).not.toContain('inactive');

    serveur.controle.forcer({ methode: 'DELETE', chemin: /\/planning\/regles\/r-matin$/, ...refus });
    await ligne.locator('.corps').click();
    const f = feuille(page, 'Modifier la règle');
    await f.locator('button', { hasText: 'Supprimer la règle' }).click();
    expect(await f.locator('.confirmer .question').textContent()).toBe('Supprimer définitivement cette règle\u00a0?');
    await f.locator('.confirmer button', { hasText: /^Supprimer$/ }).click();
    await f.waitFor({ state: 'detached' });
    await page.waitForSelector('.toast.erreur >> nth=1');
    expect(await toasts(page)).not.toContain('Règle supprimée');
    expect(await magasins(page, 'etat.regles.map((r) => r.id)')).toEqual(['r-matin', 'r-soir']);
    await page.close();
  });

  it('the period editor sends its period, with no spread outside holidays, and deletes it', async () => {
    const page = await ouvrir('Calendrier');
    await page.locator('button', { hasText: 'Ajouter' }).click();
    const f = feuille(page, 'Nouvelle période');
    await f.locator('input[type="text"]').fill('Travaux');
    const dates = f.locator('input[type="date"]');
    await dates.nth(0).fill('2027-03-26');
    await dates.nth(1).fill('2027-03-29');
    expect(await f.locator('.nombre').textContent()).toBe('4 jours');
    await f.locator('.seg button', { hasText: 'Désactivé' }).click();
    await f.locator('button', { hasText: 'Enregistrer' }).dblclick();
    await f.waitFor({ state: 'detached' });
    expect(corps('POST', /\/planning\/periodes$/)).toEqual([
      { nom: 'Travaux', debut: '2027-03-26', fin: '2027-03-29', comportement: 'desactive', aleatoire_min: 0 },
    ]);
    const ligne = page.locator('.liste .ligne', { hasText: 'Travaux' });
    await ligne.waitFor();

    serveur.controle.viderRequetes();
    await page.locator('.liste .ligne', { hasText: 'Vacances d’été' }).click();
    const m = feuille(page, 'Modifier la période');
    await m.locator('input[type="range"]').fill('45');
    await m.locator('button', { hasText: 'Enregistrer' }).click();
    await m.waitFor({ state: 'detached' });
    expect(corps('PUT', /\/planning\/periodes\/p-ete$/)).toEqual([
      { nom: 'Vacances d’été', debut: '2027-07-10', fin: '2027-08-20', comportement: 'vacances', aleatoire_min: 45 },
    ]);
    expect(await toasts(page)).toContain('Calendrier mis à jour');

    await ligne.click();
    await feuille(page, 'Modifier la période').locator('button', { hasText: 'Supprimer la période' }).click();
    await feuille(page, 'Modifier la période').waitFor({ state: 'detached' });
    await ligne.waitFor({ state: 'detached' });
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('a rule left on a deleted alternative period opens with a blank planning', async () => {
    await serveur.controle.reinitialiser((e) => {
      const foyer = e.foyers[0]!;
      foyer.periodes.push({ id: 'p-alt', nom: 'Chantier', debut: '2027-02-01', fin: '2027-02-10', comportement: 'alternatif', aleatoire_min: 0 });
      Object.assign(foyer.regles[0]!, { planning: 'periode', periode_id: 'p-alt' });
    });
    const page = await ouvrir('Calendrier');
    await page.locator('.liste .ligne', { hasText: 'Chantier' }).click();
    await feuille(page, 'Modifier la période').locator('button', { hasText: 'Supprimer la période' }).click();
    await page.locator('.liste .ligne', { hasText: 'Chantier' }).waitFor({ state: 'detached' });
    await page.locator('.onglets-int button', { hasText: 'Horaires' }).click();
    await page.locator('.regle .corps', { hasText: 'Lever en semaine' }).click();
    const f = feuille(page, 'Modifier la règle');
    const select = f.locator('select.saisie').last();
    expect(await select.evaluate((s: HTMLSelectElement) => s.selectedIndex)).toBe(-1);
    expect(await f.locator('.champ .aide', { hasText: 'S’applique seulement pendant cette période' }).count()).toBe(1);
    expect(await textes(page, '.apercu p')).toEqual(['Aucune exécution dans les 14 prochains jours.']);
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('the scene editor stops at ten steps and sends only the name, icon and steps', async () => {
    const page = await ouvrir('Automatismes');
    await page.locator('button', { hasText: 'Nouvelle scène' }).click();
    const f = feuille(page, 'Nouvelle scène');
    expect(await f.locator('select').first().inputValue()).toBe('groupe:g-salon');
    expect(await f.locator('[aria-label="Retirer l’étape"]').count()).toBe(0);
    const ajouter = f.locator('button', { hasText: 'Ajouter une étape' });
    for (let i = 0; i < 9; i++) await ajouter.click();
    expect(await f.locator('ol.pas > li').count()).toBe(10);
    expect(await ajouter.count()).toBe(0);
    await f.locator('[aria-label="Retirer l’étape"]').first().click();
    expect(await ajouter.count()).toBe(1);
    await ajouter.click();
    expect(await textes(page, '[role="dialog"] ol.pas > li .champ > span')).toEqual(
      Array.from({ length: 10 }, (_, i) => `Étape ${i + 1}`),
    );
    await f.locator('ol.pas > li').nth(1).locator('select').selectOption('tous');
    await f.locator('ol.pas > li').nth(1).locator('.seg button', { hasText: 'Monter' }).click();
    await f.locator('.seg button', { hasText: 'Cinéma' }).click();
    const nom = f.locator('input[placeholder="Ex. : Soirée film"]');
    await nom.fill('x'.repeat(45));
    expect(await nom.inputValue()).toHaveLength(40);
    await nom.fill('Soirée film');
    await f.locator('button', { hasText: 'Enregistrer' }).dblclick();
    await f.waitFor({ state: 'detached' });
    const salon = { cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre' };
    expect(corps('POST', /\/planning\/scenes$/)).toEqual([
      { nom: 'Soirée film', icone: 'cinema', pas: [salon, { cible: { type: 'tous' }, action: 'monter' }, ...Array(8).fill(salon)] },
    ]);
    expect(await toasts(page)).toContain('Scène « Soirée film » créée');
    await page.locator('.scene', { hasText: 'Soirée film' }).waitFor();
    await page.close();
  });
});

describe('planning settings against the test home server', () => {
  it('a refused setting snaps back with the error toast', async () => {
    const page = await ouvrir('Calendrier');
    const alsace = page.locator('[role="switch"][aria-label="Régime Alsace-Moselle"]');
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/planning\/reglages$/, delai: 300, ...refus });
    await alsace.click();
    expect(await alsace.getAttribute('aria-checked')).toBe('true');
    await page.waitForSelector('.toast.erreur');
    expect(await toasts(page)).toContain('Modification refusée.');
    expect(await alsace.getAttribute('aria-checked')).toBe('false');
    expect(corps('PATCH', /\/planning\/reglages$/)).toEqual([{ alsace_moselle: true }]);

    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/planning\/reglages$/, ...refus });
    await page.locator('select[aria-label="Un jour férié, appliquer…"]').selectOption('desactive');
    await expect.poll(() => page.locator('select[aria-label="Un jour férié, appliquer…"]').inputValue()).toBe('dimanche');
    await page.close();
  });

  it('latitude 91 sends nothing; a valid one, the city and the catch-up go as the server reads them', async () => {
    const page = await ouvrir('Calendrier');
    const latitude = page.locator('.coords input').first();
    await latitude.fill('91');
    await latitude.blur();
    await latitude.fill('');
    await latitude.blur();
    await page.waitForTimeout(300);
    expect(corps('PATCH', /\/planning\/reglages$/)).toEqual([]);
    await latitude.fill('-90');
    await latitude.blur();
    await attendreRequete('PATCH', /\/planning\/reglages$/);
    const ville = page.locator('.soleil input[type="text"]');
    await ville.fill('  Grenoble  ');
    await ville.blur();
    await page.locator('[role="switch"][aria-label="Rattraper après une coupure"]').click();
    await page.locator('.soleil .seg button', { hasText: 'Aube et crépuscule' }).click();
    await expect.poll(() => corps('PATCH', /\/planning\/reglages$/).length).toBe(4);
    expect(corps('PATCH', /\/planning\/reglages$/)).toEqual([
      { latitude: -90 },
      { ville: 'Grenoble' },
      { rattrapage_min: 0 },
      { reference: 'civil' },
    ]);
    expect(await ville.inputValue()).toBe('Grenoble');
    await page.close();
  });

  it('a refused "off until" shows no success toast', async () => {
    const page = await ouvrir();
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/planning\/reglages$/, ...refus });
    await page.locator('button.lien', { hasText: 'Désactiver jusqu’à une date…' }).click();
    await feuille(page, 'Désactiver les automatismes').locator('button', { hasText: /^Désactiver$/ }).click();
    await page.waitForSelector('.toast.erreur');
    await page.waitForTimeout(200);
    expect(await toasts(page)).toEqual(['Modification refusée.']);
    expect(await page.locator('button.lien', { hasText: 'Désactiver jusqu’à une date…' }).count()).toBe(1);
    await page.close();
  });

  it('the day detail asks the server for the chosen date and drops a late answer for another day', async () => {
    const page = await ouvrir('Calendrier');
    const jour = (n: string) => page.locator('.cal .jours .jour:not(.hors)', { has: page.locator(`.n:text-is("${n}")`) });
    const cle = (n: number) => cleJour(new Date(new Date().getFullYear(), new Date().getMonth(), n));
    // The tenth's answer comes late, and would read as a holiday without runs.
    serveur.controle.forcer({
      methode: 'GET',
      chemin: '/api/v1/foyers/f-maison/planning/jour',
      delai: 1200,
      corps: { regime: 'ferie', ferie: 'Faux férié', occurrences: [] },
    });
    await jour('10').click();
    const sheet = page.locator('[role="dialog"]');
    await sheet.waitFor();
    expect(await sheet.locator('.tete p').textContent()).toBe('Régime : …');
    expect(await textes(page, '[role="dialog"] .vide')).toEqual(['Aucune action automatique ce jour-là.']);
    await sheet.locator('button[aria-label="Fermer"]').click();
    await sheet.waitFor({ state: 'detached' });
    await jour('12').click();
    await expect.poll(() => sheet.locator('.tete p').textContent()).not.toBe('Régime : …');
    const regime = await sheet.locator('.tete p').textContent();
    await page.waitForTimeout(1500);
    expect(await sheet.locator('.tete p').textContent()).toBe(regime);
    expect(regime).not.toContain('Faux férié');
    expect(await sheet.locator('h2').textContent()).toMatch(/ 12 /);
    const chemins = serveur.controle.requetes.filter((q) => q.chemin.includes('/planning/jour')).map((q) => q.chemin);
    expect(chemins).toEqual([
      `/api/v1/foyers/f-maison/planning/jour?date=${cle(10)}`,
      `/api/v1/foyers/f-maison/planning/jour?date=${cle(12)}`,
    ]);
    // The runs shown are the server's for the twelfth.
    const attendus = await magasins<number>(
      page,
      `etat.serveur.planning.jour(new Date(${new Date().getFullYear()}, ${new Date().getMonth()}, 12), etat.regles, etat.reglages, etat.periodes).then((d) => d.occurrences.length)`,
    );
    expect(await sheet.locator('.occ').count()).toBe(attendus);
    expect(attendus).toBeGreaterThan(0);
    await page.close();
  });
});

describe('upload banner against the test home server', () => {
  it('waits while a board has not applied the planning version, and names the boards once done', async () => {
    await serveur.controle.reinitialiser((e) => {
      const carte = e.foyers[0]!.cartes[1]!;
      Object.assign(carte, { version_planif: 8, version_planif_appliquee: 7, en_ligne: false });
    });
    const page = await ouvrir();
    expect((await page.locator('.avance').textContent())?.trim()).toBe(
      'Envoi à la carte en cours (carte hors ligne : elle le recevra à son retour)',
    );
    expect(await page.locator('.avance .roue').count()).toBe(1);
    await magasins(page, "Object.assign(etat.cartes[1], { versionPlanifAppliquee: 8 })");
    expect((await page.locator('.avance').textContent())?.trim()).toBe(
      'Planning à jour sur les cartes : il s’exécute même sans serveur ni Internet.',
    );
    expect(await page.locator('.avance .roue').count()).toBe(0);
    await page.close();
  });
});
