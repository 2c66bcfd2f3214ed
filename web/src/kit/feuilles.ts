/**
 * The stack of open sheets' close actions (Escape and the Android back button
 * unwind it, most recent first) and the page-scroll lock they share.
 */

export type FermetureFeuille = () => void;

/** Close actions of the open sheets, the most recently opened last. */
export const pileFeuilles: FermetureFeuille[] = [];

export function empilerFeuille(fermer: FermetureFeuille): void {
  pileFeuilles.push(fermer);
}

/** Removes the last entry equal to `fermer`, if it is still there. */
export function retirerFeuille(fermer: FermetureFeuille): void {
  const i = pileFeuilles.lastIndexOf(fermer);
  if (i >= 0) pileFeuilles.splice(i, 1);
}

/**
 * Takes the last close action off the stack and calls it. The entry leaves
 * the stack before the call, so a sheet that declines to close stays open
 * but is no longer on the stack.
 */
export function fermerDerniereFeuille(): boolean {
  const fermer = pileFeuilles.pop();
  if (!fermer) return false;
  fermer();
  return true;
}

interface CorpsDefilant {
  style: { overflow: string };
}

// One count for all open sheets: the page's own overflow is saved when the
// first opens and put back when the last closes, in whatever order they close.
let ouvertes = 0;
let debordementInitial = '';
let corpsVerrouille: CorpsDefilant | null = null;

function corpsPage(): CorpsDefilant | null {
  return typeof document === 'undefined' ? null : document.body;
}

/** Stops the page behind the sheets from scrolling; returns the matching release, usable once. */
export function verrouillerDefilement(corps: CorpsDefilant | null = corpsPage()): () => void {
  if (!corps) return () => {};
  if (ouvertes === 0) {
    corpsVerrouille = corps;
    debordementInitial = corps.style.overflow;
  }
  ouvertes++;
  corps.style.overflow = 'hidden';
  let libere = false;
  return () => {
    if (libere) return;
    libere = true;
    ouvertes--;
    if (ouvertes === 0 && corpsVerrouille) {
      corpsVerrouille.style.overflow = debordementInitial;
      corpsVerrouille = null;
    }
  };
}

/** Number of sheets holding the scroll lock (for diagnostics and tests). */
export function feuillesOuvertes(): number {
  return ouvertes;
}
