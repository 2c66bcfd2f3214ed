import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { magasins, ouvrirAccueil } from './accueil/outils';
import { enregistrerTextes, ouvrirCartes, textesReleves, type Releve } from './cartes/outils';

const session = sessionDesEssais();

async function avec(test: (page: Page) => Promise<void>): Promise<void> {
  const page = await ouvrirAccueil(session);
  try {
    await ouvrirCartes(page);
    await test(page);
  } finally {
    await page.close();
  }
}

const feuille = (page: Page, titre: string) => page.locator(`[role="dialog"][aria-label="${titre}"]`);
const fait = (r: Releve[], texte: string) => r.find((x) => x.texte.includes(texte))?.t ?? Number.NaN;
const entreesFirmware = (page: Page) =>
  magasins<number>(page, "etat.journal.filter((e) => e.texte === 'Firmware mis à jour en 0.2.0').length");

describe('board sheet in the demonstration household', () => {
  it('chooses between two boards; the offline one is red and cannot restart nor forget its Wi-Fi', () =>
    avec(async (page) => {
      expect(await page.locator('.choix-cartes').count()).toBe(0);
      await magasins(page, '(etat.cartes[0].demarreeLe = Date.now() - 2 * 3600000)');
      expect(await page.locator('.fiche-tete p').textContent()).toBe('FE-A1B2C3 · Arduino Nano ESP32');
      expect(await page.locator('.infos dd').allTextContents()).toEqual([
        '-58 dBm · excellent',
        '192.168.1.42',
        '0.1.0',
        'il y a 2 heures',
        '500 ms',
        '400 ms',
      ]);
      await magasins(
        page,
        `etat.cartes.push({ ...etat.cartes[0], id: 'FE-000002', nom: 'Carte de l’étage', enLigne: false,
          vuLe: Date.now() - 3 * 3600000, rssi: -80, ip: '', firmware: '' }),
         etat.volets.push({ id: 'e1', carteId: 'FE-000002', canal: 2, nom: 'Chambre', pieceId: 'disparue', derniere: null })`,
      );
      const choix = page.locator('.choix-cartes button');
      expect(await choix.allTextContents()).toEqual(['Carte du salon', 'Carte de l’étage']);
      expect(await choix.nth(0).getAttribute('aria-pressed')).toBe('true');
      expect(await choix.nth(1).locator('.dot').getAttribute('class')).toContain('off');
      await choix.nth(1).click();
      expect(await choix.nth(1).getAttribute('aria-pressed')).toBe('true');
      expect(await page.locator('.fiche h2').textContent()).toBe('Carte de l’étage');
      expect(await page.locator('.fiche .pastille').getAttribute('class')).toContain('err');
      expect(await page.locator('.fiche .pastille').textContent()).toBe('Hors ligne');
      expect(await page.locator('.fiche .puce').getAttribute('class')).toContain('off');
      expect(await page.locator('.infos dt').nth(3).textContent()).toBe('Vue');
      expect(await page.locator('.infos dd').allTextContents()).toEqual([
        '-80 dBm · très faible',
        '—',
        '—',
        'il y a 3 heures',
        '500 ms',
        '400 ms',
      ]);
      const bouton = (texte: string) => page.locator('.boutons .bouton', { hasText: texte });
      expect(await bouton('Redémarrer').isDisabled()).toBe(true);
      expect(await bouton('Oublier le WiFi').isDisabled()).toBe(true);
      expect(await bouton('Réglages').isDisabled()).toBe(false);
      // Its one shutter, on channel 2, in a room that is gone; the front panel counts this board alone.
      expect(await page.locator('.colonnes .liste').first().locator('.ligne').allTextContents()).toEqual([
        'TV3 Chambre Sans pièce · sortie D5/D4',
      ]);
      expect(await page.locator('.colonnes .liste').nth(1).locator('.txt small').last().textContent()).toBe(
        'TTP15 / TTP16 · 1 volets',
      );
      // The board shown leaves the household: the first one shows again.
      await magasins(page, "etat.cartes.splice(1, 1)");
      expect(await page.locator('.fiche h2').textContent()).toBe('Carte du salon');
      expect(await page.locator('.choix-cartes').count()).toBe(0);
    }));

  it('with no board shows the empty card, from which only adoption opens', () =>
    avec(async (page) => {
      await magasins(page, 'etat.cartes = []');
      await page.locator('.vide h2').waitFor();
      expect(await page.locator('.vide h2').textContent()).toBe('Aucune carte pour l’instant');
      expect(await page.locator('.vide p').textContent()).toBe(
        'Branchez votre carte, connectez-la à votre WiFi avec le réseau FerrowConfig, puis adoptez-la ici.',
      );
      await page.locator('.vide .bouton', { hasText: 'Adopter une carte' }).click();
      await feuille(page, 'Adopter une carte').waitFor();
    }));
});

describe('board settings in the demonstration household', () => {
  it('renames a shutter: the toast, then v8 waiting, then v8 applied', () =>
    avec(async (page) => {
      await page.locator('.boutons .bouton', { hasText: 'Réglages' }).click();
      const f = feuille(page, 'Réglages de la carte');
      await f.waitFor();
      expect(await f.locator('.champ > span').nth(0).textContent()).toBe('Durée d’impulsion : 500 ms');
      await f.locator('input[type="range"]').nth(1).fill('0');
      expect(await f.locator('.champ > span').nth(1).textContent()).toBe('Délai entre volets : simultané');
      const noms = f.locator('.noms .nom');
      expect(await noms.locator('.pixel').allTextContents()).toEqual(['TV1', 'TV2', 'TV3', 'TV4', 'TV5']);
      await noms.nth(2).locator('input').fill('Baie vitrée');
      await enregistrerTextes(page, '.fiche .config');
      await f.locator('.bouton.primaire', { hasText: 'Envoyer à la carte' }).click();
      await f.waitFor({ state: 'detached' });
      expect(await page.locator('.toast.ok').textContent()).toContain('Réglages envoyés à la carte');
      await page.waitForSelector('.fiche .config:not(.attente)', { timeout: 3000 });
      const r = await textesReleves(page);
      const attente = fait(r, 'Configuration v8 en attente d’application par la carte…');
      const appliquee = fait(r, 'Configuration v8 appliquée par la carte');
      expect(appliquee - attente).toBeGreaterThan(700);
      expect(appliquee - attente).toBeLessThan(1400);
      expect(await page.locator('.colonnes .liste .ligne b').nth(2).textContent()).toBe('Baie vitrée');
      expect(await page.locator('.infos dd').nth(5).textContent()).toBe('0 ms');
      expect(await magasins(page, 'etat.journal[0].texte')).toBe(
        'Délai entre volets 0 ms, « Salon 3 » renommé « Baie vitrée »',
      );
    }));

  it('shows a timing held off the sliders’ grid as it is, and keeps it when only a name changes', () =>
    avec(async (page) => {
      await magasins(page, '(etat.cartes[0].impulsionMs = 520)');
      expect(await page.locator('.infos dd').nth(4).textContent()).toBe('520 ms');
      await page.locator('.boutons .bouton', { hasText: 'Réglages' }).click();
      const f = feuille(page, 'Réglages de la carte');
      expect(await f.locator('.champ > span').nth(0).textContent()).toBe('Durée d’impulsion : 520 ms');
      await f.locator('.noms input').first().fill('Grande baie');
      await f.locator('.bouton.primaire').click();
      await f.waitFor({ state: 'detached' });
      expect(await magasins(page, 'etat.cartes[0].impulsionMs')).toBe(520);
      expect(await magasins(page, 'etat.journal[0].texte')).toBe('« Salon 1 » renommé « Grande baie »');
    }));

  it('Annuler and Escape close without saving', () =>
    avec(async (page) => {
      for (const fermer of ['Annuler', 'Escape']) {
        await page.locator('.boutons .bouton', { hasText: 'Réglages' }).click();
        const f = feuille(page, 'Réglages de la carte');
        await f.locator('.noms input').first().fill('Perdu');
        if (fermer === 'Escape') await page.keyboard.press('Escape');
        else await f.locator('.bouton', { hasText: 'Annuler' }).click();
        await f.waitFor({ state: 'detached' });
        expect(await page.locator('.colonnes .liste .ligne b').first().textContent()).toBe('Salon 1');
        // The focus went back to the button that opened the sheet.
        expect(await page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('Réglages');
      }
      expect(await magasins(page, 'etat.cartes[0].versionConfig')).toBe(7);
    }));
});

describe('firmware play in the demonstration household', () => {
  it('plays the install with its timings up to Terminé and writes one journal entry', () =>
    avec(async (page) => {
      const bouton = page.locator('.fiche .maj');
      expect(await bouton.locator('.txt').textContent()).toBe(
        'Mise à jour disponible : 0.2.0Programmation horaire et liaison serveur',
      );
      await bouton.click();
      const f = feuille(page, 'Firmware 0.2.0');
      await f.waitFor();
      expect(await f.locator('.notes li').count()).toBe(3);
      await enregistrerTextes(page, '[role="dialog"][aria-label="Firmware 0.2.0"] .etapes');
      await f.locator('.bouton.primaire', { hasText: 'Installer' }).click();
      expect(await f.locator('.etapes li').first().getAttribute('class')).toContain('encours');
      expect(await f.locator('.bouton.primaire', { hasText: 'Terminé' }).isDisabled()).toBe(true);
      await page.waitForFunction(
        () => document.querySelectorAll('[role="dialog"] .etapes li.fait').length === 4,
        null,
        { timeout: 9000 },
      );
      const r = await textesReleves(page);
      // Ticks of 120 ms that add 4 to 10 %: 10 to 25 ticks of downloading.
      const signature = r.find((x) => !x.texte.includes('%'))!.t;
      expect(signature).toBeGreaterThan(1100);
      expect(signature).toBeLessThan(3400);
      const pcts = r.map((x) => /(\d+) %/.exec(x.texte)?.[1]).filter(Boolean).map(Number);
      expect(pcts[0]).toBe(0);
      expect(pcts.slice(1).every((p, i) => p > pcts[i]!)).toBe(true);
      expect(pcts[pcts.length - 1]).toBeGreaterThan(85);
      expect(await f.locator('.bouton.primaire', { hasText: 'Terminé' }).isDisabled()).toBe(false);
      expect(await magasins(page, '[etat.cartes[0].firmware, etat.cartes[0].enLigne]')).toEqual(['0.2.0', true]);
      expect(await entreesFirmware(page)).toBe(1);
      expect(
        await magasins(page, "(({ source, type, etat: e, detail }) => ({ source, type, e, detail }))(etat.journal[0])"),
      ).toEqual({ source: 'admin', type: 'carte', e: 'ok', detail: 'signature vérifiée' });
      await f.locator('.bouton.primaire', { hasText: 'Terminé' }).click();
      await f.waitFor({ state: 'detached' });
      expect(await page.locator('.fiche .maj').count()).toBe(0);
      expect(await page.locator('.infos dd').nth(2).textContent()).toBe('0.2.0');
    }));

  it('goes offline while restarting, keeps playing after the screen is left, and reopening starts no second play', () =>
    avec(async (page) => {
      await page.locator('.fiche .maj').click();
      const f = feuille(page, 'Firmware 0.2.0');
      await f.locator('.bouton.primaire', { hasText: 'Installer' }).click();
      await page.keyboard.press('Escape');
      await f.waitFor({ state: 'detached' });
      await magasins(page, "etat.aller('accueil')");
      await page.waitForFunction(() => (window as any).__cadre.etat.cartes[0].enLigne === false, null, { timeout: 5000 });
      await ouvrirCartes(page);
      expect(await page.locator('.fiche .pastille').textContent()).toBe('Hors ligne');
      await page.locator('.fiche .maj').click();
      // The sheet shows the play under way, not the offer.
      expect(await f.locator('.etapes li.fait').count()).toBe(2);
      expect(await f.locator('.etapes li').nth(2).getAttribute('class')).toContain('encours');
      expect(await f.locator('.bouton', { hasText: 'Installer' }).count()).toBe(0);
      await page.waitForFunction(() => (window as any).__cadre.etat.cartes[0].firmware === '0.2.0', null, { timeout: 5000 });
      await page.waitForTimeout(400);
      expect(await entreesFirmware(page)).toBe(1);
    }));

  it('is cancelled when the demonstration is emptied', () =>
    avec(async (page) => {
      await page.locator('.fiche .maj').click();
      await feuille(page, 'Firmware 0.2.0').locator('.bouton.primaire', { hasText: 'Installer' }).click();
      await page.keyboard.press('Escape');
      await magasins(page, 'etat.viderDemo()');
      await magasins(page, 'etat.chargerDemo()');
      await page.waitForTimeout(5500);
      expect(await magasins(page, '[etat.cartes[0].firmware, etat.cartes[0].enLigne]')).toEqual(['0.1.0', true]);
      expect(await entreesFirmware(page)).toBe(0);
      await page.locator('.fiche .maj').click();
      expect(await feuille(page, 'Firmware 0.2.0').locator('.notes').count()).toBe(1);
    }));

  it('cannot install while the board is offline', () =>
    avec(async (page) => {
      await magasins(page, 'etat.basculerCarte()');
      await page.locator('.fiche .maj').click();
      expect(await feuille(page, 'Firmware 0.2.0').locator('.bouton.primaire', { hasText: 'Installer' }).isDisabled()).toBe(
        true,
      );
    }));
});

describe('restart and Wi-Fi in the demonstration household', () => {
  it('restart: the board goes offline with a toast and comes back 3.5 s later with another', () =>
    avec(async (page) => {
      await enregistrerTextes(page, '.toasts');
      await page.locator('.boutons .bouton', { hasText: 'Redémarrer' }).click();
      const f = feuille(page, 'Redémarrer la carte ?');
      expect(await f.locator('.grande').textContent()).toBe(
        'La carte sera injoignable une trentaine de secondes. Les volets ne bougeront pas.',
      );
      await f.locator('.bouton.primaire', { hasText: 'Redémarrer' }).click();
      await f.waitFor({ state: 'detached' });
      expect(await page.locator('.fiche .pastille').textContent()).toBe('Hors ligne');
      expect(await magasins(page, 'etat.journal[0].texte')).toBe('Carte redémarrée à distance');
      await page.waitForSelector('.toast.ok', { timeout: 5000 });
      const r = await textesReleves(page);
      const ecart = fait(r, 'La carte est de retour en ligne') - fait(r, 'Redémarrage demandé…');
      expect(ecart).toBeGreaterThan(3400);
      expect(ecart).toBeLessThan(3800);
      expect(await page.locator('.fiche .pastille').textContent()).toBe('En ligne');
      expect(await page.locator('.infos dd').nth(3).textContent()).toBe('à l’instant');
    }));

  it('forgetting the Wi-Fi only shows its toast; Annuler asks nothing', () =>
    avec(async (page) => {
      await page.locator('.boutons .bouton', { hasText: 'Oublier le WiFi' }).click();
      const f = feuille(page, 'Oublier le WiFi ?');
      await f.locator('.bouton', { hasText: 'Annuler' }).click();
      await f.waitFor({ state: 'detached' });
      await page.locator('.boutons .bouton', { hasText: 'Oublier le WiFi' }).click();
      await f.locator('.bouton.danger', { hasText: 'Oublier le WiFi' }).click();
      expect(await page.locator('.toast.info').textContent()).toContain('Démo : la carte garde son WiFi.');
      expect(await page.locator('.fiche .pastille').textContent()).toBe('En ligne');
    }));
});

describe('adoption in the demonstration household', () => {
  it('plays its steps, says the board is not added, and reopening starts at the form with what was typed', () =>
    avec(async (page) => {
      await page.locator('.entete .bouton.petit', { hasText: 'Adopter' }).click();
      const f = feuille(page, 'Adopter une carte');
      await f.locator('.attente .ligne').waitFor();
      expect(await f.locator('.attente .txt b').textContent()).toBe('FE-9F8E7D');
      expect(await f.locator('.attente small').textContent()).toBe(
        'Arduino Nano ESP32 · firmware 0.1.0 · 192.168.1.57 · vue à l’instant',
      );
      // With no code at all, the demonstration lets the member adopt.
      expect(await f.locator('.attente .bouton').isDisabled()).toBe(false);
      await f.locator('input[type="text"]').first().fill('Carte du garage');
      await f.locator('.saisie.num').fill('abcd efgh');
      await enregistrerTextes(page, '[role="dialog"][aria-label="Adopter une carte"] .etapes');
      await f.locator('.attente .bouton').click();
      expect(await f.locator('.bouton.primaire', { hasText: 'Fermer' }).isDisabled()).toBe(true);
      await f.locator('.encart').waitFor({ timeout: 4000 });
      expect(await f.locator('.encart').textContent()).toContain('Version de démonstration : la carte n’est pas réellement ajoutée.');
      expect(await f.locator('.etapes li.fait').count()).toBe(3);
      const r = await textesReleves(page);
      const marques = r.map((x) => x.texte.replace(/^.*adoptée\s*/, ''));
      expect(marques).toEqual(['encours - -', 'fait encours -', 'fait fait fait']);
      expect(r[1]!.t - r[0]!.t).toBeGreaterThan(1000);
      expect(r[1]!.t - r[0]!.t).toBeLessThan(1300);
      expect(r[2]!.t - r[0]!.t).toBeGreaterThan(2200);
      expect(r[2]!.t - r[0]!.t).toBeLessThan(2600);
      await f.locator('.bouton.primaire', { hasText: 'Terminé' }).click();
      await f.waitFor({ state: 'detached' });
      expect(await magasins(page, 'etat.cartes.length')).toBe(1);
      await page.locator('.entete .bouton.petit').click();
      await f.locator('.attente .ligne').waitFor();
      expect(await f.locator('input[type="text"]').first().inputValue()).toBe('Carte du garage');
      // The code served once: cleared after the adoption.
      expect(await f.locator('.saisie.num').inputValue()).toBe('');
    }));

  it('closing the sheet during the steps leaves them: a reopened sheet stays on the form', () =>
    avec(async (page) => {
      await page.locator('.entete .bouton.petit').click();
      const f = feuille(page, 'Adopter une carte');
      await f.locator('.saisie.num').fill('ABCD-EFGH');
      await f.locator('.attente .bouton').click();
      await f.locator('.etapes').waitFor();
      await page.keyboard.press('Escape');
      await f.waitFor({ state: 'detached' });
      await page.locator('.entete .bouton.petit').click();
      await f.locator('.attente .ligne').waitFor();
      await page.waitForTimeout(2600);
      expect(await f.locator('.etapes').count()).toBe(0);
      expect(await f.locator('.attente .ligne').count()).toBe(1);
      expect(await f.locator('.saisie.num').inputValue()).toBe('ABCD-EFGH');
    }));
});
