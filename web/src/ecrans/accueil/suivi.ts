// The progress strip of a shutter tile and the footer of a group panel.
import type { Suivi } from '../../serveur/journal';

/** Label of the progress strip for the tracking of a shutter. */
export function libelleSuivi(suivi: Suivi | null | undefined): string {
  if (!suivi) return '';
  if (suivi.erreur) return 'Carte injoignable';
  switch (suivi.etape) {
    case 1:
      return 'Envoyé';
    case 2:
      return 'Reçu';
    case 3:
      return 'Exécuté';
    default:
      return '';
  }
}

/** Which of the three segments are filled: only the first after a failure. */
export function segmentsSuivi(suivi: Suivi | null | undefined): [boolean, boolean, boolean] {
  const fait = (k: number): boolean => !!suivi && (suivi.erreur ? k === 1 : k <= suivi.etape);
  return [fait(1), fait(2), fait(3)];
}

/** Shutters by id, the first of the list for an id held twice (the one the store's `volet` finds). */
export function voletsParId<T extends { id: string }>(volets: readonly T[]): Map<string, T> {
  const index = new Map<string, T>();
  for (const v of volets) if (!index.has(v.id)) index.set(v.id, v);
  return index;
}

/** Number of distinct boards among the shutters; an unknown shutter counts as one empty board id. */
export function nombreCartes(ids: readonly string[], carteDe: (id: string) => string | undefined): number {
  return new Set(ids.map((id) => carteDe(id) ?? '')).size;
}

/** The first span of a panel's footer. */
export function textePied(nbVolets: number, nbCartes: number, maintien: boolean): string {
  return (
    `${nbVolets} volets · ${nbCartes} carte${nbCartes > 1 ? 's' : ''}` +
    (maintien ? ' · maintenir appuyé pour confirmer' : '')
  );
}
