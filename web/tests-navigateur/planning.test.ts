import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { magasins } from './accueil/outils';
import { feuille, ouvrirPlanning, textes, type OptionsPlanning } from './planning/outils';
import { ajouterJours, leverCoucher, minutesVersHeure } from '../src/kit/calendrier';

const session = sessionDesEssais();

// Friday 23 October 2026, 10:00 in Paris: summer time ends on Sunday 25.
const VENDREDI = new Date(2026, 9, 23, 10, 0);

async function avec(test: (page: Page) => Promise<void>, o: OptionsPlanning = {}): Promise<void> {
  const page = await ouvrirPlanning(session, { maintenant: VENDREDI, ...o });
  const erreurs: string[] = [];
  page.on('pageerror', (e) => erreurs.push(e.message));
  try {
    await test(page);
    expect(erreurs).toEqual([]);
  } finally {
    await page.close();
  }
}

const toasts = (page: Page) => textes(page, '.toast');

describe('schedules tab in the demonstration household', () => {
  it('a new fixed-time rule shows in the rule list and under today’s upcoming actions at its minute', () =>
    avec(async (page) => {
      await page.locator('button', { hasText: 'Nouvelle règle' }).click();
      const f = feuille(page, 'Nouvelle règle');
      await f.locator('input[placeholder="Ex. : Salon le soir"]').fill('Salon avant midi');
      await f.locator('.seg button', { hasText: 'Heure fixe' }).click();
      const heure = f.locator('input[type="time"].heure');
      // An emptied time is refused rather than sent.
      await heure.fill('');
      expect(await f.locator('button', { hasText: 'Enregistrer' }).isDisabled()).toBe(true);
      await heure.fill('10:42');
      expect(await textes(page, '.apercu p')).toEqual([
        'Aujourd’hui : Salon descend vers 10:42 (heure fixe)',
        'Demain : Salon descend vers 10:42 (heure fixe)',
        'Dimanche 25 octobre : Salon descend vers 10:42 (heure fixe)',
      ]);
      // A double click saves one rule.
      await f.locator('button', { hasText: 'Enregistrer' }).dblclick();
      await f.waitFor({ state: 'detached' });
      expect(await toasts(page)).toContain('Règle créée et envoyée à la carte');
      const ajoutees = await magasins<{ nom: string; heure: string; declencheur: string }[]>(
        page,
        "etat.regles.filter((r) => r.nom === 'Salon avant midi')",
      );
      expect(ajoutees).toHaveLength(1);
      expect(ajoutees[0]).toMatchObject({ heure: '10:42', declencheur: 'heure' });

      const ligne = page.locator('.regle', { hasText: 'Salon avant midi' });
      expect((await ligne.locator('.ligne1').textContent())?.replace(/\s+/g, ' ').trim()).toBe('à 10:42 · Tous les jours');
      expect(await ligne.locator('small').textContent()).toBe('Salon descend');
      const aujourdhui = page.locator('.jour-g').first();
      expect(await aujourdhui.locator('.pixel').textContent()).toBe('Aujourd’hui');
      const occ = aujourdhui.locator('.occ', { hasText: '10:42' });
      expect((await occ.textContent())?.replace(/\s+/g, ' ').trim()).toBe('10:42 Salon descend heure fixe');
    }));

  it('a sunset rule with an offset and bounds previews the runs across the change of time', () =>
    avec(async (page) => {
      await page.locator('button', { hasText: 'Nouvelle règle' }).click();
      const f = feuille(page, 'Nouvelle règle');
      await f.locator('.jours button[aria-label="samedi"]').click();
      await f.locator('input[type="range"]').first().fill('-30');
      expect((await f.locator('.champ > span', { hasText: 'Décalage' }).textContent())?.replace(/\s+/g, ' ')).toMatch(
        /^Décalage : − 30 min \(aujourd’hui, coucher à \d\d:\d\d\)$/,
      );
      await f.locator('[role="switch"][aria-label="Pas avant"]').click();
      const borne = f.locator('input[type="time"][aria-label="Pas avant"]');
      expect(await borne.inputValue()).toBe('07:00');
      await borne.fill('17:50');
      await f.locator('input[type="range"]').nth(1).fill('10');

      // Today, then Sunday 25 (Saturday is off) and Monday 26, in winter time.
      const jours = [0, 2, 3].map((n) => ajouterJours(VENDREDI, n));
      const attendu = jours.map((d) => {
        const t = Math.round(leverCoucher(d, 45.764, 4.8357, 'officiel').coucher - 30);
        return t < 17 * 60 + 50 ? ['17:50', 'coucher − 30 min, pas avant 17:50'] : [minutesVersHeure(t), 'coucher − 30 min'];
      });
      // The bound must apply after the change and not before it, or the case proves little.
      expect(attendu.map((a) => a[0] === '17:50')).toEqual([false, true, true]);
      const noms = ['Aujourd’hui', 'Dimanche 25 octobre', 'Lundi 26 octobre'];
      expect(await textes(page, '.apercu p')).toEqual(
        attendu.map(([h, detail], i) => `${noms[i]} : Salon descend vers ${h} ± 10 min (${detail})`),
      );
    }));

  it('switching a rule off dims its row without opening the editor', () =>
    avec(async (page) => {
      const ligne = page.locator('.regle', { hasText: 'Réveil en semaine' });
      expect(await ligne.getAttribute('class')).not.toContain('inactive');
      await ligne.locator('[role="switch"][aria-label="Activer la règle"]').click();
      await page.waitForFunction(() => document.querySelector('.regle.inactive')?.textContent?.includes('Réveil en semaine'));
      expect(await ligne.locator('[role="switch"]').getAttribute('aria-checked')).toBe('false');
      expect(await page.locator('[role="dialog"]').count()).toBe(0);
      expect(await magasins(page, "etat.regles.find((r) => r.id === 'r1').active")).toBe(false);
      // The row's own button still opens it.
      await ligne.locator('.corps').click();
      await feuille(page, 'Modifier la règle').waitFor();
    }));

  it('disables automations until a day, then re-enables them', () =>
    avec(async (page) => {
      await page.locator('button.lien', { hasText: 'Désactiver jusqu’à une date…' }).click();
      const f = feuille(page, 'Désactiver les automatismes');
      const date = f.locator('input[type="date"]');
      expect(await date.inputValue()).toBe('2026-10-26');
      expect(await date.getAttribute('min')).toBe('2026-10-23');
      const bouton = f.locator('button', { hasText: /^Désactiver$/ });
      await date.fill('');
      expect(await bouton.isDisabled()).toBe(true);
      await date.fill('2026-10-30');
      await bouton.click();
      await f.waitFor({ state: 'detached' });
      await page.waitForSelector('.toast');
      expect(await toasts(page)).toContain('Automatismes désactivés jusqu’au 30 oct.');
      expect(await magasins(page, 'etat.reglages.desactiveJusqua')).toBe(new Date(2026, 9, 31).getTime());
      expect((await page.locator('.desactiver span').textContent())?.trim()).toBe(
        'Automatismes désactivés jusqu’au vendredi 30 octobre',
      );
      expect(await page.locator('.bloc-tete h2').textContent()).toBe('Automatismes désactivés');
      expect(await textes(page, '.priorites li.actif')).toEqual([
        '1 Suspension« Suspendre aujourd’hui » ou désactivation temporaire en vigueur',
      ]);
      expect(await textes(page, '.prochaines .vide')).toEqual(['Rien de prévu dans les 3 prochains jours.']);

      await page.locator('.desactiver button', { hasText: 'Réactiver' }).click();
      await page.locator('button.lien', { hasText: 'Désactiver jusqu’à une date…' }).waitFor();
      expect(await magasins(page, 'etat.reglages.desactiveJusqua')).toBeNull();
      expect(await page.locator('.bloc-tete h2').textContent()).toBe('Planning hebdomadaire');
    }));

  it('suspends today from the switch, and the tab comes back to the schedules', () =>
    avec(async (page) => {
      await page.locator('[role="switch"][aria-label="Suspendre aujourd’hui"]').click();
      await page.waitForFunction(() => document.querySelector('.bloc-tete h2')?.textContent === 'Suspendu aujourd’hui');
      expect(await toasts(page)).toContain('Automatismes suspendus pour aujourd’hui');
      expect(await page.locator('.priorites li').first().getAttribute('class')).toContain('actif');
      await page.locator('.onglets-int button', { hasText: 'Calendrier' }).click();
      expect(await page.locator('.onglets-int button[aria-pressed="true"]').textContent()).toBe('Calendrier');
      await magasins(page, "etat.aller('accueil')");
      await magasins(page, "etat.aller('planning')");
      expect(await page.locator('.onglets-int button[aria-pressed="true"]').textContent()).toBe('Horaires');
    }));
});

// Tuesday 15 December 2026, 10:00 in Paris.
const DECEMBRE = new Date(2026, 11, 15, 10, 0);

describe('calendar tab in the demonstration household', () => {
  const jour = (page: Page, n: string, hors = false) =>
    page.locator(`.cal .jours .jour${hors ? '.hors' : ':not(.hors)'}`, { has: page.locator(`.n:text-is("${n}")`) });

  it('goes from December to January with the holidays of both years', () =>
    avec(
      async (page) => {
        await page.locator('.onglets-int button', { hasText: 'Calendrier' }).click();
        expect(await page.locator('.cal h3').textContent()).toBe('Décembre 2026');
        expect(await page.locator('.cal .jours .jour').count()).toBe(42);
        expect(await jour(page, '15').getAttribute('class')).toContain('auj');
        const noel = jour(page, '25');
        // A holiday inside the Christmas holidays: the holidays' colour, the dot, the holiday's name.
        expect(await noel.getAttribute('class')).toContain('vac');
        expect(await noel.getAttribute('title')).toBe('Noël');
        expect(await noel.locator('.ferie').getAttribute('aria-label')).toBe('Noël');
        expect(await jour(page, '1', true).locator('.ferie').getAttribute('aria-label')).toBe("Jour de l'an");

        await page.locator('.cal button[aria-label="Mois suivant"]').click();
        expect(await page.locator('.cal h3').textContent()).toBe('Janvier 2027');
        expect(await jour(page, '1').locator('.ferie').getAttribute('aria-label')).toBe("Jour de l'an");
        expect(await jour(page, '4').getAttribute('class')).toContain('vac');
        expect(await jour(page, '5').getAttribute('class')).not.toContain('vac');
        // The last days of December lead the grid, still in the holidays.
        expect(await jour(page, '31', true).getAttribute('class')).toContain('vac');
        await page.locator('.cal button[aria-label="Mois précédent"]').click();
        expect(await page.locator('.cal h3').textContent()).toBe('Décembre 2026');
      },
      { maintenant: DECEMBRE },
    ));

  it('a greyed day of the next month opens its detail, and starts a new period', () =>
    avec(
      async (page) => {
        await page.locator('.onglets-int button', { hasText: 'Calendrier' }).click();
        await jour(page, '1', true).click();
        const detail = feuille(page, 'Vendredi 1 janvier');
        await detail.waitFor();
        expect(await page.locator('.cal h3').textContent()).toBe('Décembre 2026');
        expect(await detail.locator('.ferie-p').textContent()).toBe("Jour de l'an");
        expect(await detail.locator('.tete p').textContent()).toBe('Régime : Vacances de Noël');
        // The holidays' wider spread shows on each run of the day.
        const occ = await textes(page, '[role="dialog"] .occ');
        expect(occ.length).toBeGreaterThan(1);
        expect(occ.every((t) => t.endsWith('· ± 30 min'))).toBe(true);

        await detail.locator('button', { hasText: 'Créer une période à partir de ce jour' }).click();
        const editeur = feuille(page, 'Nouvelle période');
        await editeur.waitFor();
        expect(await page.locator('[role="dialog"]').count()).toBe(1);
        const dates = editeur.locator('input[type="date"]');
        expect([await dates.nth(0).inputValue(), await dates.nth(1).inputValue()]).toEqual(['2027-01-01', '2027-01-07']);
        expect(await editeur.locator('.nombre').textContent()).toBe('7 jours');
        await editeur.locator('input[type="text"]').fill('Ski');
        await editeur.locator('.seg button', { hasText: 'Désactivé' }).click();
        await editeur.locator('button', { hasText: 'Enregistrer' }).dblclick();
        await editeur.waitFor({ state: 'detached' });
        expect(await toasts(page)).toContain('Période créée et envoyée à la carte');
        expect(await magasins(page, "etat.periodes.filter((p) => p.nom === 'Ski').length")).toBe(1);
        const ligne = page.locator('.liste .ligne', { hasText: 'Ski' });
        expect((await ligne.locator('small').textContent())?.trim()).toBe('Du 1 janv. au 7 janv. · automatismes désactivés');
      },
      { maintenant: DECEMBRE },
    ));

  it('a period stored with no spread turned to holidays shows and saves the slider’s value', () =>
    avec(
      async (page) => {
        await page.locator('.onglets-int button', { hasText: 'Calendrier' }).click();
        await page.locator('.liste .ligne', { hasText: 'Travaux façade' }).click();
        const editeur = feuille(page, 'Modifier la période');
        await editeur.locator('.seg button', { hasText: 'Vacances' }).click();
        expect(await editeur.locator('.champ > span', { hasText: 'Simulation' }).textContent()).toBe('Simulation de présence : ± 10 min');
        expect(await editeur.locator('input[type="range"]').inputValue()).toBe('10');
        await editeur.locator('input[type="date"]').nth(1).fill('');
        expect(await editeur.locator('.nombre').textContent()).toBe('La fin doit suivre le début.');
        expect(await editeur.locator('button', { hasText: 'Enregistrer' }).isDisabled()).toBe(true);
        await editeur.locator('input[type="date"]').nth(1).fill('2026-12-31');
        await editeur.locator('button', { hasText: 'Enregistrer' }).click();
        await editeur.waitFor({ state: 'detached' });
        expect(await magasins(page, "etat.periodes.find((p) => p.nom === 'Travaux façade')")).toMatchObject({
          comportement: 'vacances',
          aleatoireMin: 10,
          fin: '2026-12-31',
        });
        expect(await toasts(page)).toContain('Calendrier mis à jour');
      },
      { maintenant: DECEMBRE },
    ));
});

describe('automations tab in the demonstration household', () => {
  it('a lie-in for tomorrow with its toast; the select alone sets it without one', () =>
    avec(async (page) => {
      await page.locator('.onglets-int button', { hasText: 'Automatismes' }).click();
      const carte = page.locator('.auto');
      const inter = page.locator('[role="switch"][aria-label="Grasse matinée demain"]');
      expect(await page.locator('.regle-gm select').inputValue()).toBe('10:00');
      expect(await inter.getAttribute('aria-checked')).toBe('false');
      await inter.click();
      expect(await magasins(page, 'etat.grasseMatinee')).toEqual({ jour: '2026-10-24', heure: '10:00' });
      expect(await toasts(page)).toContain('Demain, rien ne monte avant 10:00');
      expect(await carte.getAttribute('class')).toContain('on');
      expect(await inter.getAttribute('aria-checked')).toBe('true');

      await inter.click();
      expect(await magasins(page, 'etat.grasseMatinee')).toBeNull();
      expect(await carte.getAttribute('class')).not.toContain(' on');
      const avant = (await toasts(page)).length;
      await page.locator('.regle-gm select').selectOption('11:00');
      expect(await magasins(page, 'etat.grasseMatinee')).toEqual({ jour: '2026-10-24', heure: '11:00' });
      expect(await inter.getAttribute('aria-checked')).toBe('true');
      expect((await toasts(page)).length).toBe(avant);
    }));

  it('lists the scenes to launch but offers no editing, and keeps the evening reminder in the page', () =>
    avec(async (page) => {
      await page.locator('.onglets-int button', { hasText: 'Automatismes' }).click();
      expect(await page.locator('button', { hasText: 'Nouvelle scène' }).count()).toBe(0);
      expect(await page.locator('[aria-label="Modifier la scène"]').count()).toBe(0);
      const bonjour = page.locator('.scene', { hasText: 'Bonjour' });
      expect(await textes(page, '.scene:has-text("Bonjour") .pas li')).toEqual(['Tous montent']);
      await bonjour.locator('button', { hasText: 'Lancer' }).click();
      await page.waitForSelector('.toast');
      const rappel = page.locator('[role="switch"][aria-label="Rappel du soir"]');
      const avant = await magasins<boolean>(page, 'etat.prefsNotif.rappelSoir');
      await rappel.click();
      expect(await magasins(page, 'etat.prefsNotif.rappelSoir')).toBe(!avant);
    }));
});

describe('keyboard', () => {
  it('a rule row opens its editor from the keyboard, Escape closes it and gives the focus back', () =>
    avec(async (page) => {
      const corps = page.locator('.regle .corps').first();
      await corps.focus();
      await page.keyboard.press('Enter');
      const f = feuille(page, 'Modifier la règle');
      await f.waitFor();
      expect(await page.evaluate(() => !!document.activeElement?.closest('[role="dialog"]'))).toBe(true);
      await page.keyboard.press('Escape');
      await f.waitFor({ state: 'detached' });
      expect(await corps.evaluate((e) => e === document.activeElement)).toBe(true);
    }));
});
