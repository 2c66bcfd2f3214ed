// Opening the real frame on the home screen in Chromium, signed in to the
// demonstration household or to a home server, and reading what it shows.
import type { Page } from 'playwright-core';
import { PAGE_CADRE } from '../cadre.outils';
import { preparerPage, type Session } from '../navigateur';

export interface OptionsOuverture {
  largeur?: number;
  hauteur?: number;
  /** Local storage to start from (values are JSON-encoded); the demonstration signed in by default. */
  stockage?: Record<string, unknown>;
  /** Makes the page take itself for the desktop program. */
  bureau?: boolean;
  /** Keep the animations (reduced motion is asked for by default, to go faster). */
  animations?: boolean;
}

/** A new tab on the frame, storage seeded once per tab (a reload keeps what the page saved). */
export async function ouvrirAccueil(session: Pick<Session, 'navigateur' | 'serveur'>, o: OptionsOuverture = {}): Promise<Page> {
  const page = await session.navigateur.contexte.newPage();
  await preparerPage(page, {
    largeur: o.largeur ?? 1280,
    hauteur: o.hauteur ?? 900,
    mouvementReduit: !o.animations,
    stockage: o.stockage ?? { 'fv.connecte': true, 'fv.mode': 'demo' },
    bureau: o.bureau ?? false,
  });
  await page.goto(session.serveur.url(PAGE_CADRE));
  await attendreAccueil(page);
  return page;
}

/** Waits until the home screen shows its shutters and the loading animation is gone. */
export async function attendreAccueil(page: Page): Promise<void> {
  await page.waitForSelector('.disposition .volet, .disposition .groupe', { timeout: 15_000 });
  await page.waitForFunction(() => !document.querySelector('.chargement'), null, { timeout: 15_000 });
}

/** Evaluates with the page's stores (`window.__cadre`). */
export function magasins<T>(page: Page, f: string): Promise<T> {
  return page.evaluate(`(({ etat, apparence }) => (${f}))(window.__cadre)`) as Promise<T>;
}

/**
 * Records every text of the progress label of one shutter's tile, with its time
 * from the start of the recording (ms), until `stop` is read.
 */
export async function enregistrerSuivi(page: Page, volet: string): Promise<void> {
  await page.evaluate((id) => {
    const tuile = document.querySelector(`.volet[data-volet="${id}"]`);
    const lib = tuile?.querySelector('.suivi .lib');
    const suivi = tuile?.querySelector('.suivi');
    if (!tuile || !lib || !suivi) throw new Error('tuile introuvable : ' + id);
    const t0 = performance.now();
    const releve: { t: number; texte: string; visible: boolean; err: boolean }[] = [];
    const noter = () => {
      const texte = lib.textContent ?? '';
      const visible = suivi.classList.contains('visible');
      const err = suivi.classList.contains('err');
      const dernier = releve[releve.length - 1];
      if (!dernier || dernier.texte !== texte || dernier.visible !== visible || dernier.err !== err) {
        releve.push({ t: performance.now() - t0, texte, visible, err });
      }
    };
    noter();
    new MutationObserver(noter).observe(tuile, { subtree: true, childList: true, characterData: true, attributes: true });
    (window as unknown as Record<string, unknown>)['releveSuivi'] = releve;
  }, volet);
}

export interface Releve {
  t: number;
  texte: string;
  visible: boolean;
  err: boolean;
}

export function releve(page: Page): Promise<Releve[]> {
  return page.evaluate(() => (window as unknown as { releveSuivi: Releve[] }).releveSuivi);
}

/** Centre of the first element matching the selector. */
export async function centre(page: Page, selecteur: string): Promise<{ x: number; y: number }> {
  const element = page.locator(selecteur).first();
  await element.scrollIntoViewIfNeeded();
  const boite = await element.boundingBox();
  if (!boite) throw new Error('élément invisible : ' + selecteur);
  return { x: boite.x + boite.width / 2, y: boite.y + boite.height / 2 };
}

/** Drags with the mouse from one point to another in small steps. */
export async function glisser(page: Page, de: { x: number; y: number }, vers: { x: number; y: number }): Promise<void> {
  await page.mouse.move(de.x, de.y);
  await page.mouse.down();
  await page.mouse.move(de.x + 4, de.y + 4, { steps: 2 });
  await page.mouse.move(vers.x, vers.y, { steps: 12 });
  await page.mouse.up();
}
