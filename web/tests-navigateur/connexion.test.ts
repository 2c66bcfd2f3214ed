// The sign-in screen in Chromium against the running test home server, as the
// desktop program shows it (server address field), then as the web build.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { COMPTES_TEST } from '../serveur-test/donnees';
import { codeTotp, empreinte } from '../serveur-test/outils';
import { codeFaux, lireQr } from './a2f.outils';
import { normaliserAdresse } from '../src/serveur/api';
import { lireStockagePage, requetesApi } from './cadre.outils';
import { bancDesEssais, type BancDesEssais } from './essais';

const banc = bancDesEssais();
const { erreursPage, ouvrir } = banc;

const application = (page: Page) => page.getByRole('complementary', { name: 'Navigation principale' });
const alerte = (page: Page) => page.getByRole('alert');
const nombre = (banc: BancDesEssais, requete: string) => requetesApi(banc).filter((r) => r === requete).length;

async function remplirConnexion(page: Page, email: string, motDePasse: string, adresse = banc.serveur.adresse) {
  const champAdresse = page.getByLabel('Adresse du serveur');
  if (await champAdresse.count()) await champAdresse.fill(adresse);
  await page.getByLabel('Adresse e-mail').fill(email);
  await page.getByLabel('Mot de passe').fill(motDePasse);
  await page.getByRole('button', { name: 'Se connecter' }).click();
}

describe('desktop sign-in against the home server', () => {
  it('password then second factor: the sixth digit sends, a wrong code is shown, emptied and not resent', async () => {
    const page = await ouvrir({ plateforme: 'bureau' });
    const { email, motDePasse, secret } = COMPTES_TEST.totp;
    await remplirConnexion(page, email, motDePasse);
    await expect.poll(() => page.getByRole('heading', { name: 'Double authentification' }).isVisible()).toBe(true);
    expect(await lireStockagePage(page)).not.toHaveProperty('fv.jeton');

    const entree = page.getByLabel('Code à 6 chiffres');
    await entree.pressSequentially('1a2b');
    expect(await entree.inputValue()).toBe('12');
    expect(await page.locator('.case.pleine').count()).toBe(2);

    const faux = codeFaux(secret);
    await entree.fill('');
    const reponse = page.waitForResponse((r) => r.url().endsWith('/api/v1/auth/totp'));
    await entree.pressSequentially(faux);
    const corps = (await (await reponse).json()) as { detail: { message: string } };
    await expect.poll(() => alerte(page).textContent()).toBe(corps.detail.message);
    expect(await entree.inputValue()).toBe('');
    expect(await page.locator('.case.pleine').count()).toBe(0);
    await page.waitForTimeout(600);
    expect(nombre(banc, 'POST /api/v1/auth/totp')).toBe(1);

    await entree.pressSequentially(codeTotp(secret));
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
    // The screen handed over: the loading animation plays over the application.
    expect(await page.locator('.chargement').count()).toBe(1);
    const stockage = await lireStockagePage(page);
    expect(stockage['fv.connecte']).toBe(true);
    expect(stockage['fv.mode']).toBe('serveur');
    expect(typeof stockage['fv.jeton']).toBe('string');
    expect(erreursPage).toEqual([]);
  });

  it('a recovery code is checked for its length and sent with its dash', async () => {
    await banc.serveur.controle.reinitialiser((e) => {
      e.comptes.find((c) => c.id === COMPTES_TEST.totp.id)!.codesSecours = [empreinte('ABCD-EFGH')];
    });
    const page = await ouvrir({ plateforme: 'bureau' });
    await remplirConnexion(page, COMPTES_TEST.totp.email, COMPTES_TEST.totp.motDePasse);
    await page.getByRole('button', { name: 'Utiliser un code de secours' }).click();
    await expect.poll(() => page.getByText('Saisissez l’un de vos codes de secours.').isVisible()).toBe(true);
    const champ = page.getByLabel('Code de secours');
    await champ.fill('ABCD-EFG');
    await page.getByRole('button', { name: 'Valider' }).click();
    expect(await alerte(page).textContent()).toBe('Un code de secours compte 8 caractères.');
    expect(nombre(banc, 'POST /api/v1/auth/totp')).toBe(0);

    await champ.fill('ABCD-EFGH');
    await page.getByRole('button', { name: 'Valider' }).click();
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
    const envoi = banc.serveur.controle.requetes.find((r) => r.chemin === '/api/v1/auth/totp');
    expect(JSON.parse(envoi!.corps.toString())).toEqual({ code: 'ABCD-EFGH' });
  });

  it('joins a household with an invitation code', async () => {
    await banc.serveur.controle.reinitialiser((e) => {
      e.foyers[0]!.invitations.push({
        id: 'i-test',
        empreinteCode: empreinte('FE-ABCD-2345'),
        role: 'membre',
        expireLe: Date.now() + 3_600_000,
        utilisee: false,
      });
    });
    const page = await ouvrir({ plateforme: 'bureau' });
    await page.getByRole('button', { name: 'J’ai reçu un code d’invitation' }).click();
    await expect.poll(() => page.getByRole('heading', { name: 'Rejoindre un foyer' }).isVisible()).toBe(true);
    await page.getByLabel('Adresse du serveur').fill(banc.serveur.adresse);
    await page.getByLabel('Code d’invitation').fill('fe-abcd-2345');
    await page.getByLabel('Votre prénom').fill('Zoé');
    await page.getByLabel('Adresse e-mail').fill('zoe@exemple.fr');
    await page.getByLabel('Mot de passe (12 caractères minimum)').fill('onze-signes');
    await page.getByRole('button', { name: 'Créer mon compte' }).click();
    expect(await alerte(page).textContent()).toBe('Le mot de passe doit faire au moins 12 caractères.');
    expect(nombre(banc, 'POST /api/v1/auth/inscription')).toBe(0);

    await page.getByLabel('Mot de passe (12 caractères minimum)').fill('douze-signes!');
    await page.getByRole('button', { name: 'Créer mon compte' }).click();
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
    const envoi = banc.serveur.controle.requetes.find((r) => r.chemin === '/api/v1/auth/inscription');
    expect(JSON.parse(envoi!.corps.toString())).toMatchObject({
      code_invitation: 'fe-abcd-2345',
      nom: 'Zoé',
      email: 'zoe@exemple.fr',
      client: 'bureau',
    });
    await expect.poll(() => page.locator('.profil').textContent()).toContain('Zoé');
  });

  it('takes the member through the imposed enrolment, storing nothing before the end', async () => {
    await banc.serveur.controle.reinitialiser((e) => {
      e.foyers[0]!.totp_obligatoire = true;
    });
    const page = await ouvrir({ plateforme: 'bureau' });
    const initiation = page.waitForResponse((r) => r.url().endsWith('/api/v1/moi/totp/initier'));
    await remplirConnexion(page, COMPTES_TEST.membre.email, COMPTES_TEST.membre.motDePasse);
    const { secret, uri } = (await (await initiation).json()) as { secret: string; uri: string };
    await expect.poll(() => page.getByRole('heading', { name: 'Double authentification obligatoire' }).isVisible()).toBe(
      true,
    );
    await page.locator('.qr svg').waitFor();
    expect(await lireQr(page, '.qr svg')).toBe(uri);
    expect((await page.locator('.secret span').allTextContents()).join('')).toBe(secret);
    expect(await page.locator('.ajout-otp').getAttribute('href')).toBe(uri);

    await page.getByRole('button', { name: 'Suivant' }).click();
    const entree = page.getByLabel('Code à 6 chiffres');
    await entree.pressSequentially('12345');
    await page.getByRole('button', { name: 'Activer' }).click();
    expect(await alerte(page).textContent()).toBe('Le code compte 6 chiffres.');
    expect(nombre(banc, 'POST /api/v1/moi/totp/activer')).toBe(0);

    await entree.fill('');
    await entree.pressSequentially(codeTotp(secret));
    await page.getByRole('button', { name: 'Activer' }).click();
    await page.getByRole('button', { name: 'J’ai noté mes codes, continuer' }).waitFor();
    expect(await page.locator('.codes span').count()).toBeGreaterThan(0);
    expect(await page.getByRole('button', { name: 'Se déconnecter' }).count()).toBe(0);
    const avant = await lireStockagePage(page);
    expect(avant['fv.connecte']).not.toBe(true);
    expect(avant['fv.jeton'] ?? null).toBeNull();

    await page.getByRole('button', { name: 'J’ai noté mes codes, continuer' }).click();
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
    const apres = await lireStockagePage(page);
    expect(apres['fv.connecte']).toBe(true);
    expect(typeof apres['fv.jeton']).toBe('string');
  });

  it('keeps the enrolment where a retry works when a step fails', async () => {
    await banc.serveur.controle.reinitialiser((e) => {
      e.foyers[0]!.totp_obligatoire = true;
    });
    const panne = (message: string) => ({ statut: 500, corps: { detail: { motif: 'erreur', message } } });
    banc.serveur.controle.forcer({ methode: 'POST', chemin: '/api/v1/moi/totp/initier', ...panne('Initiation en panne.') });
    const page = await ouvrir({ plateforme: 'bureau' });
    await remplirConnexion(page, COMPTES_TEST.membre.email, COMPTES_TEST.membre.motDePasse);
    await page.getByRole('heading', { name: 'Double authentification obligatoire' }).waitFor();
    // The store reports the failed initiation as a toast; the spinner stays and "Suivant" waits.
    await expect.poll(() => page.locator('.toast.erreur').textContent()).toContain('Initiation en panne.');
    expect(await page.locator('.roue.grande').count()).toBe(1);
    expect(await page.getByRole('button', { name: 'Suivant' }).isDisabled()).toBe(true);
    await page.getByRole('button', { name: 'Se déconnecter' }).click();
    await page.getByRole('heading', { name: 'Connexion' }).waitFor();
    expect(await page.getByLabel('Adresse e-mail').inputValue()).toBe(COMPTES_TEST.membre.email);

    const initiation = page.waitForResponse((r) => r.url().endsWith('/api/v1/moi/totp/initier') && r.ok());
    await page.getByLabel('Mot de passe').fill(COMPTES_TEST.membre.motDePasse);
    await page.getByRole('button', { name: 'Se connecter' }).click();
    const { secret } = (await (await initiation).json()) as { secret: string };
    await page.getByRole('button', { name: 'Suivant' }).click();
    const entree = page.getByLabel('Code à 6 chiffres');
    await entree.pressSequentially(codeFaux(secret));
    await page.getByRole('button', { name: 'Activer' }).click();
    await expect.poll(() => alerte(page).textContent()).toBe('Code incorrect : vérifiez l’heure du téléphone et réessayez.');
    expect(await entree.inputValue()).toBe('');

    await entree.pressSequentially(codeTotp(secret));
    await page.getByRole('button', { name: 'Activer' }).click();
    const continuer = page.getByRole('button', { name: 'J’ai noté mes codes, continuer' });
    await continuer.waitFor();
    const codes = await page.locator('.codes span').allTextContents();
    banc.serveur.controle.forcer({ methode: 'GET', chemin: '/api/v1/moi', ...panne('Serveur occupé.') });
    await continuer.click();
    await expect.poll(() => alerte(page).textContent()).toBe('Serveur occupé.');
    expect(await page.locator('.codes span').allTextContents()).toEqual(codes);
    expect((await lireStockagePage(page))['fv.connecte']).not.toBe(true);

    await continuer.click();
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
  });

  it('switching between recovery code and digits clears the code and the error', async () => {
    const page = await ouvrir({ plateforme: 'bureau' });
    await remplirConnexion(page, COMPTES_TEST.totp.email, COMPTES_TEST.totp.motDePasse);
    await page.getByLabel('Code à 6 chiffres').pressSequentially('123');
    await page.getByRole('button', { name: 'Valider' }).click();
    expect(await alerte(page).textContent()).toBe('Le code compte 6 chiffres.');
    await page.getByRole('button', { name: 'Utiliser un code de secours' }).click();
    expect(await page.getByLabel('Code de secours').inputValue()).toBe('');
    expect(await alerte(page).count()).toBe(0);
    await page.getByLabel('Code de secours').fill('ABCD');
    await page.getByRole('button', { name: 'Utiliser l’application d’authentification' }).click();
    expect(await page.getByLabel('Code à 6 chiffres').inputValue()).toBe('');
    await page.getByRole('button', { name: 'Retour' }).click();
    await page.getByRole('heading', { name: 'Connexion' }).waitFor();
    expect(nombre(banc, 'POST /api/v1/auth/totp')).toBe(0);
  });

  function messageRefus(adresse: string): string {
    try {
      normaliserAdresse(adresse);
    } catch (e) {
      return (e as Error).message;
    }
    throw new Error('adresse acceptée : ' + adresse);
  }

  it.each([
    { cas: 'a refused address', adresse: 'http://192.168.1.20', message: () => messageRefus('http://192.168.1.20') },
    {
      cas: 'an unreachable server',
      adresse: 'http://127.0.0.1:9',
      message: () => 'Serveur injoignable : vérifiez l’adresse et la connexion.',
    },
  ])('shows $cas inline and keeps the password', async ({ adresse, message }) => {
    const page = await ouvrir({ plateforme: 'bureau' });
    await remplirConnexion(page, COMPTES_TEST.admin.email, COMPTES_TEST.admin.motDePasse, adresse);
    await expect.poll(() => alerte(page).textContent(), { timeout: 8000 }).toBe(message());
    expect(await page.getByLabel('Mot de passe').inputValue()).toBe(COMPTES_TEST.admin.motDePasse);
    expect(await page.getByRole('heading', { name: 'Connexion' }).isVisible()).toBe(true);
    expect(requetesApi(banc)).toEqual([]);
  });
});

describe('web build', () => {
  it('waits for the health check, then plays a demonstration site that sends no request', async () => {
    banc.serveur.controle.forcer({ methode: 'GET', chemin: '/api/v1/sante', statut: 503, corps: {}, delai: 1500 });
    const page = await ouvrir({ plateforme: 'web' });
    const bouton = page.getByRole('button', { name: 'Se connecter' });
    await bouton.waitFor();
    expect(await bouton.isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: 'Essayer la démonstration' }).count()).toBe(0);
    expect(await page.locator('.demo').count()).toBe(0);
    expect(await page.getByLabel('Adresse du serveur').count()).toBe(0);
    // The join form is out of reach while the page may yet be a demonstration site.
    const rejoindre = page.getByRole('button', { name: 'J’ai reçu un code d’invitation' });
    expect(await rejoindre.isDisabled()).toBe(true);
    await rejoindre.click({ force: true });
    expect(await page.getByRole('heading', { name: 'Rejoindre un foyer' }).count()).toBe(0);

    await expect.poll(() => page.locator('.demo').textContent(), { timeout: 5000 }).toContain(
      'Version de démonstration : n’importe quel mot de passe et code fonctionnent.',
    );
    expect(await bouton.isDisabled()).toBe(false);
    expect(await page.getByLabel('Adresse e-mail').inputValue()).toBe('clement@exemple.fr');
    expect(await page.getByRole('button', { name: 'J’ai reçu un code d’invitation' }).count()).toBe(0);

    await page.getByLabel('Mot de passe').fill('absolument-nimporte-quoi');
    await bouton.click();
    await expect.poll(() => page.getByRole('heading', { name: 'Double authentification' }).isVisible()).toBe(true);
    await page.getByLabel('Code à 6 chiffres').pressSequentially('424242');
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
    await expect.poll(() => page.locator('.etat-carte').textContent()).toContain(' · démo');
    expect(requetesApi(banc)).toEqual(['GET /api/v1/sante']);
  });

  it('on a site served by the home server signs in with the page’s own origin', async () => {
    const page = await ouvrir({ plateforme: 'web' });
    await page.getByRole('button', { name: 'Essayer la démonstration' }).waitFor();
    expect(await page.getByLabel('Adresse du serveur').count()).toBe(0);
    await remplirConnexion(page, COMPTES_TEST.admin.email, COMPTES_TEST.admin.motDePasse);
    await expect.poll(() => application(page).isVisible(), { timeout: 8000 }).toBe(true);
    await expect.poll(() => page.locator('.profil').textContent()).toContain('Foyer Maison Test');
    const stockage = await lireStockagePage(page);
    expect(stockage['fv.jeton'] ?? null).toBeNull();
  });

  it('asks the health check again when leaving an enrolment the page opened on', async () => {
    await banc.serveur.controle.reinitialiser((e) => {
      e.foyers[0]!.totp_obligatoire = true;
    });
    const page = await ouvrir({ plateforme: 'web' });
    await page.getByRole('button', { name: 'Essayer la démonstration' }).waitFor();
    await remplirConnexion(page, COMPTES_TEST.membre.email, COMPTES_TEST.membre.motDePasse);
    await page.getByRole('heading', { name: 'Double authentification obligatoire' }).waitFor();
    // Reloaded with a stored server session, the page restores it and opens
    // straight on the enrolment, without asking who serves it.
    await page.evaluate(() => {
      localStorage.setItem('fv.connecte', 'true');
      localStorage.setItem('fv.mode', '"serveur"');
    });
    await page.reload();
    await page.getByRole('heading', { name: 'Double authentification obligatoire' }).waitFor();
    expect(nombre(banc, 'GET /api/v1/sante')).toBe(1);

    await page.getByRole('button', { name: 'Se déconnecter' }).click();
    await page.getByRole('heading', { name: 'Connexion' }).waitFor();
    await expect.poll(() => page.getByRole('button', { name: 'Se connecter' }).isDisabled()).toBe(false);
    expect(nombre(banc, 'GET /api/v1/sante')).toBe(2);
    expect(await page.getByRole('button', { name: 'Essayer la démonstration' }).isVisible()).toBe(true);
    expect(erreursPage).toEqual([]);
  });
});
