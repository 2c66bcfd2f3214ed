// The personalisation screen in Chromium, in the real frame: presets and their
// sheets, share codes, the design, home and navigation tabs, and how all of it
// lasts across reloads and accounts.
import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { COMPTES_TEST } from '../serveur-test/donnees';
import { PALETTES, lireCouleur, tonsAccent } from '../src/apparence/theme';
import { configParDefaut } from '../src/apparence/design';
import { seConnecter } from '../serveur-test/aides';
import { lireStockagePage } from './cadre.outils';
import { bancDesEssais } from './essais';

const banc = bancDesEssais();
const { erreursPage } = banc;

const DEMO = { 'fv.connecte': true, 'fv.mode': 'demo' };
const rgb = (couleur: string) => `rgb(${lireCouleur(couleur).join(', ')})`;
const CUIVRE_CLAIR = tonsAccent('#a4502a', PALETTES.lichen.clair, false).texte;
const FERROW_CLAIR = '#1a6e4c';

/** Runs code in the page against its stores. */
function dans<T>(page: Page, code: string): Promise<T> {
  return page.evaluate(`(async ({ etat, apparence }) => { ${code} })(window.__cadre)`) as Promise<T>;
}

async function attendreApplication(page: Page): Promise<void> {
  await page.locator('.app').waitFor({ timeout: 8000 });
  await page.waitForFunction(() => !document.querySelector('.chargement'), null, { timeout: 8000 });
}

/** The demonstration household's frame, on the personalisation screen. */
async function ouvrirPerso(o: { stockage?: Record<string, unknown>; largeur?: number } = {}): Promise<Page> {
  const page = await banc.ouvrir({ stockage: o.stockage ?? DEMO, largeur: o.largeur ?? 1280, hauteur: 900, mouvementReduit: true });
  await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
  await attendreApplication(page);
  await allerPerso(page);
  return page;
}

async function allerPerso(page: Page): Promise<void> {
  await dans(page, `etat.aller('personnaliser')`);
  await page.getByRole('heading', { name: 'Personnaliser', level: 1 }).waitFor();
}

const ongletInterne = (page: Page, nom: string) => page.locator('.onglets-int').getByRole('button', { name: nom }).click();
const carte = (page: Page, id: string) => page.locator(`li.preset[data-preset="${id}"]`);
const mesCartes = (page: Page) => page.locator('.mes-presets li.preset');
const puce = (page: Page) => page.locator('.actif-chip');
const feuille = (page: Page, titre: string) => page.getByRole('dialog', { name: titre });
const accentPage = (page: Page) => page.evaluate(() => document.documentElement.style.getPropertyValue('--pl-accent'));

async function choisirCouleur(page: Page, champ: string, nom: string): Promise<void> {
  await ongletInterne(page, 'Design');
  await page.getByRole('radiogroup', { name: champ }).getByRole('radio', { name: nom }).click();
}

async function toast(page: Page, texte: string): Promise<void> {
  await page.locator('.toast', { hasText: texte }).first().waitFor({ timeout: 3000 });
}

async function enregistrerSous(page: Page, nom: string): Promise<void> {
  await ongletInterne(page, 'Préréglages');
  await page.getByRole('button', { name: 'Enregistrer comme préréglage' }).click();
  const f = feuille(page, 'Nouveau préréglage');
  expect(await f.getByLabel('Nom').inputValue()).toBe('');
  await f.getByLabel('Nom').fill(nom);
  await f.getByRole('button', { name: 'Enregistrer' }).click();
  await f.waitFor({ state: 'detached' });
}

describe('presets', () => {
  it('a colour restyles the page and marks the preset modified; Appliquer brings it back', async () => {
    const page = await ouvrirPerso();
    expect(await carte(page, 'integre:ferrow').locator('.pastille').textContent()).toBe('actif');
    expect(await carte(page, 'integre:ferrow').getByRole('button', { name: 'Appliquer' }).isDisabled()).toBe(true);
    expect(await puce(page).textContent()).toBe('Ferrow');
    expect(await accentPage(page)).toBe(FERROW_CLAIR);

    await choisirCouleur(page, 'Couleur principale', 'Cuivre');
    expect(await accentPage(page)).toBe(CUIVRE_CLAIR);
    expect(await puce(page).textContent()).toBe('Ferrow · modifié');
    await ongletInterne(page, 'Préréglages');
    expect(await carte(page, 'integre:ferrow').locator('.pastille').textContent()).toBe('modifié');
    expect(await page.locator('.actuel .aide').textContent()).toContain('Modifiée depuis le préréglage');

    // Saved, the new card's preview paints the main colour as the page does.
    await enregistrerSous(page, '  Soirée  ');
    await toast(page, 'Préréglage « Soirée » enregistré');
    const nouvelle = mesCartes(page).first();
    expect(await nouvelle.locator('.tete b').textContent()).toBe('Soirée');
    expect(await nouvelle.locator('.info').textContent()).toMatch(/^Modifié le \d+ \S+$/);
    expect(await nouvelle.locator('.moitie:not(.sombre) .pilule').evaluate((e) => getComputedStyle(e).backgroundColor)).toBe(
      rgb(CUIVRE_CLAIR),
    );
    expect(await carte(page, 'integre:ferrow').locator('.pastille').count()).toBe(0);

    await carte(page, 'integre:ferrow').getByRole('button', { name: 'Appliquer' }).click();
    await toast(page, '« Ferrow » appliqué');
    expect(await carte(page, 'integre:ferrow').locator('.pastille').textContent()).toBe('actif');
    expect(await puce(page).textContent()).toBe('Ferrow');
    expect(await accentPage(page)).toBe(FERROW_CLAIR);
    expect(erreursPage).toEqual([]);
  });

  it('updates, renames (not to a blank), duplicates and deletes the active one', async () => {
    const page = await ouvrirPerso();
    await enregistrerSous(page, 'Soirée');
    const id = await dans<string>(page, 'return apparence.actif');
    await choisirCouleur(page, 'Descendre', 'Violet');
    await ongletInterne(page, 'Préréglages');
    const maj = page.getByRole('button', { name: 'Mettre à jour « Soirée »' });
    expect(await maj.getAttribute('class')).toContain('primaire');
    expect(await page.getByRole('button', { name: 'Enregistrer comme préréglage' }).getAttribute('class')).toContain('fantome');
    await maj.click();
    await toast(page, 'Préréglage mis à jour');
    expect(await maj.count()).toBe(0);
    expect(await dans(page, `return apparence.presets[0].config.design.descendre`)).toBe('#6d28d9');
    expect(await carte(page, id).locator('.pastille').textContent()).toBe('actif');

    // Rename: the sheet opens on the name, refuses a blank one in view and keeps it.
    await carte(page, id).getByRole('button', { name: 'Renommer' }).click();
    const f = feuille(page, 'Renommer');
    expect(await f.getByLabel('Nom').inputValue()).toBe('Soirée');
    await f.getByLabel('Nom').fill('   ');
    expect(await f.getByRole('alert').textContent()).toBe('Le nom ne peut pas être vide.');
    expect(await f.getByRole('button', { name: 'Renommer' }).isDisabled()).toBe(true);
    await f.getByLabel('Nom').press('Enter');
    expect(await f.isVisible()).toBe(true);
    expect(await dans(page, `return apparence.presets[0].nom`)).toBe('Soirée');
    await f.getByLabel('Nom').fill('Nuit');
    await f.getByLabel('Nom').press('Enter');
    await f.waitFor({ state: 'detached' });
    expect(await carte(page, id).locator('.tete b').textContent()).toBe('Nuit');
    expect(await puce(page).textContent()).toBe('Nuit');

    // Duplicates of one's own and of a built-in preset; the active one stays.
    await carte(page, id).getByRole('button', { name: 'Dupliquer' }).click();
    await toast(page, 'Préréglage dupliqué');
    await carte(page, 'integre:ocean').getByRole('button', { name: 'Dupliquer' }).click();
    await expect.poll(() => mesCartes(page).locator('.tete b').allTextContents()).toEqual(['Nuit', 'Nuit (copie)', 'Océan (copie)']);
    expect(await mesCartes(page).nth(2).locator('.info').textContent()).toMatch(/^Modifié le /);
    expect(await dans(page, 'return apparence.actif')).toBe(id);

    // Deleting the active preset: nothing shows as active, the look stays.
    const avant = await accentPage(page);
    const design = await dans(page, 'return JSON.stringify(apparence.config)');
    await carte(page, id).getByRole('button', { name: 'Supprimer' }).click();
    const s = feuille(page, 'Supprimer « Nuit » ?');
    await s.getByRole('button', { name: 'Supprimer' }).click();
    await s.waitFor({ state: 'detached' });
    expect(await mesCartes(page).locator('.tete b').allTextContents()).toEqual(['Nuit (copie)', 'Océan (copie)']);
    expect(await page.locator('.actuel h2').textContent()).toBe('Personnalisée');
    expect(await page.locator('.actuel .aide').textContent()).toContain('Aucun préréglage appliqué.');
    expect(await puce(page).count()).toBe(0);
    expect(await page.locator('li.preset.actif, li.preset .pastille').count()).toBe(0);
    expect(await dans(page, 'return JSON.stringify(apparence.config)')).toBe(design);
    expect(await accentPage(page)).toBe(avant);
    expect(erreursPage).toEqual([]);
  });

  it('works from the keyboard: a sheet takes the focus, Escape closes it and gives it back', async () => {
    const page = await ouvrirPerso();
    await enregistrerSous(page, 'Clavier');
    const renommer = mesCartes(page).first().getByRole('button', { name: 'Renommer' });
    await renommer.focus();
    await page.keyboard.press('Enter');
    const f = feuille(page, 'Renommer');
    await f.waitFor({ timeout: 3000 });
    expect(await f.getByLabel('Nom').evaluate((e) => e === document.activeElement)).toBe(true);
    await page.keyboard.type(' du soir');
    await page.keyboard.press('Enter');
    await f.waitFor({ state: 'detached', timeout: 3000 });
    expect(await mesCartes(page).first().locator('.tete b').textContent()).toBe('Clavier du soir');
    expect(await renommer.evaluate((e) => e === document.activeElement)).toBe(true);

    await page.keyboard.press('Tab');
    await page.keyboard.press('Enter');
    const s = feuille(page, 'Supprimer « Clavier du soir » ?');
    await s.waitFor({ timeout: 3000 });
    await page.keyboard.press('Escape');
    await s.waitFor({ state: 'detached', timeout: 3000 });
    expect(await mesCartes(page).count()).toBe(1);
    expect(await mesCartes(page).first().getByRole('button', { name: 'Supprimer' }).evaluate((e) => e === document.activeElement)).toBe(true);
  });

  it('"Tout réinitialiser…" goes back to Ferrow and keeps the saved presets', async () => {
    const page = await ouvrirPerso();
    await choisirCouleur(page, 'Couleur principale', 'Lagon');
    await ongletInterne(page, 'Navigation');
    await page.getByRole('switch', { name: 'Afficher l’onglet Planning' }).click();
    await enregistrerSous(page, 'Mien');
    await page.getByRole('button', { name: 'Tout réinitialiser…' }).click();
    await feuille(page, 'Tout réinitialiser ?').getByRole('button', { name: 'Réinitialiser' }).click();
    expect(await dans(page, 'return apparence.actif')).toBe('integre:ferrow');
    expect(await dans(page, 'return apparence.modifie')).toBe(false);
    expect(await mesCartes(page).locator('.tete b').allTextContents()).toEqual(['Mien']);
    expect(await accentPage(page)).toBe(FERROW_CLAIR);
    expect((await page.locator('.cote .liens button').allTextContents()).map((t) => t.trim())).toContain('Planning');
  });
});

/** A share code built by hand from any JSON value. */
const codeDe = (valeur: unknown) => 'FV1:' + Buffer.from(JSON.stringify(valeur), 'utf8').toString('base64');

describe('share codes', () => {
  it('shares a preset through the clipboard and imports it back, applied', async () => {
    const page = await ouvrirPerso();
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: banc.origine });
    await carte(page, 'integre:ocean').getByRole('button', { name: 'Partager' }).click();
    const f = feuille(page, 'Partager « Océan »');
    const code = await f.locator('textarea').inputValue();
    expect(code).toBe(await dans(page, `return apparence.exporter('integre:ocean')`));
    await f.locator('textarea').focus();
    expect(await page.evaluate(() => {
      const t = document.querySelector<HTMLTextAreaElement>('textarea.code')!;
      return [t.selectionStart, t.selectionEnd];
    })).toEqual([0, code.length]);
    await f.getByRole('button', { name: 'Copier le code' }).click();
    await toast(page, 'Code copié');
    expect(await page.evaluate(() => navigator.clipboard.readText())).toBe(code);
    expect(await f.isVisible()).toBe(true);
    await f.getByRole('button', { name: 'Annuler' }).click();

    await page.getByRole('button', { name: 'Importer un code' }).click();
    const i = feuille(page, 'Importer un préréglage');
    await i.getByLabel('Code reçu').fill(await page.evaluate(() => navigator.clipboard.readText()));
    await i.getByRole('button', { name: 'Importer' }).click();
    await toast(page, 'Préréglage « Océan » importé et appliqué');
    await i.waitFor({ state: 'detached' });
    const actif = await dans<string>(page, 'return apparence.actif');
    expect(actif).toMatch(/^p[0-9a-z]+$/);
    expect(await carte(page, actif).locator('.pastille').textContent()).toBe('actif');
    expect(await accentPage(page)).toBe(tonsAccent('#0b6bcb', PALETTES.ocean.clair, false).texte);
  });

  it('shows the refusal when the clipboard is refused, and keeps the sheet', async () => {
    const page = await ouvrirPerso();
    await page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', { value: { writeText: () => Promise.reject(new Error('non')) } });
    });
    await carte(page, 'integre:retro').getByRole('button', { name: 'Partager' }).click();
    await feuille(page, 'Partager « Rétro »').getByRole('button', { name: 'Copier le code' }).click();
    await toast(page, 'Copie impossible : sélectionnez le code à la main');
    expect(await feuille(page, 'Partager « Rétro »').isVisible()).toBe(true);
  });

  const valide = codeDe({ fv: 1, nom: 'x', config: configParDefaut() });
  const refuses: [string, string][] = [
    ['not Base64', 'FV1:@@@@ pas du base64'],
    ['not JSON', 'FV1:' + Buffer.from('bonjour', 'utf8').toString('base64')],
    ['a wrong prefix', valide.replace('FV1:', 'fv1:')],
    ['another format version', codeDe({ fv: 2, nom: 'x', config: configParDefaut() })],
    ['no configuration', codeDe({ fv: 1, nom: 'x' })],
  ];

  it('refuses a code that is not a preset, in the sheet, and changes nothing', async () => {
    const page = await ouvrirPerso();
    await choisirCouleur(page, 'Monter', 'Rose');
    await ongletInterne(page, 'Préréglages');
    const avant = await dans(page, 'return JSON.stringify([apparence.config, apparence.presets, apparence.actif])');
    await page.getByRole('button', { name: 'Importer un code' }).click();
    const i = feuille(page, 'Importer un préréglage');
    await i.getByLabel('Code reçu').fill('   \n ');
    expect(await i.getByRole('button', { name: 'Importer' }).isDisabled()).toBe(true);
    for (const [cas, code] of refuses) {
      await i.getByLabel('Code reçu').fill(code);
      await i.getByRole('button', { name: 'Importer' }).click();
      expect(await i.getByRole('alert').textContent(), cas).toBe('Ce code n’est pas un préréglage Tarvane valide.');
      expect(await i.isVisible(), cas).toBe(true);
    }
    // The error stays while the code is edited.
    await i.getByLabel('Code reçu').fill('FV1:');
    expect(await i.getByRole('alert').count()).toBe(1);
    expect(await dans(page, 'return JSON.stringify([apparence.config, apparence.presets, apparence.actif])')).toBe(avant);
    expect(await mesCartes(page).count()).toBe(0);
    expect(erreursPage).toEqual([]);
  });

  it('repairs a hostile code before applying it: the page and its next start stand', async () => {
    const page = await ouvrirPerso();
    const hostile = {
      fv: 1,
      nom: 'Piège',
      config: {
        design: { accent: null, monter: 'red;background:url(//x)', echelle: 20, rayon: -3 },
        accueil: [
          { id: 'tous', type: 'tous', largeur: 12 },
          { id: 'tous', type: 'tous', largeur: 3 },
          { id: 'piece:x', type: 'piece', ref: 'y' },
        ],
        navigation: {
          onglets: [{ id: 'inconnu', visible: true }, { id: 'journal', visible: true }],
          demarrage: 'inconnu',
        },
      },
    };
    // A "__proto__" key as JSON carries it: an own key of the record, at every level.
    const texte = JSON.stringify(hostile)
      .replace('"design":{', '"design":{"__proto__":{"pollue":true},')
      .replace('"navigation":{', '"navigation":{"__proto__":{"pollue":true},');
    const code = 'FV1:' + Buffer.from(texte, 'utf8').toString('base64');
    await page.getByRole('button', { name: 'Importer un code' }).click();
    const i = feuille(page, 'Importer un préréglage');
    await i.getByLabel('Code reçu').fill(code);
    await i.getByRole('button', { name: 'Importer' }).click();
    await toast(page, 'Préréglage « Piège » importé et appliqué');

    const c = (await dans(page, 'return JSON.parse(JSON.stringify(apparence.config))')) as ReturnType<typeof configParDefaut>;
    expect(c.design).toMatchObject({ accent: '#1d7a54', monter: '#a9620a', echelle: 1.3, rayon: 0 });
    // One block per id; the household's rooms and groups come back after it.
    const ids = c.accueil.map((b) => b.id);
    expect(ids[0]).toBe('tous');
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids).not.toContain('piece:x');
    expect(c.navigation.onglets.map((o) => o.id)).toEqual(['journal', 'accueil', 'planning', 'foyer', 'cartes', 'personnaliser', 'reglages']);
    expect(c.navigation.demarrage).toBe('accueil');
    expect(await dans(page, `return [({}).pollue, Object.hasOwn(apparence.config.design, '__proto__')]`)).toEqual([undefined, false]);
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--pl-up'))).toMatch(/^#[0-9a-f]{6}$/);
    expect(await page.evaluate(() => document.documentElement.style.getPropertyValue('--echelle'))).toBe('1.3');

    await page.reload();
    await attendreApplication(page);
    expect(await dans(page, 'return etat.ecran')).toBe('accueil');
    expect(await page.locator('.cote .liens button').first().textContent()).toContain('Journal');
    expect(erreursPage).toEqual([]);
  });
});

describe('design tab', () => {
  it('reads corners and size as the sliders move, and the whole page follows', async () => {
    const page = await ouvrirPerso();
    await ongletInterne(page, 'Design');
    const coins = page.getByLabel(/^Coins/);
    for (const [valeur, texte] of [['0', 'carrés'], ['0.5', 'peu arrondis'], ['1', 'normaux'], ['1.1', 'très arrondis']]) {
      await coins.fill(valeur!);
      expect(await page.locator('label.champ', { has: coins }).locator('.num').textContent()).toBe(texte);
    }
    await coins.fill('0');
    expect(await page.locator('.bloc-r').first().evaluate((e) => getComputedStyle(e).borderTopLeftRadius)).toBe('0px');
    const taille = page.getByLabel(/^Taille de l’interface/);
    await taille.fill('0.95');
    expect(await page.locator('label.champ', { has: taille }).locator('.num').textContent()).toBe('95 %');
    expect(await page.evaluate(() => getComputedStyle(document.body).zoom)).toBe('0.95');
    expect(await dans(page, 'return [apparence.config.design.rayon, apparence.config.design.echelle]')).toEqual([0, 0.95]);
  });

  it('a free colour goes live; a proposed one chosen in the picker selects its swatch', async () => {
    const page = await ouvrirPerso();
    await ongletInterne(page, 'Design');
    const groupe = page.getByRole('radiogroup', { name: 'Couleur principale' });
    const libre = groupe.getByLabel('Couleur principale : couleur libre');
    await libre.fill('#ff00aa');
    expect(await dans(page, 'return apparence.config.design.accent')).toBe('#ff00aa');
    expect(await groupe.locator('label.libre').getAttribute('class')).toContain('actif');
    expect(await groupe.locator('label.libre').evaluate((e) => getComputedStyle(e).backgroundColor)).toBe(rgb('#ff00aa'));
    expect(await groupe.locator('[aria-checked="true"]').count()).toBe(0);
    await libre.fill('#2c628f');
    expect(await groupe.getByRole('radio', { name: 'Ardoise' }).getAttribute('aria-checked')).toBe('true');
    expect(await groupe.locator('label.libre').getAttribute('class')).not.toContain('actif');
    // A value the engine would not take is ignored.
    await libre.evaluate((e: HTMLInputElement) => {
      Object.defineProperty(e, 'value', { value: 'red;x:y', configurable: true });
      e.dispatchEvent(new Event('input', { bubbles: true }));
    });
    expect(await dans(page, 'return apparence.config.design.accent')).toBe('#2c628f');
  });
});

describe('home and navigation tabs', () => {
  it('moves, hides and renames home blocks from here, and the home screen shows it', async () => {
    const page = await ouvrirPerso();
    await ongletInterne(page, 'Accueil');
    const ligne = (id: string) => page.locator(`.liste li[data-bloc="${id}"]`);
    expect(await ligne('scenes').getByRole('button', { name: 'Placer plus haut' }).isDisabled()).toBe(true);
    expect(await ligne('piece:salon').locator('small').textContent()).toBe('Largeur 7/12 · tuiles');
    expect(await ligne('journal').locator('small').textContent()).toBe('Colonne latérale');
    await ligne('scenes').getByRole('button', { name: 'Placer plus bas' }).click();
    await ligne('tous').getByRole('switch', { name: 'Afficher Tous' }).click();
    expect(await ligne('tous').getAttribute('class')).toContain('masque');
    await ligne('prochaines').getByRole('button', { name: 'Options' }).click();
    const f = feuille(page, 'Options du bloc');
    await f.getByLabel('Titre').fill('À venir');
    await f.getByRole('button', { name: 'Terminé' }).click();
    expect(await ligne('prochaines').locator('b').textContent()).toBe('À venir');

    await page.getByRole('button', { name: 'Ouvrir' }).click();
    expect(await dans(page, 'return [etat.ecran, apparence.edition]')).toEqual(['accueil', true]);
    await dans(page, 'apparence.edition = false');
    await page.locator('.disposition .bloc').first().waitFor();
    const blocs = await page.locator('.grille > .bloc').evaluateAll((b) => b.map((x) => (x as HTMLElement).dataset['bloc']));
    expect(blocs.slice(0, 2)).toEqual(['prochaines', 'scenes']);
    expect(blocs).not.toContain('tous');
  });

  it('reorders and hides tabs live, and opens on the chosen screen after a reload', async () => {
    const page = await ouvrirPerso({ largeur: 700 });
    await ongletInterne(page, 'Navigation');
    const barre = page.getByRole('navigation', { name: 'Navigation', exact: true });
    const noms = () => barre.getByRole('button').evaluateAll((b) => b.map((x) => x.getAttribute('aria-label')));
    expect(await noms()).toEqual(['Accueil', 'Planning', 'Journal', 'Foyer', 'Cartes']);
    const ligne = (id: string) => page.locator(`.liste li[data-onglet="${id}"]`);
    await ligne('journal').getByRole('button', { name: 'Avancer' }).click();
    expect(await noms()).toEqual(['Accueil', 'Journal', 'Planning', 'Foyer', 'Cartes']);
    await ligne('foyer').getByRole('switch', { name: 'Afficher l’onglet Foyer' }).click();
    await ligne('personnaliser').getByRole('switch', { name: 'Afficher l’onglet Personnaliser' }).click();
    await ligne('reglages').getByRole('switch', { name: 'Afficher l’onglet Réglages' }).click();
    expect(await noms()).toEqual(['Accueil', 'Journal', 'Planning', 'Cartes', 'Personnaliser', 'Réglages']);
    expect(await ligne('reglages').getByRole('button', { name: 'Reculer' }).isDisabled()).toBe(true);
    expect(await page.locator('.colonnes .aide').textContent()).toBe(
      'Réglages reste toujours accessible par votre initiale en haut à droite.',
    );
    await ligne('foyer').getByRole('switch').click();
    expect(await page.locator('.colonnes .aide').textContent()).toMatch(/^Plus de 6 onglets : ils seront serrés sur téléphone\. /);

    await page.getByRole('button', { name: 'Jamais' }).click();
    expect(await barre.locator('.lib').count()).toBe(0);
    await page.getByLabel('Écran à l’ouverture').selectOption('journal');
    // Not at once: the choice is for the next start.
    expect(await dans(page, 'return etat.ecran')).toBe('personnaliser');
    await page.reload();
    await attendreApplication(page);
    expect(await dans(page, 'return etat.ecran')).toBe('journal');
    expect(await page.locator('main .ecran h1').first().textContent()).toBe('Journal');
    expect(await noms()).toEqual(['Accueil', 'Journal', 'Planning', 'Foyer', 'Cartes', 'Personnaliser', 'Réglages']);
  });
});

describe('what lasts', () => {
  it('survives a reload, and each account keeps its own look across sign-out and sign-in', async () => {
    const { admin, membre } = COMPTES_TEST;
    const { jeton } = await seConnecter(banc.serveur.adresse, 'admin');
    const page = await banc.ouvrir({
      plateforme: 'bureau',
      mouvementReduit: true,
      largeur: 1280,
      stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': banc.serveur.adresse, 'fv.jeton': jeton },
    });
    await page.emulateMedia({ colorScheme: 'light', reducedMotion: 'reduce' });
    await attendreApplication(page);
    await allerPerso(page);
    expect(await page.locator('.panneau > .aide').textContent()).toContain('(Alice)');
    await choisirCouleur(page, 'Couleur principale', 'Cuivre');
    await enregistrerSous(page, 'Chez Alice');

    await page.reload();
    await attendreApplication(page);
    await allerPerso(page);
    expect(await accentPage(page)).toBe(CUIVRE_CLAIR);
    expect(await mesCartes(page).locator('.tete b').allTextContents()).toEqual(['Chez Alice']);
    expect(await puce(page).textContent()).toBe('Chez Alice');

    const entrer = async (c: { email: string; motDePasse: string }) => {
      await dans(page, 'await etat.deconnecter()');
      await page.getByLabel('Adresse du serveur').fill(banc.serveur.adresse);
      await page.getByLabel('Adresse e-mail').fill(c.email);
      await page.getByLabel('Mot de passe').fill(c.motDePasse);
      await page.getByRole('button', { name: 'Se connecter' }).click();
      await attendreApplication(page);
      await allerPerso(page);
    };
    await entrer(membre);
    expect(await page.locator('.panneau > .aide').textContent()).toContain('(Bruno)');
    expect(await accentPage(page)).toBe(FERROW_CLAIR);
    expect(await mesCartes(page).count()).toBe(0);
    await choisirCouleur(page, 'Couleur principale', 'Minuit');

    await entrer(admin);
    expect(await accentPage(page)).toBe(CUIVRE_CLAIR);
    await ongletInterne(page, 'Préréglages');
    expect(await mesCartes(page).locator('.tete b').allTextContents()).toEqual(['Chez Alice']);
    const stockage = await lireStockagePage(page);
    const accent = (id: string) => (stockage['fv.perso.' + id] as { config: { design: { accent: string } } }).config.design.accent;
    expect([accent(admin.id), accent(membre.id)]).toEqual(['#a4502a', '#6d5dfc']);
    expect(erreursPage).toEqual([]);
  });
});
