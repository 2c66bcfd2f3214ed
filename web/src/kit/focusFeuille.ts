/**
 * Keyboard focus of the open sheets, as a user of a dialog expects: a sheet
 * takes the focus when it opens, keeps Tab inside while it is the top sheet,
 * and gives the focus back to what opened it when it closes.
 */

const FOCALISABLES = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled]):not([type="hidden"])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
  '[contenteditable="true"]',
].join(',');

/** The open sheets' dialogs, the most recently opened last. */
const ouvertes: HTMLElement[] = [];

/** The elements inside `boite` that Tab reaches, in order. */
export function focalisables(boite: HTMLElement): HTMLElement[] {
  return [...boite.querySelectorAll<HTMLElement>(FOCALISABLES)].filter(
    (el) => !el.closest('[inert]') && (el.getClientRects().length > 0 || el === document.activeElement),
  );
}

function derniere(): HTMLElement | undefined {
  return ouvertes[ouvertes.length - 1];
}

function focaliser(el: HTMLElement | undefined): void {
  el?.focus({ preventScroll: true });
}

function surTouche(e: KeyboardEvent): void {
  const boite = derniere();
  if (e.key !== 'Tab' || !boite) return;
  const liste = focalisables(boite);
  const actif = document.activeElement;
  if (liste.length === 0) {
    e.preventDefault();
    focaliser(boite);
    return;
  }
  const premier = liste[0]!;
  const dernier = liste[liste.length - 1]!;
  const dedans = actif instanceof HTMLElement && boite.contains(actif);
  if (e.shiftKey && (!dedans || actif === premier || actif === boite)) {
    e.preventDefault();
    focaliser(dernier);
  } else if (!e.shiftKey && (!dedans || actif === dernier)) {
    e.preventDefault();
    focaliser(premier);
  }
}

function surFocus(e: FocusEvent): void {
  const boite = derniere();
  if (boite && e.target instanceof Node && !boite.contains(e.target)) focaliser(boite);
}

/**
 * Makes `boite` the top sheet for the keyboard and moves the focus into it,
 * unless something inside already has it. `precedent` (what had the focus
 * before the sheet was created) gets it back when the returned release runs,
 * if it is still on the page; else the sheet below, if any.
 */
export function pieger(boite: HTMLElement, precedent: Element | null): () => void {
  if (ouvertes.length === 0) {
    document.addEventListener('keydown', surTouche, true);
    document.addEventListener('focusin', surFocus, true);
  }
  ouvertes.push(boite);
  if (!boite.contains(document.activeElement)) focaliser(boite);
  let libere = false;
  return () => {
    if (libere) return;
    libere = true;
    const i = ouvertes.lastIndexOf(boite);
    const etaitEnHaut = i === ouvertes.length - 1;
    if (i >= 0) ouvertes.splice(i, 1);
    if (ouvertes.length === 0) {
      document.removeEventListener('keydown', surTouche, true);
      document.removeEventListener('focusin', surFocus, true);
    }
    if (!etaitEnHaut) return;
    const dessous = derniere();
    if (precedent instanceof HTMLElement && precedent.isConnected && (!dessous || dessous.contains(precedent))) {
      focaliser(precedent);
    } else {
      focaliser(dessous);
    }
  };
}
