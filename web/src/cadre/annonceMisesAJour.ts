// The announcement of a newer program version on the home screen. The update
// store, when the program has one, is handed over at start-up with its sheet;
// without it the home screen announces nothing.
import type { Component } from 'svelte';

/** What the home screen reads of the update store. */
export interface MagasinAnnonce {
  /** A newer version is on offer and the member has not dismissed it. */
  readonly aAnnoncer: boolean;
  readonly dispo: { version: string } | null;
  /** Stops announcing the version on offer. */
  ignorer(): void;
}

export interface AnnonceMisesAJour {
  magasin: MagasinAnnonce;
  /** The sheet "Voir" opens. */
  feuille: Component<{ fermer: () => void }>;
}

let annonce: AnnonceMisesAJour | null = null;

/** Hands the home screen the update store and its sheet (before the frame mounts), or takes them back. */
export function brancherAnnonce(a: AnnonceMisesAJour | null): void {
  annonce = a;
}

/** The update store and its sheet, or null when the program has none. */
export function annonceMisesAJour(): AnnonceMisesAJour | null {
  return annonce;
}
