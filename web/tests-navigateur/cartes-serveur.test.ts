import { generateKeyPairSync } from 'node:crypto';
import { afterAll, beforeAll, beforeEach, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { magasins, ouvrirAccueil } from './accueil/outils';
import { enregistrerTextes, ouvrirCartes, textesReleves } from './cartes/outils';
import { demarrerServeurTest, type ServeurTest } from '../serveur-test/serveur';
import { seConnecter } from '../serveur-test/aides';
import { fabriquerPaquet } from '../serveur-test/outils';

const session = sessionDesEssais();
let serveur: ServeurTest;

beforeAll(async () => {
  serveur = await demarrerServeurTest({ origines: [session.serveur.origine], facteurTemps: 0.5 });
});
afterAll(async () => {
  await serveur?.arreter();
});
beforeEach(async () => {
  await serveur.controle.reinitialiser();
});

const FOYER = '/api/v1/foyers/f-maison';
const MATERIEL = 'FE-ESP32-V2';

/** The desktop program's page on the boards screen, signed in to the test home server. */
async function ouvrir(compte: 'admin' | 'membre' = 'admin'): Promise<Page> {
  const { jeton } = await seConnecter(serveur.adresse, compte);
  const page = await ouvrirAccueil(session, {
    bureau: true,
    stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': jeton },
  });
  await ouvrirCartes(page);
  return page;
}

const feuille = (page: Page, titre: string) => page.locator(`[role="dialog"][aria-label="${titre}"]`);
const sheetFirmware = (page: Page) => feuille(page, 'Mise à jour du firmware');

async function ouvrirFirmware(page: Page): Promise<ReturnType<typeof sheetFirmware>> {
  await page.locator('.fiche .maj').click();
  const f = sheetFirmware(page);
  await f.waitFor();
  return f;
}

function paquet(version: string, id = `fw-${version}`, materiel = MATERIEL) {
  return { id, version, materiel, taille: 1_153_434, notes: `Version ${version}` };
}

/** The marks of the steps of the open sheet: done, current or none. */
const MARQUES = `[...document.querySelectorAll('[role="dialog"] .etapes li')]
  .map((li) => (li.classList.contains('fait') ? 'fait' : li.classList.contains('encours') ? 'encours' : '-')).join()`;

const requetes = (methode: string, fin: string) =>
  serveur.controle.requetes.filter((q) => q.methode === methode && q.chemin.endsWith(fin));

describe('firmware packages against the test home server', () => {
  it('uploads the picked file’s raw bytes, says the signature was verified and selects the package', async () => {
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    expect(await f.locator('.aide').first().textContent()).toBe(`Aucun firmware pour une carte ${MATERIEL} n’a encore été importé.`);
    const fichier = serveur.controle.signerPaquet({ version: '0.6.0', materiel: MATERIEL, notes: 'Planning local' });
    serveur.controle.viderRequetes();
    // The same file twice in a row makes two uploads.
    for (let i = 0; i < 2; i++) {
      await f.locator('input[type="file"]').setInputFiles({ name: 'carte-0.6.0.fefw', mimeType: '', buffer: fichier });
      await page.waitForFunction((n) => document.querySelectorAll('.toast.ok').length >= n, i + 1);
    }
    const envois = requetes('POST', '/firmwares');
    expect(envois).toHaveLength(2);
    for (const e of envois) {
      expect(e.corps.equals(fichier)).toBe(true);
      expect(e.entetes['content-type']).toBe('application/octet-stream');
    }
    expect(await page.locator('.toast.ok').first().textContent()).toContain('Firmware 0.6.0 importé : signature vérifiée');
    const lignes = f.locator('.ligne-fw');
    await page.waitForFunction(() => document.querySelectorAll('.ligne-fw').length === 2);
    expect(await lignes.nth(0).locator('small').textContent()).toBe(`${(fichier.length / 1048576).toLocaleString('fr-FR', { maximumFractionDigits: 2 })} Mo · Planning local`);
    expect(await lignes.nth(1).locator('input').isChecked()).toBe(true);
    expect(await f.locator('footer .bouton.primaire').textContent()).toContain('Installer');
    await page.close();
  });

  it.each([
    ['signed by another key', () => fabriquerPaquet({ version: '0.6.0', materiel: MATERIEL }, Buffer.from('x'), generateKeyPairSync('ed25519').privateKey), 'Signature du paquet invalide : il n’a pas été importé.'],
    ['with its signature cut off', () => serveur.controle.signerPaquet({ version: '0.6.0', materiel: MATERIEL }).subarray(0, -64), 'Signature du paquet invalide : il n’a pas été importé.'],
    ['not a package at all', () => Buffer.from('bonjour'), 'Ce fichier n’est pas un paquet de firmware.'],
  ])('refuses a file %s with the server’s text and claims no verification', async (_cas, fabriquer, message) => {
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    await f.locator('input[type="file"]').setInputFiles({ name: 'x.fefw', mimeType: '', buffer: fabriquer() });
    await page.waitForSelector('.toast.erreur');
    expect(await page.locator('.toast.erreur').textContent()).toContain(message);
    expect(await page.locator('.toast.ok').count()).toBe(0);
    expect(await f.locator('.ligne-fw').count()).toBe(0);
    expect(await f.locator('.importer').isDisabled()).toBe(false);
    await page.close();
  });

  it('announces a package for another board with an error and never lists it', async () => {
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    const fichier = serveur.controle.signerPaquet({ version: '0.6.0', materiel: 'FE-AUTRE' });
    await f.locator('input[type="file"]').setInputFiles({ name: 'x.fefw', mimeType: '', buffer: fichier });
    await page.waitForSelector('.toast.erreur');
    expect(await page.locator('.toast.erreur').textContent()).toContain('Firmware 0.6.0 importé, mais il est pour une carte FE-AUTRE');
    expect(await f.locator('.ligne-fw').count()).toBe(0);
    await page.close();
  });

  it('installs an older package only once its box is ticked; another choice hides the box', async () => {
    serveur.controle.etat.foyers[0]!.firmwares = [paquet('0.4.0'), paquet('0.5.0')];
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    const installer = f.locator('footer .bouton.primaire');
    expect(await f.locator('.ligne-fw input:checked').getAttribute('value')).toBe('fw-0.4.0');
    expect(await f.locator('.ligne-fw').nth(1).locator('.pastille.ok').textContent()).toBe('installée');
    await installer.click();
    await page.waitForSelector('.toast.erreur');
    expect(await page.locator('.toast.erreur').textContent()).toContain('La version 0.4.0 est plus ancienne que celle de la carte (0.5.0).');
    const boite = f.locator('.preuve input');
    expect(await f.locator('.preuve').textContent()).toContain('Revenir à une version plus ancienne que celle de la carte (0.5.0)');
    expect(await boite.isChecked()).toBe(false);
    expect(await installer.isDisabled()).toBe(true);
    await f.locator('.ligne-fw').nth(1).locator('input').check();
    expect(await f.locator('.preuve').count()).toBe(0);
    expect(await installer.textContent()).toContain('Réinstaller');
    await f.locator('.ligne-fw').nth(0).locator('input').check();
    expect(await f.locator('.preuve').count()).toBe(0);
    await installer.click();
    await boite.check();
    serveur.controle.viderRequetes();
    await installer.click();
    await f.locator('.etapes').waitFor();
    expect(JSON.parse(requetes('POST', '/mise-a-jour')[0]!.corps.toString())).toEqual({
      firmware_id: 'fw-0.4.0',
      autoriser_version_anterieure: true,
    });
    await page.close();
  });

  it('follows an update the server runs, from its live messages, to Terminé', async () => {
    serveur.controle.etat.foyers[0]!.firmwares = [paquet('0.6.0')];
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    await enregistrerTextes(page, '[role="dialog"] .etapes');
    await f.locator('footer .bouton.primaire', { hasText: 'Installer' }).click();
    await f.locator('.resultat.ok').waitFor({ timeout: 5000 });
    const marques = (await textesReleves(page)).map((r) => r.texte.replace(/^.*validée\s*/, ''));
    expect(marques[0]).toBe('encours - - -');
    expect(marques).toContain('fait encours - -');
    expect(marques).toContain('fait fait encours -');
    expect(marques[marques.length - 1]).toBe('fait fait fait fait');
    expect(await f.locator('.resultat.ok').textContent()).toBe(' Firmware 0.6.0 installé et validé par la carte.');
    expect(await f.locator('footer .bouton').allTextContents()).toEqual(['Autre version', 'Terminé']);
    await f.locator('footer .bouton', { hasText: 'Autre version' }).click();
    expect(await f.locator('.aide').first().textContent()).toBe('Dernière mise à jour (0.6.0) : réussie.');
    expect(await f.locator('.ligne-fw .pastille.ok').count()).toBe(1);
    await page.close();
  });

  it('opens on the follow view during an update and moves with each maj message', async () => {
    const maj = { carte_id: 'c-salon', etape: 'telechargement', terminee: false, progression: 40, erreur: null, version_cible: '0.6.0' };
    serveur.controle.etat.foyers[0]!.majs['c-salon'] = { ...maj };
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    const marques = () => page.evaluate(MARQUES);
    await f.locator('.etapes').waitFor();
    expect(await marques()).toBe('encours,-,-,-');
    expect(await f.locator('.etapes .pct').textContent()).toBe('40 %');
    expect(await f.locator('.jauge span').getAttribute('style')).toContain('width: 40%');
    expect(await f.locator('footer .bouton').allTextContents()).toEqual(['Fermer (l’installation continue)']);
    // The board sheet behind tells of the update too, from the status the sheet loaded.
    expect(await page.locator('.fiche .maj .txt').textContent()).toBe('Mise à jour vers 0.6.0 en cours…Téléchargement 40 %');
    for (const [etape, attendu] of [
      ['verification', ['fait', 'encours', '-', '-']],
      ['installee', ['fait', 'fait', 'encours', '-']],
    ] as const) {
      serveur.controle.injecter({ type: 'maj', maj: { ...maj, etape } });
      await page.waitForFunction(`${MARQUES} === '${attendu.join()}'`);
    }
    expect(await f.locator('.jauge').count()).toBe(0);
    serveur.controle.injecter({ type: 'maj', maj: { ...maj, etape: 'retablie', terminee: true, erreur: 'pas de connexion' } });
    await f.locator('.resultat.erreur').waitFor();
    expect(await marques()).toBe('-,-,-,-');
    expect(await f.locator('.resultat.erreur').textContent()).toBe(
      'Retour automatique à la version précédente : pas de connexion. La carte fonctionne avec sa version 0.5.0.',
    );
    await page.close();
  });

  it('a member who is not an administrator sees the list and the notice, and nothing to act with', async () => {
    serveur.controle.etat.foyers[0]!.firmwares = [paquet('0.6.0')];
    const page = await ouvrir('membre');
    const f = await ouvrirFirmware(page);
    await f.locator('.ligne-fw').waitFor();
    expect(await f.locator('.ligne-fw button').count()).toBe(0);
    expect(await f.locator('input[type="file"], .importer').count()).toBe(0);
    expect(await f.locator('footer .bouton').allTextContents()).toEqual(['Plus tard']);
    expect(await f.locator('.aide', { hasText: 'Seul un administrateur' }).textContent()).toBe(
      'Seul un administrateur du foyer peut importer et installer un firmware.',
    );
    await page.close();
  });

  it('asks before deleting a package, then never keeps it selected', async () => {
    serveur.controle.etat.foyers[0]!.firmwares = [paquet('0.6.0'), paquet('0.7.0')];
    const page = await ouvrir();
    const f = await ouvrirFirmware(page);
    expect(await f.locator('.ligne-fw input:checked').getAttribute('value')).toBe('fw-0.6.0');
    await f.locator('button[aria-label="Supprimer le firmware 0.6.0"]').click();
    const q = feuille(page, 'Supprimer le firmware 0.6.0 ?');
    await q.locator('.bouton', { hasText: 'Annuler' }).click();
    await q.waitFor({ state: 'detached' });
    expect(requetes('DELETE', '/firmwares/fw-0.6.0')).toHaveLength(0);
    await f.locator('button[aria-label="Supprimer le firmware 0.6.0"]').click();
    await q.locator('.bouton.danger', { hasText: 'Supprimer' }).click();
    await page.waitForFunction(() => document.querySelectorAll('.ligne-fw').length === 1);
    expect(requetes('DELETE', '/firmwares/fw-0.6.0')).toHaveLength(1);
    expect(await f.locator('.ligne-fw input:checked').getAttribute('value')).toBe('fw-0.7.0');
    expect(await f.locator('footer .bouton.primaire').isDisabled()).toBe(false);
    await page.close();
  });
});

describe('board settings, restart and adoption against the test home server', () => {
  it('a rename the server refuses leaves the sheet open and the board showing the timings it saved', async () => {
    const page = await ouvrir();
    await page.locator('.boutons .bouton', { hasText: 'Réglages' }).click();
    const f = feuille(page, 'Réglages de la carte');
    await f.locator('input[type="range"]').first().fill('800');
    await f.locator('.noms input').first().fill('Baie');
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/volets\//, statut: 400, corps: { detail: { motif: 'nom_invalide', message: 'Nom de volet invalide.' } } });
    await f.locator('.bouton.primaire').click();
    await page.waitForSelector('.toast.erreur');
    expect(await page.locator('.toast.erreur').textContent()).toContain('Nom de volet invalide.');
    expect(await f.isVisible()).toBe(true);
    expect(await f.locator('.noms input').first().inputValue()).toBe('Baie');
    expect(await page.locator('.infos dd').nth(4).textContent()).toBe('800 ms');
    expect(await page.locator('.colonnes .liste .ligne b').first().textContent()).not.toBe('Baie');
    expect(serveur.controle.etat.foyers[0]!.cartes[0]!['impulsion_ms']).toBe(800);
    await page.close();
  });

  it('restart: the server’s toast, the board offline then back from the live messages', async () => {
    const page = await ouvrir();
    await page.locator('.boutons .bouton', { hasText: 'Redémarrer' }).click();
    await feuille(page, 'Redémarrer la carte ?').locator('.bouton.primaire').click();
    await page.waitForSelector('.toast.info');
    expect(await page.locator('.toast.info').textContent()).toContain('Redémarrage demandé : la carte revient dans une trentaine de secondes');
    expect(requetes('POST', '/cartes/c-salon/actions').map((q) => JSON.parse(q.corps.toString()))).toEqual([{ action: 'redemarrer' }]);
    await page.waitForFunction(() => document.querySelector('.fiche .pastille')?.textContent === 'Hors ligne');
    await page.waitForFunction(() => document.querySelector('.fiche .pastille')?.textContent === 'En ligne', null, { timeout: 4000 });
    await page.close();
  });

  it.each([
    ['ABCD-EFGH', 'ABCD-EFGH', true],
    ['abcd-efgh', 'ABCD-EFGH', true],
    ['ab cd-ef gh', 'ABCD-EFGH', true],
    ['abcdefgh', 'ABCDEFGH', true],
    [' AB CD EF GH ', 'ABCDEFGH', true],
    ['ABCD-EFGX', 'ABCD-EFGX', false],
    ['ABC-EFGH', null, false],
    ['ABCD-EFG1', null, false],
    ['ABCD-EFG8', null, false],
    ['', null, false],
  ])('pairing code %j', async (tape, envoye, accepte) => {
    const page = await ouvrir();
    await page.locator('.entete .bouton.petit').click();
    const f = feuille(page, 'Adopter une carte');
    await f.locator('.attente .ligne').waitFor();
    await f.locator('input[type="text"]').first().fill('');
    await f.locator('.saisie.num').fill(tape);
    const adopter = f.locator('.attente .bouton');
    expect(await adopter.isDisabled()).toBe(envoye === null);
    if (envoye === null) return page.close();
    serveur.controle.viderRequetes();
    await adopter.click();
    const envoi = requetes('POST', '/cartes/fe-3c71bf/adopter');
    if (accepte) {
      await f.locator('.encart').waitFor();
      expect(await f.locator('.encart').textContent()).toContain('Carte adoptée : elle reçoit son accès dans les 10 secondes');
      expect(await f.locator('.etapes li.fait').count()).toBe(3);
      await f.locator('.bouton.primaire', { hasText: 'Terminé' }).click();
      await page.waitForFunction(() => document.querySelector('.fiche h2')?.textContent === 'Carte');
      await page.locator('.entete .bouton.petit').click();
      await f.locator('.aide').first().waitFor();
      expect(await f.locator('.saisie.num').count()).toBe(0); // nobody waits any more
    } else {
      await page.waitForSelector('.toast.erreur');
      expect(await page.locator('.toast.erreur').textContent()).toContain('Code d’appairage incorrect.');
      expect(await f.locator('.saisie.num').inputValue()).toBe(tape);
    }
    expect(JSON.parse(envoi[0]!.corps.toString())).toEqual({ nom: 'Carte', code: envoye, exiger_preuve_presence: false });
    await page.close();
  });

  it('a late answer of an adoption left by closing the sheet never moves the reopened sheet', async () => {
    const page = await ouvrir();
    await page.locator('.entete .bouton.petit').click();
    const f = feuille(page, 'Adopter une carte');
    await f.locator('.attente .ligne').waitFor();
    await f.locator('.saisie.num').fill('ABCD-EFGH');
    serveur.controle.forcer({ methode: 'POST', chemin: `${FOYER}/cartes/fe-3c71bf/adopter`, delai: 1200 });
    await f.locator('.attente .bouton').click();
    expect(await page.evaluate(MARQUES)).toBe('encours,-,-');
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });
    await page.locator('.entete .bouton.petit').click();
    await f.locator('.attente .ligne').waitFor();
    // The answer lands: the household holds the board and shows it, the sheet stays on its form.
    await page.waitForFunction(() => document.querySelector('.fiche h2')?.textContent === 'Carte', null, { timeout: 4000 });
    await page.waitForTimeout(300);
    expect(await f.locator('.etapes, .encart').count()).toBe(0);
    expect(await f.locator('.saisie.num').inputValue()).toBe('');
    await page.close();
  });

  it('shows what a waiting board announces as text, and its id reaches the path as one segment', async () => {
    const page = await ouvrir();
    // What the server relays, as the boards announced it.
    serveur.controle.forcer({
      methode: 'GET',
      chemin: `${FOYER}/cartes/en-attente`,
      statut: 200,
      corps: [
        null,
        'FE-1',
        { id: '../../membres/x?y', modele: '<img src=x onerror="window.pirate=1">', firmware: '', ip: '10.0.0.9', preuve_presence: true, vu_le: 'jamais' },
        { id: { toString: 'x' }, modele: 'Sans id lisible', vu_le: new Date().toISOString() },
      ],
    });
    await page.locator('.entete .bouton.petit').click();
    const f = feuille(page, 'Adopter une carte');
    await f.locator('.attente .ligne').first().waitFor();
    // Only records are rows; one without a readable id cannot be adopted.
    expect(await f.locator('.attente .txt b').allTextContents()).toEqual(['../../membres/x?y', '']);
    await f.locator('.saisie.num').fill('ABCD-EFGH');
    expect(await f.locator('.attente .bouton').nth(1).isDisabled()).toBe(true);
    expect(await f.locator('.attente small').first().textContent()).toBe(
      '<img src=x onerror="window.pirate=1"> · firmware ? · 10.0.0.9 · vue — · geste reçu ✓',
    );
    expect(await f.locator('img').count()).toBe(0);
    serveur.controle.viderRequetes();
    await f.locator('.attente .bouton').first().click();
    await expect.poll(() => serveur.controle.requetes.filter((q) => q.methode === 'POST').length).toBe(1);
    expect(serveur.controle.requetes.filter((q) => q.methode === 'POST').map((q) => q.chemin)).toEqual([
      `${FOYER}/cartes/..%2F..%2Fmembres%2Fx%3Fy/adopter`,
    ]);
    expect(await magasins(page, 'window.pirate ?? null')).toBe(null);
    await page.close();
  });
});
