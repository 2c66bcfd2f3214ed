// The settings screen and its sheets in Chromium: against the test home server
// as the desktop program shows it, then in the demonstration household.
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { seConnecter } from '../serveur-test/aides';
import { COMPTES_TEST } from '../serveur-test/donnees';
import { codeTotp } from '../serveur-test/outils';
import { codeFaux, lireQr } from './a2f.outils';
import { lireStockagePage, requetesApi } from './cadre.outils';
import { bancDesEssais } from './essais';

const banc = bancDesEssais();
const { erreursPage } = banc;

type Compte = 'admin' | 'membre' | 'totp';

/** The desktop program's page signed in to the test home server with a stored session, on the settings screen. */
async function ouvrirServeur(compte: Compte = 'admin', apresConnexion?: () => void): Promise<Page> {
  const { jeton } = await seConnecter(banc.serveur.adresse, compte);
  apresConnexion?.();
  const page = await banc.ouvrir({
    plateforme: 'bureau',
    mouvementReduit: true,
    stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': banc.serveur.adresse, 'fv.jeton': jeton },
  });
  return allerReglages(page);
}

async function ouvrirDemo(): Promise<Page> {
  const page = await banc.ouvrir({ mouvementReduit: true, stockage: { 'fv.connecte': true, 'fv.mode': 'demo' } });
  return allerReglages(page);
}

async function allerReglages(page: Page): Promise<Page> {
  const cote = page.getByRole('complementary', { name: 'Navigation principale' });
  await cote.getByRole('button', { name: 'Réglages' }).click({ timeout: 15_000 });
  await page.locator('.colonnes').waitFor();
  await page.waitForFunction(() => !document.querySelector('.chargement'));
  return page;
}

const feuille = (page: Page, titre: string) => page.getByRole('dialog', { name: titre });
const toast = (page: Page, texte: string) => page.locator('.toast', { hasText: texte });
const nombre = (requete: string) => requetesApi(banc).filter((r) => r === requete).length;
const compte = (id: string) => banc.serveur.controle.etat.comptes.find((c) => c.id === id)!;
const ligne = (page: Page, texte: string): Locator => page.locator('.ligne', { hasText: texte });

function magasin<T>(page: Page, f: string): Promise<T> {
  return page.evaluate(`(({ etat, apparence }) => (${f}))(window.__cadre)`) as Promise<T>;
}

describe('settings against the home server', () => {
  it('enables the second factor: the QR code and secret are the server’s, a wrong code empties the field', async () => {
    const page = await ouvrirServeur('admin');
    const rangee = ligne(page, 'Double authentification');
    expect(await rangee.locator('.pastille').textContent()).toBe('À activer');
    await rangee.click();
    const f = feuille(page, 'Double authentification');
    await f.getByRole('img', { name: /QR code/ }).waitFor();

    const secret = compte(COMPTES_TEST.admin.id).totpEnAttente!;
    const uri = `otpauth://totp/${encodeURIComponent('Tarvane:' + COMPTES_TEST.admin.email)}?secret=${secret}&issuer=Tarvane`;
    expect(await lireQr(page, '[role="dialog"] svg[role="img"]')).toBe(uri);
    const groupes = await f.locator('.secret span').allTextContents();
    expect(groupes.join('')).toBe(secret);
    expect(groupes.slice(0, -1).every((g) => g.length === 4)).toBe(true);
    expect(await f.locator('.ajout-otp').getAttribute('href')).toBe(uri);

    await f.getByRole('button', { name: 'Suivant' }).click();
    const champ = f.getByLabel('Code affiché par l’application');
    const activer = f.getByRole('button', { name: 'Activer' });
    await champ.fill('12345');
    expect(await activer.isDisabled()).toBe(true);
    await champ.fill(codeFaux(secret));
    await activer.click();
    await toast(page, 'Code incorrect.').waitFor();
    expect(await champ.inputValue()).toBe('');
    expect(await activer.isVisible()).toBe(true);

    await champ.fill(codeTotp(secret));
    await activer.click();
    await f.getByText('CODES DE SECOURS', { exact: true }).waitFor();
    const codes = await f.locator('.codes span').allTextContents();
    expect(codes).toHaveLength(8);
    expect(codes.every((c) => /^[A-Z2-7]{4}-[A-Z2-7]{4}$/.test(c))).toBe(true);
    await toast(page, 'Double authentification activée').waitFor();
    expect(compte(COMPTES_TEST.admin.id).totpActif).toBe(true);
    await f.getByRole('button', { name: 'J’ai noté mes codes' }).click();
    await f.waitFor({ state: 'detached' });
    expect(await rangee.locator('.pastille').textContent()).toBe('Activée');
    expect(erreursPage).toEqual([]);
    await page.close();
  });

  it('disables the second factor with a code, and offers no way to while the household imposes it', async () => {
    const page = await ouvrirServeur('totp');
    const chloe = compte(COMPTES_TEST.totp.id);
    // The sign-in spent the current step: let the same step's code count again.
    chloe.dernierPasTotp = 0;
    await ligne(page, 'Double authentification').click();
    const f = feuille(page, 'Double authentification');
    await f.getByText('La double authentification est activée sur votre compte.').waitFor();
    await f.getByRole('button', { name: 'Désactiver' }).click();
    const confirmer = f.getByRole('button', { name: 'Confirmer la désactivation' });
    expect(await confirmer.isDisabled()).toBe(true);
    await f.getByLabel('Code affiché par l’application, pour confirmer').fill(codeTotp(COMPTES_TEST.totp.secret));
    await confirmer.click();
    await f.waitFor({ state: 'detached' });
    await toast(page, 'Double authentification désactivée').waitFor();
    expect(chloe.totpActif).toBe(false);
    expect(nombre('POST /api/v1/moi/totp/initier')).toBe(0);
    await page.close();

    await banc.serveur.controle.reinitialiser((e) => {
      e.foyers[0]!.totp_obligatoire = true;
    });
    const imposee = await ouvrirServeur('totp');
    await ligne(imposee, 'Double authentification').click();
    const g = feuille(imposee, 'Double authentification');
    await g.getByText('Imposée par l’admin du foyer : elle ne peut pas être désactivée.').waitFor();
    expect(await g.getByRole('button', { name: 'Désactiver' }).count()).toBe(0);
    expect(await g.getByRole('button', { name: 'Fermer' }).count()).toBe(2);
    await imposee.close();
  });

  it('changes the password: 11 characters send nothing, closing forgets both fields, success keeps only this device', async () => {
    // Another device of the same account.
    await seConnecter(banc.serveur.adresse, 'admin');
    const page = await ouvrirServeur('admin');
    const appareils = page.locator('h2:text-is("Appareils connectés") + ul > li');
    await page.waitForFunction(() => document.querySelectorAll('.colonnes ul.liste')[0]?.children.length === 2);
    expect(await appareils.count()).toBe(2);

    await ligne(page, 'Mot de passe').click();
    let f = feuille(page, 'Changer de mot de passe');
    await f.getByLabel('Mot de passe actuel').fill(COMPTES_TEST.admin.motDePasse);
    await f.getByLabel('Nouveau mot de passe').fill('onze-signes');
    banc.serveur.controle.viderRequetes();
    await f.getByRole('button', { name: 'Enregistrer' }).click();
    await toast(page, 'Le nouveau mot de passe doit faire au moins 12 caractères.').waitFor();
    expect(nombre('POST /api/v1/moi/mot-de-passe')).toBe(0);

    // The sheet holds the focus, and Escape gives it back to the row that opened it.
    expect(await f.evaluate((d) => d.contains(document.activeElement))).toBe(true);
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });
    await page.waitForFunction(() => document.activeElement?.textContent?.includes('Mot de passe'));
    await ligne(page, 'Mot de passe').click();
    f = feuille(page, 'Changer de mot de passe');
    expect(await f.getByLabel('Mot de passe actuel').inputValue()).toBe('');
    expect(await f.getByLabel('Nouveau mot de passe').inputValue()).toBe('');

    await f.getByLabel('Mot de passe actuel').fill(COMPTES_TEST.admin.motDePasse);
    await f.getByLabel('Nouveau mot de passe').fill('un-nouveau-mot-de-passe');
    await f.getByRole('button', { name: 'Enregistrer' }).click();
    await f.waitFor({ state: 'detached' });
    await toast(page, 'Mot de passe modifié ; vos autres appareils ont été déconnectés').waitFor();
    expect(await appareils.count()).toBe(1);
    expect(await appareils.locator('.pastille').textContent()).toBe('Actuel');
    expect(banc.serveur.controle.etat.sessions.filter((s) => s.utilisateurId === COMPTES_TEST.admin.id)).toHaveLength(1);
    await page.close();
  });

  it('revokes another device; a refused revocation keeps its row', async () => {
    await seConnecter(banc.serveur.adresse, 'admin');
    await seConnecter(banc.serveur.adresse, 'admin');
    const page = await ouvrirServeur('admin');
    const autres = page.locator('.liste li', { has: page.getByRole('button', { name: 'Déconnecter' }) });
    await page.waitForFunction(() => document.querySelectorAll('.colonnes ul.liste')[0]?.children.length === 3);
    expect(await autres.count()).toBe(2);

    const autre = () => magasin<string>(page, 'etat.sessions.find((s) => !s.courante).id');
    const revoquee = await autre();
    await autres.first().getByRole('button', { name: 'Déconnecter' }).click();
    await toast(page, 'Logiciel de bureau · Linux déconnecté').waitFor();
    expect(await autres.count()).toBe(1);
    expect(nombre('DELETE /api/v1/moi/sessions/' + revoquee)).toBe(1);
    expect(banc.serveur.controle.etat.sessions.some((s) => s.id === revoquee)).toBe(false);

    const restante = await autre();
    banc.serveur.controle.forcer({
      methode: 'DELETE',
      chemin: '/api/v1/moi/sessions/' + restante,
      statut: 403,
      corps: { detail: { motif: 'interdit', message: 'Révocation refusée.' } },
    });
    await autres.first().getByRole('button', { name: 'Déconnecter' }).click();
    await page.locator('.toast.erreur', { hasText: 'Révocation refusée.' }).waitFor();
    expect(await autres.count()).toBe(1);
    expect(await autre()).toBe(restante);
    expect(await autres.first().getByRole('button', { name: 'Déconnecter' }).isEnabled()).toBe(true);
    await page.close();
  });

  it('the avatar editor saves its draft, a refusal puts the previous avatar back, Escape drops the draft', async () => {
    const page = await ouvrirServeur('admin');
    const profil = page.getByRole('button', { name: 'Changer mon avatar' });
    const dessin = () => profil.locator('svg[role="img"]').innerHTML();
    const avant = await dessin();
    const yeux = () => magasin<string>(page, 'etat.moi.avatar.yeux');
    // The member's own default, whose body colour comes from the account id.
    const corps = await magasin<string>(page, 'etat.moi.avatar.corps');
    expect(corps).toBe('sable');

    await profil.click();
    let f = feuille(page, 'Mon avatar');
    await f.getByRole('group', { name: 'Yeux' }).getByRole('button', { name: 'Cœur' }).click();
    expect(await f.getByRole('group', { name: 'Yeux' }).getByRole('button', { name: 'Cœur' }).getAttribute('aria-pressed')).toBe('true');
    expect(await yeux()).toBe('rond');
    await f.getByRole('button', { name: 'Enregistrer' }).click();
    await f.waitFor({ state: 'detached' });
    await toast(page, 'Avatar enregistré').waitFor();
    const envoi = banc.serveur.controle.requetes.find((r) => r.methode === 'PATCH' && r.chemin === '/api/v1/moi');
    expect(JSON.parse(envoi!.corps.toString()).avatar).toMatchObject({ yeux: 'coeur', corps });
    expect(await yeux()).toBe('coeur');
    const enregistre = await dessin();
    expect(enregistre).not.toBe(avant);

    banc.serveur.controle.forcer({ methode: 'PATCH', chemin: '/api/v1/moi', statut: 500, corps: { detail: { message: 'Avatar refusé.' } } });
    await profil.click();
    f = feuille(page, 'Mon avatar');
    await f.getByRole('group', { name: 'Couleur', exact: true }).getByRole('button', { name: 'Corail' }).click();
    await f.getByRole('button', { name: 'Enregistrer' }).click();
    await page.locator('.toast.erreur', { hasText: 'Avatar refusé.' }).waitFor();
    expect(await f.isVisible()).toBe(true);
    expect(await magasin<string>(page, 'etat.moi.avatar.corps')).toBe(corps);
    expect(await dessin()).toBe(enregistre);

    banc.serveur.controle.viderRequetes();
    await f.getByRole('button', { name: 'Par défaut' }).click();
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });
    expect(await yeux()).toBe('coeur');
    expect(requetesApi(banc).filter((r) => r.startsWith('PATCH'))).toEqual([]);
    await page.close();
  });

  it('names the server of the session, shows server texts as text and offers no demonstration controls', async () => {
    const bruno = compte(COMPTES_TEST.membre.id);
    const page = await ouvrirServeur('membre', () => {
      bruno.nom = '<img src=x onerror="window.pirate=1">Bruno';
      bruno.email = '<b>bruno</b>@exemple.fr';
    });
    expect(await page.locator('.profil h2').textContent()).toBe(bruno.nom);
    expect(await page.locator('.profil .email').textContent()).toBe(bruno.email);
    expect(await page.locator('.profil img, .profil .email b').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { pirate?: number }).pirate)).toBeUndefined();
    expect(await page.locator('.connexion-info').textContent()).toContain(
      `Connecté au serveur ${banc.serveur.adresse} · foyer Maison Test`,
    );
    expect(await page.locator('.demo').count()).toBe(0);
    const badge = page.locator('.profil .pastille');
    expect(await badge.textContent()).toBe('Membre · Foyer Maison Test');
    expect(await badge.getAttribute('class')).not.toMatch(/\bok\b/);
    await page.close();
  });
});

describe('settings in the demonstration', () => {
  it('makes an access token shown once, copied, and kept nowhere else', async () => {
    const page = await ouvrirDemo();
    const consoles: string[] = [];
    page.on('console', (m) => consoles.push(m.text()));
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: banc.origine });

    await page.getByRole('button', { name: 'Créer' }).click();
    const f = feuille(page, 'Nouveau jeton d’API');
    await f.getByRole('button', { name: 'Créer' }).click();
    const jeton = (await f.locator('.jeton').textContent())!;
    expect(jeton).toMatch(/^fev_[abcdefghijkmnpqrstuvwxyz23456789]{32}$/);
    await ligne(page, 'Nouveau jeton').waitFor();
    expect(await ligne(page, 'Nouveau jeton').locator('small').textContent()).toBe('Créé à l’instant · jamais utilisé');

    // A clipboard that refuses: the token stays on screen.
    await page.evaluate(() => {
      const vraie = navigator.clipboard.writeText.bind(navigator.clipboard);
      navigator.clipboard.writeText = () => Promise.reject(new DOMException('refus', 'NotAllowedError'));
      (window as unknown as { remettre: () => void }).remettre = () => (navigator.clipboard.writeText = vraie);
    });
    await f.getByRole('button', { name: 'Copier et fermer' }).click();
    await page.locator('.toast.erreur', { hasText: 'Copie impossible' }).waitFor();
    expect(await f.locator('.jeton').textContent()).toBe(jeton);

    await page.evaluate(() => (window as unknown as { remettre: () => void }).remettre());
    await f.getByRole('button', { name: 'Copier et fermer' }).click();
    await f.waitFor({ state: 'detached' });
    await toast(page, 'Jeton copié').waitFor();
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(jeton);

    expect(JSON.stringify(await lireStockagePage(page))).not.toContain(jeton);
    expect(await magasin<string>(page, 'JSON.stringify(etat.jetons)')).not.toContain(jeton.slice(4));
    expect(consoles.join('\n')).not.toContain(jeton.slice(4));
    expect(await page.content()).not.toContain(jeton.slice(4));
    await page.getByRole('button', { name: 'Créer' }).click();
    expect(await feuille(page, 'Nouveau jeton d’API').locator('.jeton').count()).toBe(0);
    await page.close();
  });

  it('the four demonstration triggers make the household react', async () => {
    const page = await ouvrirDemo();
    const journal = (n = 0) => magasin<{ texte: string; qui: string; source: string }>(page, `etat.journal[${n}]`);
    const attendreJournal = (texte: string) =>
      page.waitForFunction((t) => (window as unknown as { __cadre: { etat: { journal: { texte: string }[] } } }).__cadre.etat.journal[0]?.texte === t, texte, {
        timeout: 5000,
      });

    await page.getByRole('button', { name: 'Un automatisme se déclenche' }).click();
    await attendreJournal('Cuisine la nuit · Cuisine descend');
    expect(await journal()).toMatchObject({ qui: 'Automatisme', source: 'automatisme' });

    await page.getByRole('button', { name: 'Appui sur « Tous ▲ » de la carte' }).click();
    await attendreJournal('Tous · monter');
    expect(await journal()).toMatchObject({ qui: 'Bouton physique', source: 'bouton' });

    await page.getByRole('button', { name: 'Camille commande un volet' }).click();
    await toast(page, 'Camille a fait descendre Salon 3').waitFor();
    await attendreJournal('Salon 3 · descendre');
    expect(await journal()).toMatchObject({ qui: 'Camille', source: 'android' });

    const carte = page.locator('.demo-btns button', { hasText: 'la carte' }).last();
    expect(await carte.textContent()).toContain('Couper la carte');
    await carte.click();
    expect(await carte.textContent()).toContain('Rebrancher la carte');
    expect(await carte.getAttribute('class')).toMatch(/\bdanger\b/);
    expect(await magasin<boolean>(page, 'etat.carte.enLigne')).toBe(false);
    expect(await journal()).toMatchObject({ texte: 'Carte hors ligne', qui: 'Carte FE-A1B2C3' });
    await carte.click();
    expect(await carte.textContent()).toContain('Couper la carte');
    expect(await journal()).toMatchObject({ texte: 'Carte de retour en ligne' });
    expect(erreursPage).toEqual([]);
    await page.close();
  });

  it('the update row and the demonstration trigger drive the update store and open its sheet', async () => {
    const page = await ouvrirDemo();
    const rangee = page.locator('.ligne.maj');
    expect(await rangee.locator('b').textContent()).toBe('Site web · version 0.7.5');
    await page.getByRole('button', { name: 'Simuler une nouvelle version' }).click();
    await toast(page, 'Une fausse version 0.9.0 est annoncée').waitFor();
    await page.waitForFunction(() => document.querySelector('.ligne.maj small')?.textContent === 'Version 0.9.0 disponible');
    expect(await rangee.locator('.pastille').textContent()).toBe('Nouveau');
    const arreter = page.getByRole('button', { name: 'Arrêter la fausse mise à jour' });
    expect(await arreter.getAttribute('class')).toMatch(/\bactif-demo\b/);

    // Announced already: the sheet opens on it without a new check.
    const verif = () => magasin<number | null>(page, 'window.__cadre.maj.derniereVerif');
    const avant = await verif();
    await rangee.click();
    const f = feuille(page, 'Mises à jour');
    await f.getByText('Tarvane 0.9.0').waitFor();
    expect(await verif()).toBe(avant);
    expect(await magasin<string>(page, 'window.__cadre.maj.etat')).toBe('disponible');
    await page.keyboard.press('Escape');
    await f.waitFor({ state: 'detached' });

    await arreter.click();
    await page.getByRole('button', { name: 'Simuler une nouvelle version' }).waitFor();
    expect(await magasin<boolean>(page, 'window.__cadre.maj.simulation')).toBe(false);
    expect(erreursPage).toEqual([]);
    await page.close();
  });

  it('without an update store the update row opens nothing; with one the row asks for a check unless one is announced', async () => {
    const page = await ouvrirDemo();
    const cote = page.getByRole('complementary', { name: 'Navigation principale' });
    // The screen reads the store when it is shown: change it, then come back.
    const revenir = async () => {
      await cote.getByRole('button', { name: 'Accueil' }).click();
      await allerReglages(page);
    };
    await page.evaluate(() => (window as unknown as { __cadre: { sansMaj: () => void } }).__cadre.sansMaj());
    await revenir();
    const rangee = page.locator('.ligne.maj');
    expect(await rangee.locator('small').textContent()).toBe('Rechercher une mise à jour');
    await rangee.click();
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(await page.getByRole('button', { name: 'Simuler une nouvelle version' }).isDisabled()).toBe(true);

    await page.evaluate(() => {
      const w = window as unknown as { __cadre: { brancherMajEssai: () => unknown }; majEssai: unknown };
      w.majEssai = w.__cadre.brancherMajEssai();
    });
    await revenir();
    const verifications = () =>
      page.evaluate(() => [...(window as unknown as { majEssai: { verifications: boolean[] } }).majEssai.verifications]);
    const temoin = page.locator('.feuille-maj-temoin');

    await rangee.click();
    await temoin.waitFor();
    expect(await verifications()).toEqual([false]);
    expect(await rangee.locator('small').textContent()).toBe('À jour');
    await temoin.locator('button').click();

    const simuler = page.getByRole('button', { name: 'Simuler une nouvelle version' });
    await simuler.click();
    await toast(page, 'Une fausse version 0.9.0 est annoncée').waitFor();
    const arreter = page.getByRole('button', { name: 'Arrêter la fausse mise à jour' });
    expect(await arreter.getAttribute('class')).toMatch(/\bactif-demo\b/);
    expect(await rangee.locator('small').textContent()).toBe('Version 0.9.0 disponible');
    expect(await rangee.locator('.pastille').textContent()).toBe('Nouveau');
    expect(await verifications()).toEqual([false, false]);

    // Announced already: the sheet opens without a new check.
    await rangee.click();
    await temoin.waitFor();
    expect(await verifications()).toEqual([false, false]);
    await temoin.locator('button').click();

    await arreter.click();
    expect(await rangee.locator('small').textContent()).toBe('À jour');
    expect(await verifications()).toEqual([false, false, false]);
    expect(await toast(page, 'Une fausse version 0.9.0 est annoncée').count()).toBe(1);
    await page.getByRole('button', { name: 'Simuler une nouvelle version' }).waitFor();
    await page.close();
  });
});
