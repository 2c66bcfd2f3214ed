// The application frame in Chromium: start-up with a stored session, the
// breakpoint between tab bar and sidebar, Escape unwinding sheets, and the
// frame's robustness to odd appearance or household data.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { COMPTES_TEST } from '../serveur-test/donnees';
import { IDS_ECRANS } from '../src/cadre/ecrans';
import { lireStockagePage, requetesApi } from './cadre.outils';
import { bancDesEssais } from './essais';

const banc = bancDesEssais();
const { erreursPage, ouvrir } = banc;

const DEMO = { 'fv.connecte': true, 'fv.mode': 'demo' };

const cote = (page: Page) => page.getByRole('complementary', { name: 'Navigation principale' });
const onglets = (page: Page) => page.getByRole('navigation', { name: 'Navigation', exact: true });
const chargement = (page: Page) => page.locator('.chargement');

/** Runs code in the page against its stores (`etat`, `apparence`) and sheet opener. */
function dans<T>(page: Page, code: string): Promise<T> {
  return page.evaluate(`(async ({ etat, apparence, ouvrirFeuille }) => { ${code} })(window.__cadre)`) as Promise<T>;
}

async function jetonBureau(email: string, motDePasse: string): Promise<string> {
  const r = await fetch(banc.serveur.adresse + '/api/v1/auth/connexion', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Ferrow': '1' },
    body: JSON.stringify({ email, mot_de_passe: motDePasse, client: 'bureau', appareil: 'banc' }),
  });
  const corps = (await r.json()) as { jeton: string };
  return corps.jeton;
}

describe('start-up', () => {
  it('with a stored demonstration session plays the loading animation over the application', async () => {
    const page = await ouvrir({ plateforme: 'web', stockage: DEMO });
    await chargement(page).waitFor();
    expect(await cote(page).isVisible()).toBe(true);
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await expect.poll(() => page.locator('.etat-carte').textContent()).toContain(' · démo');
    expect(await page.locator('.profil .avatar').textContent()).toBe('C');
    // The start routine loaded the member's appearance, which is now saved under its key.
    expect(await lireStockagePage(page)).toHaveProperty('fv.perso.m1');
    expect(erreursPage).toEqual([]);
  });

  it('with a stored server session restores it behind the loading animation, then opens the application', async () => {
    const jeton = await jetonBureau(COMPTES_TEST.admin.email, COMPTES_TEST.admin.motDePasse);
    banc.serveur.controle.viderRequetes();
    banc.serveur.controle.forcer({ methode: 'GET', chemin: '/api/v1/moi', delai: 1200 });
    const page = await ouvrir({
      plateforme: 'bureau',
      stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': banc.serveur.adresse, 'fv.jeton': jeton },
    });
    await chargement(page).waitFor();
    expect(await cote(page).count()).toBe(0);
    await cote(page).waitFor({ timeout: 8000 });
    // Once more over the application as it opens: still there once the first one has faded out.
    await page.waitForTimeout(600);
    expect(await chargement(page).count()).toBe(1);
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    expect(await page.locator('.profil').textContent()).toContain('Foyer Maison Test');
    expect(await page.locator('.etat-carte').textContent()).toContain('Carte salon');
    expect(requetesApi(banc)).toContain('GET /api/v1/moi');
    expect(await lireStockagePage(page)).toHaveProperty('fv.perso.' + COMPTES_TEST.admin.id);
  });

  it('a stored design without animations shortens the loading animation from its first frame', async () => {
    const perso = { version: 1, config: { design: { animations: 'aucune' } }, actif: null, presets: [] };
    const page = await ouvrir({ plateforme: 'web', stockage: { ...DEMO, 'fv.perso.m1': perso } });
    await chargement(page).waitFor();
    const debut = Date.now();
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    // No motion: painted at once, "connected" for 200 ms and the 420 ms fade, far from the
    // full reveal's 1000 + 550 + 420 ms.
    expect(Date.now() - debut).toBeLessThan(1300);
    expect(await dans(page, `return apparence.config.design.animations`)).toBe('aucune');
  });

  it('keeps the toasts visible over the sign-in screen', async () => {
    const page = await ouvrir({ plateforme: 'web' });
    await page.getByRole('heading', { name: 'Connexion' }).waitFor();
    await dans(page, `etat.toast('Bonjour', 'ok')`);
    await expect.poll(() => page.locator('.toasts .toast.ok').textContent()).toContain('Bonjour');
  });

  it.each([
    { cas: 'behind the sign-in screen', stockage: {}, attendu: 'heading', avantImage: [] },
    { cas: 'with a stored demonstration session', stockage: DEMO, attendu: '.chargement', avantImage: ['accueil'] },
  ])('$cas, the screens fetched before the first frame: $avantImage; every screen after it', async (cas) => {
    // The page's animation frames are held until the test lets them go, and the time it does
    // is kept: a screen whose fetch starts before that time is one the first frame waited for.
    const page = await ouvrir({
      plateforme: 'web',
      stockage: cas.stockage,
      initialisation: () => {
        performance.setResourceTimingBufferSize(100000);
        const demander = window.requestAnimationFrame.bind(window);
        const retenues: FrameRequestCallback[] = [];
        let libres = false;
        window.requestAnimationFrame = (f) => (libres ? demander(f) : -retenues.push(f));
        Object.assign(window, {
          __libererImages: () => {
            Object.assign(window, { __imagesLibres: performance.now() });
            libres = true;
            for (const f of retenues.splice(0)) demander(f);
          },
        });
      },
    });
    await (cas.attendu === 'heading' ? page.getByRole('heading', { name: 'Connexion' }) : chargement(page)).waitFor();
    await page.evaluate(() => (window as unknown as { __libererImages(): void }).__libererImages());
    // Each screen's module, and whether its fetch started before the frames were let go.
    const ecrans = async () => {
      const vus = await page.evaluate(() => {
        const libres = (window as unknown as { __imagesLibres: number }).__imagesLibres;
        const r: Record<string, boolean> = {};
        for (const e of performance.getEntriesByType('resource')) {
          const id = /\/src\/ecrans\/(\w+)\/Ecran\w+\.svelte/.exec(e.name)?.[1];
          if (id && !(id in r)) r[id] = e.startTime < libres;
        }
        return r;
      });
      return IDS_ECRANS.filter((id) => id in vus).map((id) => ({ id, avant: vus[id] }));
    };
    await expect.poll(async () => (await ecrans()).length, { timeout: 15000 }).toBe(IDS_ECRANS.length);
    expect((await ecrans()).filter((e) => e.avant).map((e) => e.id)).toEqual(cas.avantImage);
    expect(erreursPage).toEqual([]);
  });
});

describe('layout', () => {
  it.each([
    { largeur: 899, cote: false, onglets: true },
    { largeur: 900, cote: true, onglets: false },
  ])('at $largeur px the sidebar shows: $cote, the tab bar: $onglets', async ({ largeur, cote: avecCote, onglets: avecOnglets }) => {
    const page = await ouvrir({ stockage: DEMO, largeur, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    expect(await cote(page).isVisible()).toBe(avecCote);
    expect(await onglets(page).isVisible()).toBe(avecOnglets);
    const avatarEntete = page.getByRole('button', { name: 'Profil et réglages' });
    if (await avatarEntete.count()) expect(await avatarEntete.first().isVisible()).toBe(!avecCote);
  });

  it.each([
    { libelles: 'toujours', noms: ['Accueil', 'Planning', 'Journal'], sansLibelles: false },
    { libelles: 'actif', noms: ['Planning'], sansLibelles: false },
    { libelles: 'jamais', noms: [], sansLibelles: true },
  ])('tab labels in mode $libelles: $noms', async ({ libelles, noms, sansLibelles }) => {
    const page = await ouvrir({ stockage: DEMO, largeur: 600, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await dans(
      page,
      `apparence.config.navigation.onglets = ['accueil', 'planning', 'journal'].map((id) => ({ id, visible: true }));
       apparence.config.navigation.libelles = '${libelles}';
       etat.aller('planning');`,
    );
    await expect.poll(() => onglets(page).locator('.lib').allTextContents()).toEqual(noms);
    expect(await onglets(page).evaluate((n) => n.classList.contains('sans-libelles'))).toBe(sansLibelles);
    expect(await onglets(page).getByRole('button').evaluateAll((b) => b.map((x) => x.getAttribute('aria-label')))).toEqual([
      'Accueil',
      'Planning',
      'Journal',
    ]);
  });

  it('switches screens from the tab bar and shows the settings for an unknown screen id', async () => {
    const page = await ouvrir({ stockage: DEMO, largeur: 600, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await onglets(page).getByRole('button', { name: 'Journal' }).click();
    expect(await onglets(page).getByRole('button', { name: 'Journal' }).getAttribute('aria-current')).toBe('page');
    expect(await page.locator('main .ecran h1').first().textContent()).toBe('Journal');
    await dans(page, `etat.aller('nulle-part')`);
    await expect.poll(() => page.locator('main .ecran h1').first().textContent()).toBe('Réglages');
    expect(erreursPage).toEqual([]);
  });
});

describe('navigation', () => {
  it('the current screen again scrolls to the top and keeps the layout editing; another screen leaves it', async () => {
    const page = await ouvrir({ stockage: DEMO, largeur: 600, hauteur: 500, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await page.evaluate(() => {
      document.body.style.minHeight = '3000px';
      window.scrollTo(0, 800);
    });
    await dans(page, `apparence.edition = true`);
    await onglets(page).getByRole('button', { name: 'Accueil' }).click();
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBe(0);
    expect(await dans(page, `return apparence.edition`)).toBe(true);

    await page.evaluate(() => window.scrollTo(0, 800));
    await onglets(page).getByRole('button', { name: 'Planning' }).click();
    expect(await dans(page, `return [apparence.edition, etat.ecran]`)).toEqual([false, 'planning']);
    expect(await page.evaluate(() => window.scrollY)).toBe(0);
  });
});

describe('screens opened from inside a screen', () => {
  it('open at the top, as from the tabs', async () => {
    const page = await ouvrir({ stockage: DEMO, largeur: 600, hauteur: 500, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    const toutVoir = page.getByRole('button', { name: 'Tout voir' });
    await toutVoir.scrollIntoViewIfNeeded();
    expect(await page.evaluate(() => window.scrollY)).toBeGreaterThan(300);
    await toutVoir.click();
    await page.getByRole('heading', { name: 'Journal' }).first().waitFor();
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBe(0);

    await page.evaluate(() => window.scrollTo(0, 400));
    await page.getByRole('button', { name: 'Profil et réglages' }).first().click();
    await expect.poll(() => dans(page, `return etat.ecran`)).toBe('reglages');
    expect(await page.evaluate(() => window.scrollY)).toBe(0);
  });
});

describe('sheets and Escape', () => {
  it('unwinds the open sheets one by one, then leaves the layout editing', async () => {
    const page = await ouvrir({ stockage: DEMO, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await dans(page, `apparence.edition = true; ouvrirFeuille('Première'); ouvrirFeuille('Seconde');`);
    const feuilles = page.getByRole('dialog');
    await expect.poll(() => feuilles.count()).toBe(2);

    await page.keyboard.press('Escape');
    await expect.poll(() => feuilles.count()).toBe(1);
    expect(await feuilles.getAttribute('aria-label')).toBe('Première');
    expect(await dans(page, `return apparence.edition`)).toBe(true);

    await page.keyboard.press('Escape');
    await expect.poll(() => feuilles.count()).toBe(0);
    expect(await dans(page, `return apparence.edition`)).toBe(true);

    await page.keyboard.press('Escape');
    expect(await dans(page, `return apparence.edition`)).toBe(false);
  });
});

describe('sheets and the keyboard focus', () => {
  const dansFeuille = (page: Page, titre: string) =>
    page.evaluate((t) => !!document.activeElement?.closest(`[role="dialog"][aria-label="${t}"]`), titre);

  it('a sheet takes the focus, keeps Tab inside, and gives it back to what opened it', async () => {
    const page = await ouvrir({ stockage: DEMO, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    const ouvreur = page.getByRole('button', { name: 'Minuterie', exact: true });
    await ouvreur.focus();
    await page.keyboard.press('Enter');
    await page.getByRole('dialog', { name: 'Minuterie' }).waitFor();
    expect(await dansFeuille(page, 'Minuterie')).toBe(true);
    for (const touche of ['Tab', 'Shift+Tab']) {
      for (let i = 0; i < 30; i++) {
        await page.keyboard.press(touche);
        expect(await dansFeuille(page, 'Minuterie')).toBe(true);
      }
    }
    await page.keyboard.press('Escape');
    await expect.poll(() => page.getByRole('dialog').count()).toBe(0);
    expect(await ouvreur.evaluate((el) => el === document.activeElement)).toBe(true);
  });

  it('a sheet opened from a sheet hands the focus back to the one below', async () => {
    const page = await ouvrir({ stockage: DEMO, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await dans(page, `ouvrirFeuille('Première')`);
    const fermerPremiere = page.getByRole('dialog', { name: 'Première' }).getByRole('button', { name: 'Fermer' });
    await fermerPremiere.focus();
    await dans(page, `ouvrirFeuille('Seconde')`);
    await expect.poll(() => dansFeuille(page, 'Seconde')).toBe(true);
    await page.keyboard.press('Tab');
    expect(await dansFeuille(page, 'Seconde')).toBe(true);
    await page.keyboard.press('Escape');
    await expect.poll(() => fermerPremiere.evaluate((el) => el === document.activeElement)).toBe(true);
    await page.keyboard.press('Tab');
    expect(await dansFeuille(page, 'Première')).toBe(true);
  });
});

describe('odd data never breaks the frame', () => {
  it('draws one tab per screen whatever the tab list holds', async () => {
    const page = await ouvrir({ stockage: DEMO, largeur: 600, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await dans(
      page,
      `apparence.config.navigation.onglets = [
        { id: 'journal', visible: true },
        { id: 'journal', visible: true },
        { id: 'pirate', visible: true },
        { id: 'accueil', visible: true },
      ];`,
    );
    await expect
      .poll(async () => (await onglets(page).getByRole('button').allTextContents()).map((t) => t.trim()))
      .toEqual(['Journal', 'Accueil']);
    const basContenu = () => page.locator('main').evaluate((m) => getComputedStyle(m).paddingBottom);
    expect(await basContenu()).toBe('96px');
    await dans(page, `apparence.config.navigation.onglets = []`);
    await expect.poll(() => onglets(page).count()).toBe(0);
    expect(await page.locator('main.sans-onglets').count()).toBe(1);
    expect(await basContenu()).toBe('32px');
    await page.setViewportSize({ width: 1100, height: 760 });
    expect((await cote(page).getByRole('button').allTextContents()).map((t) => t.trim())).toEqual([
      'Personnaliser',
      'Réglages',
      expect.stringContaining('Carte'),
      expect.stringContaining('Clément'),
    ]);
    expect(erreursPage).toEqual([]);
  });

  it('shows the first board’s state, and no board button without a board', async () => {
    const page = await ouvrir({ stockage: DEMO, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    const bouton = page.locator('.etat-carte');
    expect(await bouton.locator('.dot.off').count()).toBe(0);
    await dans(page, `etat.cartes[0].enLigne = false`);
    await expect.poll(() => bouton.locator('.dot.off').count()).toBe(1);
    expect(await bouton.textContent()).toContain('hors ligne · démo');
    await bouton.click();
    expect(await dans(page, `return etat.ecran`)).toBe('cartes');
    await dans(page, `etat.cartes = []`);
    await expect.poll(() => bouton.count()).toBe(0);
  });

  it('stands a household without a signed-in member', async () => {
    const page = await ouvrir({ stockage: DEMO, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    await dans(page, `etat.membres = []`);
    await expect.poll(() => page.locator('.profil .avatar').textContent()).toBe('');
    expect(await cote(page).isVisible()).toBe(true);
    expect(erreursPage).toEqual([]);
  });
});

describe('appearance follows the member signed in', () => {
  it('a server sign-in from the demonstration leaves the demonstration member’s layout alone', async () => {
    const page = await ouvrir({ plateforme: 'bureau', stockage: DEMO, mouvementReduit: true });
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    const avant = (await lireStockagePage(page))['fv.perso.m1'] as { config: { accueil: unknown[] } };
    expect(avant.config.accueil.length).toBeGreaterThan(0);

    await dans(page, `await etat.deconnecter()`);
    await page.getByLabel('Adresse du serveur').fill(banc.serveur.adresse);
    await page.getByLabel('Adresse e-mail').fill(COMPTES_TEST.admin.email);
    await page.getByLabel('Mot de passe').fill(COMPTES_TEST.admin.motDePasse);
    await page.getByRole('button', { name: 'Se connecter' }).click();
    await cote(page).waitFor({ timeout: 8000 });
    await expect.poll(async () => Object.keys(await lireStockagePage(page))).toContain('fv.perso.' + COMPTES_TEST.admin.id);

    const apres = await lireStockagePage(page);
    expect(apres['fv.perso.m1']).toEqual(avant);
    const alice = apres['fv.perso.' + COMPTES_TEST.admin.id] as { config: { accueil: { id: string }[] } };
    expect(alice.config.accueil.map((b) => b.id)).toEqual(expect.arrayContaining(['piece:p-salon', 'groupe:g-baies']));
  });
});

describe('the Android host’s scripts', () => {
  // Capacitor and its plugins: the desktop program leaves their build files out of its table.
  const ANDROID = /\/src\/kit\/hoteAndroid\.ts$|\/@capacitor\//;

  /** Reloads the page, noting from then on every request for those modules. */
  async function suivreAndroid(page: Page): Promise<string[]> {
    const demandes: string[] = [];
    page.on('request', (r) => {
      const chemin = new URL(r.url()).pathname;
      if (ANDROID.test(chemin)) demandes.push(chemin);
    });
    await page.reload();
    await chargement(page).waitFor({ state: 'detached', timeout: 5000 });
    return demandes;
  }

  it.each(['bureau', 'web'] as const)('are never asked for on the %s platform, whatever the screen', async (plateforme) => {
    const page = await ouvrir({ plateforme, stockage: DEMO, mouvementReduit: true });
    const demandes = await suivreAndroid(page);
    // The home screen shows first; every other one, then home again.
    for (const ecran of [...IDS_ECRANS.slice(1), IDS_ECRANS[0]]) {
      // The screen shown so far is marked, so that the wait is for the next one's own title.
      await page.locator('main > .ecran').evaluate((e) => e.setAttribute('data-vu', ''));
      await dans(page, `etat.aller('${ecran}')`);
      await page.locator('main > .ecran:not([data-vu]) h1').waitFor();
    }
    expect(demandes).toEqual([]);
    expect(erreursPage).toEqual([]);
  });

  it('are loaded inside the Android host', async () => {
    const page = await ouvrir({ stockage: DEMO, mouvementReduit: true });
    await page.addInitScript(() => Object.defineProperty(window, 'androidBridge', { value: { postMessage() {} } }));
    const demandes = await suivreAndroid(page);
    await expect.poll(() => demandes).toContainEqual(expect.stringMatching(/hoteAndroid\.ts$/));
  });
});
