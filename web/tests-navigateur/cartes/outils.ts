// Opening the boards screen in the real frame and timing what one of its parts shows.
import type { Page } from 'playwright-core';
import { magasins } from '../accueil/outils';

/** Goes to the boards screen and waits for a board sheet or the empty card. */
export async function ouvrirCartes(page: Page): Promise<void> {
  await magasins(page, "etat.aller('cartes')");
  await page.waitForSelector('.ecran-cartes .fiche, .ecran-cartes .vide', { timeout: 10_000 });
}

export interface Releve {
  t: number;
  texte: string;
}

/**
 * Records every text the first element matching the selector shows (once it
 * exists), followed by the classes of its list items (the marks of steps), with
 * its time (ms) from the start of the recording.
 */
export async function enregistrerTextes(page: Page, selecteur: string): Promise<void> {
  await page.evaluate((sel) => {
    const t0 = performance.now();
    const releve: { t: number; texte: string }[] = [];
    const noter = () => {
      const el = document.querySelector(sel);
      const marques = el ? [...el.querySelectorAll('li')]
            .map((li) => (li.classList.contains('fait') ? 'fait' : li.classList.contains('encours') ? 'encours' : '-'))
            .join(' ') : '';
      const texte = el?.textContent ? `${el.textContent} ${marques}`.trim() : '';
      if (texte && releve[releve.length - 1]?.texte !== texte) releve.push({ t: performance.now() - t0, texte });
    };
    noter();
    new MutationObserver(noter).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true });
    (window as unknown as Record<string, unknown>)['releveTextes'] = releve;
  }, selecteur);
}

export function textesReleves(page: Page): Promise<Releve[]> {
  return page.evaluate(() => (window as unknown as { releveTextes: Releve[] }).releveTextes);
}
