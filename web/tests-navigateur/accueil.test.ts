import { describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { sessionDesEssais } from './essais';
import { attendreAccueil, centre, enregistrerSuivi, glisser, magasins, ouvrirAccueil, releve } from './accueil/outils';

const session = sessionDesEssais();

async function avec(test: (page: Page) => Promise<void>, o: Parameters<typeof ouvrirAccueil>[1] = {}): Promise<void> {
  const page = await ouvrirAccueil(session, o);
  try {
    await test(page);
  } finally {
    await page.close();
  }
}

const tuile = (id: string) => `.volet[data-volet="${id}"]`;
const ordre = (page: Page) => magasins<string[]>(page, 'apparence.config.accueil.map((b) => b.id)');
const suivis = (page: Page) => magasins<string[]>(page, 'Object.keys(etat.suivis)');

describe('shutter tile in the demonstration household', () => {
  it('goes Envoyé at once, Reçu within 300 ms, Exécuté half a second later, then clears', () =>
    avec(async (page) => {
      await enregistrerSuivi(page, 's3');
      await page.locator(`${tuile('s3')} button.cmd.down`).click();
      await page.waitForFunction(() => {
        const r = (window as unknown as { releveSuivi: { visible: boolean }[] }).releveSuivi;
        return r.length > 3 && !r[r.length - 1]!.visible;
      }, null, { timeout: 6000 });
      const r = await releve(page);
      const quand = (texte: string) => r.find((x) => x.texte === texte && x.visible)?.t ?? NaN;
      const envoye = quand('Envoyé');
      const recu = quand('Reçu');
      const execute = quand('Exécuté');
      expect(envoye).toBeLessThan(150);
      expect(recu - envoye).toBeGreaterThanOrEqual(140);
      expect(recu - envoye).toBeLessThan(380);
      expect(execute - recu).toBeGreaterThan(400);
      expect(execute - recu).toBeLessThan(650);
      expect(r.some((x) => x.err)).toBe(false);
      const fin = r[r.length - 1]!;
      expect(fin.t - execute).toBeGreaterThan(2000);
      // The tile now shows the movement it reflects.
      expect(await page.locator(`${tuile('s3')} .fenetre`).getAttribute('class')).toContain('nuit');
      expect(await page.locator(`${tuile('s3')} .derniere b`).textContent()).toBe('descendre');
      expect(await page.locator(`${tuile('s3')} .tablier`).getAttribute('style')).toContain('--pos: 0%');
    }));

  it('with the board offline shows Carte injoignable and the error toast', () =>
    avec(async (page) => {
      await magasins(page, 'etat.basculerCarte()');
      await page.waitForSelector('.bandeau.err[role="alert"]');
      expect(await page.locator('.bandeau.err b').textContent()).toBe('La carte ne répond plus');
      expect(await page.locator('.chip.etat .dot').getAttribute('class')).toContain('off');
      await enregistrerSuivi(page, 'c1');
      await page.locator(`${tuile('c1')} button.cmd.up`).click();
      await page.waitForSelector(`${tuile('c1')} .suivi.err`, { timeout: 4000 });
      expect(await page.locator(`${tuile('c1')} .suivi .lib`).textContent()).toBe('Carte injoignable');
      expect(await page.locator(`${tuile('c1')} .suivi .barre span.fait`).count()).toBe(1);
      await page.waitForSelector('.toast.erreur', { timeout: 2000 });
      expect(await page.locator('.toast.erreur').textContent()).toContain('Commande non exécutée : la carte ne répond pas.');
      const r = await releve(page);
      const echec = r.find((x) => x.err)!;
      expect(echec.t).toBeGreaterThan(1400);
      expect(r.filter((x) => x.visible && !x.err).every((x) => x.texte === 'Envoyé')).toBe(true);
    }));
});

describe('coming back to the home screen', () => {
  it('a tile created while a command is under way shows its step at once', () =>
    avec(async (page) => {
      await page.locator(`${tuile('s2')} button.cmd.up`).click();
      await magasins(page, "etat.aller('journal')");
      await page.waitForSelector('.compte');
      await page.waitForFunction(() => (window as any).__cadre.etat.suivis['s2']?.etape >= 2);
      await magasins(page, "etat.aller('accueil')");
      await page.waitForSelector(tuile('s2'));
      expect(await page.locator(`${tuile('s2')} .suivi`).getAttribute('class')).toContain('visible');
      expect(['Reçu', 'Exécuté']).toContain(await page.locator(`${tuile('s2')} .suivi .lib`).textContent());
      // Its movement is recent: the new tile lights its apron.
      expect(await page.locator(`${tuile('s2')} .tablier.actif`).count()).toBe(1);
    }));
});

describe('apron highlight', () => {
  it('two movements 1 s apart keep the apron lit until 2.4 s after the second', () =>
    avec(async (page) => {
      const actif = () => page.locator(`${tuile('s1')} .tablier.actif`).count();
      expect(await actif()).toBe(0);
      await magasins(page, "(etat.animes['s1'] = Date.now())");
      expect(await actif()).toBe(1);
      await page.waitForTimeout(1000);
      await magasins(page, "(etat.animes['s1'] = Date.now())");
      await page.waitForTimeout(1900);
      expect(await actif()).toBe(1);
      await page.waitForTimeout(800);
      expect(await actif()).toBe(0);
    }));
});

describe('all-shutter panel', () => {
  const bouton = '.groupe.tous button.cmd.up';

  it('sends nothing on a short press and commands every shutter after a 650 ms hold', () =>
    avec(async (page) => {
      const p = await centre(page, bouton);
      expect(await page.locator(bouton).getAttribute('aria-label')).toBe('Tout monter (maintenir appuyé)');
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.waitForTimeout(350);
      await page.mouse.up();
      await page.waitForTimeout(500);
      expect(await suivis(page)).toEqual([]);

      await page.mouse.down();
      await page.waitForTimeout(500);
      expect(await suivis(page)).toEqual([]);
      await page.waitForFunction(() => Object.keys((window as any).__cadre.etat.suivis).length === 5, null, { timeout: 1000 });
      await page.mouse.up();
      expect((await suivis(page)).sort()).toEqual(['c1', 'c2', 's1', 's2', 's3']);
      for (const id of ['s1', 'c2']) {
        expect(await page.locator(`${tuile(id)} .suivi`).getAttribute('class')).toContain('visible');
      }
      // The chips twitch as the shutters move.
      await page.waitForSelector('.groupe.tous .membre.go-up', { timeout: 2000 });
    }));

  it('fires at once from the keyboard', () =>
    avec(async (page) => {
      await page.locator('.groupe.tous button.cmd.down').focus();
      await page.keyboard.press('Enter');
      expect((await suivis(page)).length).toBe(5);
    }));

  it('a group panel fires on press and names its shutters and board', () =>
    avec(async (page) => {
      const panneau = page.locator('[data-bloc="groupe:g-cuisine"] .groupe');
      expect(await panneau.locator('.pied span').first().textContent()).toBe('2 volets · 1 carte');
      expect(await panneau.locator('.pied .num').textContent()).toBe('Délai entre volets\u00a0: 400\u00a0ms');
      await panneau.locator('button.cmd.down').dispatchEvent('pointerdown', { button: 0 });
      expect((await suivis(page)).sort()).toEqual(['c1', 'c2']);
    }));
});

describe('layout editing', () => {
  it('drags a block by its handle, into the side column too, and keeps it after a reload', () =>
    avec(async (page) => {
      await page.locator('.perso-btn').click();
      await page.waitForSelector('.barre-edition');
      expect(await page.locator('.bloc.edition').count()).toBeGreaterThan(5);
      const avant = await ordre(page);
      expect(avant.indexOf('tous')).toBeGreaterThan(avant.indexOf('scenes'));

      // "Tous" goes up before the scenes.
      await glisser(page, await centre(page, '[data-bloc="tous"] .poignee'), await centre(page, '[data-bloc="scenes"]'));
      let apres = await ordre(page);
      expect(apres.indexOf('tous')).toBeLessThan(apres.indexOf('scenes'));

      // The kitchen room goes next to the live journal in the side column.
      await glisser(
        page,
        await centre(page, '[data-bloc="piece:cuisine"] .poignee'),
        await centre(page, '[data-bloc="journal"]'),
      );
      expect(await magasins(page, 'apparence.bloc("piece:cuisine").colonne')).toBe('laterale');
      expect(await page.locator('.cote [data-bloc="piece:cuisine"]').count()).toBe(1);
      apres = await ordre(page);

      await page.locator('.barre-edition .bouton.primaire').click();
      await page.reload();
      await attendreAccueil(page);
      expect(await ordre(page)).toEqual(apres);
      expect(await page.locator('.cote [data-bloc="piece:cuisine"] .volet.m-liste').count()).toBe(2);
      const ids = await page.locator('.grille > .bloc').evaluateAll((els) => els.map((e) => (e as HTMLElement).dataset['bloc']));
      expect(ids[0]).toBe('tous');
    }, { hauteur: 2600, animations: true }));

  it('an empty main column takes a block dropped on it; Par défaut brings the default layout back', () =>
    avec(
      async (page) => {
        await magasins(page, "apparence.config.accueil.forEach((b) => (b.colonne = 'laterale'))");
        await page.locator('.perso-btn').click();
        const vide = page.locator('.vide-col');
        await vide.waitFor();
        expect(await vide.textContent()).toBe('Colonne principale vide : glissez un bloc ici.');
        const vers = await centre(page, '.vide-col');
        await glisser(page, await centre(page, '[data-bloc="prochaines"] .poignee'), vers);
        expect(await magasins(page, 'apparence.bloc("prochaines").colonne')).toBe('principale');
        expect(await page.locator('.grille [data-bloc="prochaines"]').count()).toBe(1);
        await page.locator('.barre-edition button', { hasText: 'Par défaut' }).click();
        expect(await magasins(page, 'apparence.bloc("journal").colonne')).toBe('laterale');
        expect(await magasins(page, 'apparence.bloc("scenes").colonne')).toBe('principale');
      },
      { hauteur: 2600 },
    ));

  it('the toolbar steps a block in the list and its width, and hides the wide-window tools below 1180 px', () =>
    avec(async (page) => {
      await page.locator('.perso-btn').click();
      await page.locator('[data-bloc="scenes"] .o[aria-label="Placer plus bas"]').click();
      expect((await ordre(page)).slice(0, 2)).toEqual(['prochaines', 'scenes']);
      await page.locator('[data-bloc="scenes"] .o[aria-label="Placer plus haut"]').click();
      expect((await ordre(page)).slice(0, 2)).toEqual(['scenes', 'prochaines']);
      const salon = page.locator('[data-bloc="piece:salon"]');
      expect(await salon.locator('.o-larg').textContent()).toBe('7/12');
      await salon.locator('.o[aria-label="Élargir"]').click();
      expect(await salon.locator('.o-larg').textContent()).toBe('⅔');
      expect(await salon.getAttribute('style')).toContain('--span: 8');
      expect(await page.locator('[data-bloc="journal"] .o-larg').count()).toBe(0);
      expect(await page.locator('[data-bloc="journal"] .o[aria-label="Mettre dans la colonne principale"]').count()).toBe(1);
      await page.setViewportSize({ width: 1000, height: 900 });
      await page.waitForFunction(() => !document.querySelector('.o-larg'));
      expect(await page.locator('.o[aria-label^="Mettre dans la colonne"]').count()).toBe(0);
      expect(await page.locator('.disposition.avec-cote').count()).toBe(0);
    }));

  it('the content of a block is inert while editing', () =>
    avec(async (page) => {
      await page.locator('.perso-btn').click();
      await page.locator(`${tuile('s1')} button.cmd.up`).click({ force: true });
      expect(await suivis(page)).toEqual([]);
      expect(await page.locator('[data-bloc="piece:salon"] .contenu-bloc').getAttribute('inert')).not.toBeNull();
    }));

  it('the options sheet renames, reorders and hides a block at once', () =>
    avec(async (page) => {
      await page.locator('.perso-btn').click();
      await page.locator('[data-bloc="piece:salon"] .o[aria-label="Options du bloc"]').click();
      const feuille = page.locator('[role="dialog"][aria-label="Options du bloc"]');
      await feuille.waitFor();
      await feuille.locator('input.saisie').fill('Séjour');
      expect(await page.locator('[data-bloc="piece:salon"] .zone-label').textContent()).toBe('Séjour');
      expect(await feuille.locator('.fl').first().isDisabled()).toBe(true);
      await feuille.locator('button[aria-label="Monter Salon 3 dans la liste"]').click();
      expect(await magasins(page, 'apparence.bloc("piece:salon").ordre')).toEqual(['s1', 's3', 's2']);
      const noms = await page.locator('[data-bloc="piece:salon"] .volet h3').allTextContents();
      expect(noms).toEqual(['Salon 1', 'Salon 3', 'Salon 2']);
      await feuille.locator('button', { hasText: 'Colonne latérale' }).click();
      expect(await feuille.locator('.largeurs').count()).toBe(0);
      await feuille.locator('button', { hasText: 'Colonne principale' }).click();
      await feuille.locator('button.larg', { hasText: '⅔' }).click();
      expect(await magasins(page, 'apparence.bloc("piece:salon").largeur')).toBe(8);
      await feuille.locator('[role="switch"]').click();
      await feuille.locator('button', { hasText: 'Terminé' }).click();
      await feuille.waitFor({ state: 'detached' });
      expect(await page.locator('[data-bloc="piece:salon"].masque').count()).toBe(1);
      expect(await page.locator('.barre-edition').textContent()).toContain('1 bloc masqué.');
      await page.locator('.barre-edition .bouton.primaire').click();
      expect(await page.locator('[data-bloc="piece:salon"]').count()).toBe(0);
    }));
});

describe('status banners', () => {
  const aujourdhui = `(() => { const d = new Date(); return d.getFullYear() + '-' + String(d.getMonth() + 1).padStart(2, '0') + '-' + String(d.getDate()).padStart(2, '0'); })()`;

  it('a suspended day offers Réactiver, which clears it', () =>
    avec(async (page) => {
      await magasins(page, `etat.reglages.suspenduJour = ${aujourdhui}`);
      const bandeau = page.locator('.bandeau.warn');
      await bandeau.waitFor();
      expect(await bandeau.locator('b').textContent()).toBe('Automatismes suspendus aujourd’hui');
      await bandeau.locator('button', { hasText: 'Réactiver' }).click();
      await bandeau.waitFor({ state: 'detached' });
      expect(await magasins(page, 'etat.reglages.suspenduJour')).toBeNull();
      expect(await page.locator('.toast.ok').textContent()).toContain('Automatismes réactivés');
    }));

  it('automations off until a later date say so, and Réactiver lifts both before announcing it', () =>
    avec(async (page) => {
      await magasins(
        page,
        `(etat.reglages.suspenduJour = ${aujourdhui}, etat.reglages.desactiveJusqua = new Date(new Date().getFullYear(), new Date().getMonth(), new Date().getDate() + 3).getTime())`,
      );
      const bandeau = page.locator('.bandeau.warn');
      await bandeau.waitFor();
      expect(await bandeau.locator('b').textContent()).toBe('Automatismes désactivés');
      const attendu = await page.evaluate(() => {
        const d = new Date();
        return new Date(d.getFullYear(), d.getMonth(), d.getDate() + 3).toLocaleDateString('fr-FR', {
          weekday: 'long',
          day: 'numeric',
          month: 'long',
        });
      });
      expect(await bandeau.textContent()).toContain(`Aucune action automatique ne sera lancée avant le ${attendu}.`);
      await bandeau.locator('button', { hasText: 'Réactiver' }).click();
      await bandeau.waitFor({ state: 'detached' });
      expect(await magasins(page, '[etat.reglages.suspenduJour, etat.reglages.desactiveJusqua]')).toEqual([null, null]);
      expect(await page.locator('.toast.ok').allTextContents()).toEqual([expect.stringContaining('Automatismes réactivés')]);
    }));

  it('no board shows its banner and chip; editing hides the banners', () =>
    avec(async (page) => {
      await magasins(page, 'etat.cartes = []');
      const bandeau = page.locator('.bandeau.warn');
      await bandeau.waitFor();
      expect(await bandeau.locator('b').textContent()).toBe('Aucune carte dans ce foyer');
      expect(await page.locator('.chip.etat').textContent()).toContain('Aucune carte');
      expect(await page.locator('.chip.etat .dot.off').count()).toBe(1);
      await page.locator('.perso-btn').click();
      expect(await page.locator('.bandeau').count()).toBe(0);
      expect(await page.locator('.chip.etat').count()).toBe(0);
    }));
});

describe('timer sheet', () => {
  it('programs a timer whose chip shows its time and can be cancelled', () =>
    avec(async (page) => {
      const heure = (min: number) =>
        page.evaluate(
          (m) => new Date(Date.now() + m * 60_000).toLocaleTimeString('fr-FR', { hour: '2-digit', minute: '2-digit' }),
          min,
        );
      // The due time is taken when the sheet opens or the duration changes: a minute may turn meanwhile.
      const avant30 = await heure(30);
      await page.locator('.scene.minut').click();
      const feuille = page.locator('[role="dialog"][aria-label="Minuterie"]');
      await feuille.waitFor();
      const apres30 = await heure(30);
      expect(await feuille.locator('select').inputValue()).toBe('groupe:g-salon');
      expect(await feuille.locator('.resume').textContent()).toMatch(/^Salon descend à \d\d:\d\d\.$/);
      expect([avant30, apres30]).toContain(await feuille.locator('.resume .num').textContent());
      const avant = await heure(120);
      await feuille.locator('button.duree', { hasText: '2 h' }).click();
      const attendu = (await feuille.locator('.resume .num').textContent()) ?? '';
      expect([avant, await heure(120)]).toContain(attendu);
      expect(await feuille.locator('button.duree[aria-pressed="true"]').textContent()).toBe('2 h');
      await feuille.locator('button', { hasText: 'Monter' }).click();
      await feuille.locator('button', { hasText: 'Programmer' }).click();
      await feuille.waitFor({ state: 'detached' });
      const puce = page.locator('.chip.minuterie');
      await puce.waitFor();
      expect(await puce.textContent()).toContain('Salon monte à');
      expect([attendu, await heure(120)]).toContain(await puce.locator('b.num').textContent());
      expect(await page.locator('.toast.ok').textContent()).toContain('Salon monte dans 120 min');
      await puce.locator('button[aria-label="Annuler la minuterie"]').click();
      await puce.waitFor({ state: 'detached' });
      expect(await magasins(page, 'etat.minuteries.length')).toBe(0);
    }));

  it('closing without Programmer sends nothing', () =>
    avec(async (page) => {
      await page.locator('.scene.minut').click();
      const feuille = page.locator('[role="dialog"][aria-label="Minuterie"]');
      await feuille.locator('button', { hasText: 'Annuler' }).click();
      await feuille.waitFor({ state: 'detached' });
      expect(await magasins(page, 'etat.minuteries.length')).toBe(0);
    }));
});

describe('narrow window', () => {
  it('room blocks show list rows and the live journal three entries', () =>
    avec(
      async (page) => {
        expect(await page.locator('[data-bloc="piece:salon"] .volet.m-liste').count()).toBe(3);
        expect(await page.locator('.journal ol > li').count()).toBe(3);
        await magasins(page, 'apparence.config.design.fenetres = false');
        expect(await page.locator('.volet .fenetre').count()).toBe(0);
        expect(await page.locator('.volet.m-liste.sans-fenetre').count()).toBe(5);
        const colonnes = await page
          .locator('[data-volet="s1"]')
          .evaluate((e) => getComputedStyle(e).gridTemplateColumns.split(' ').length);
        expect(colonnes).toBe(2);
      },
      { largeur: 600, hauteur: 900 },
    ));
});
