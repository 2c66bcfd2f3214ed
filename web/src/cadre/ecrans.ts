// The seven screens of the application: their ids, French names and icons.
import type { NomIcone } from '../kit/icones';

export type IdEcran = 'accueil' | 'planning' | 'journal' | 'foyer' | 'cartes' | 'personnaliser' | 'reglages';

export interface DescriptionEcran {
  nom: string;
  icone: NomIcone;
}

/** Keyed by screen id, in the order used wherever every screen is listed. */
export const ECRANS: Readonly<Record<IdEcran, Readonly<DescriptionEcran>>> = Object.freeze({
  accueil: Object.freeze({ nom: 'Accueil', icone: 'home' }),
  planning: Object.freeze({ nom: 'Planning', icone: 'cal' }),
  journal: Object.freeze({ nom: 'Journal', icone: 'list' }),
  foyer: Object.freeze({ nom: 'Foyer', icone: 'people' }),
  cartes: Object.freeze({ nom: 'Cartes', icone: 'chip' }),
  personnaliser: Object.freeze({ nom: 'Personnaliser', icone: 'palette' }),
  reglages: Object.freeze({ nom: 'Réglages', icone: 'gear' }),
});

export const IDS_ECRANS: readonly IdEcran[] = Object.freeze(Object.keys(ECRANS) as IdEcran[]);

/** Whether a value is one of the seven screen ids (own keys only: "toString" is not a screen). */
export function estEcran(id: unknown): id is IdEcran {
  return typeof id === 'string' && Object.prototype.hasOwnProperty.call(ECRANS, id);
}
