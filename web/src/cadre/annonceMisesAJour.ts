// The update store as the screens reach it. The store, when the program has
// one, is handed over at start-up with its sheet; without it the home screen
// announces nothing and the settings screen's update row opens nothing.
import type { Component } from 'svelte';

/** What the home screen and the settings screen read and call of the update store. */
export interface MagasinAnnonce {
  /**
   * The state of the checks and installs: `inconnu`, `verification`, `disponible`,
   * `a-jour`, `telechargement`, `installation` or `erreur`.
   */
  readonly etat: string;
  /** A newer version is on offer and the member has not dismissed it. */
  readonly aAnnoncer: boolean;
  readonly dispo: { version: string } | null;
  /** The demonstration's fictitious version is announced instead of a real check. */
  simulation: boolean;
  /** One check for a newer version; a silent one reports no failure. */
  verifier(silencieux?: boolean): void | Promise<void>;
  /** Stops announcing the version on offer. */
  ignorer(): void;
}

export interface AnnonceMisesAJour {
  magasin: MagasinAnnonce;
  /** The update sheet, opened by the home banner's "Voir" and the settings screen's update row. */
  feuille: Component<{ fermer: () => void }>;
}

let annonce: AnnonceMisesAJour | null = null;

/** Hands the screens the update store and its sheet (before the frame mounts), or takes them back. */
export function brancherAnnonce(a: AnnonceMisesAJour | null): void {
  annonce = a;
}

let prete: Promise<void> = Promise.resolve();

/**
 * Hands the screens the update store and its sheet once `a` gives them (they come with a
 * script of their own); until then `annoncePrete` waits. A failed load hands over nothing.
 */
export function brancherAnnonceDifferee(a: Promise<AnnonceMisesAJour | null>): void {
  prete = a.then(
    (annonceChargee) => {
      if (annonceChargee) brancherAnnonce(annonceChargee);
    },
    () => {},
  );
}

/** Settles once the update store has been handed over, or will not be: screens read it when created. */
export function annoncePrete(): Promise<void> {
  return prete;
}

/** The update store and its sheet, or null when the program has none. */
export function annonceMisesAJour(): AnnonceMisesAJour | null {
  return annonce;
}
