// The option values of the command-target picker and their targets.
import type { Cible } from '../kit/typesPlanning';

const TYPES: readonly string[] = ['piece', 'groupe', 'volet'];

/** "tous" for all shutters, else the type, a colon and the id. */
export function valeurCible(cible: Cible | null | undefined): string {
  if (!cible) return '';
  if (cible.type === 'tous') return 'tous';
  return cible.type + ':' + (cible.id ?? '');
}

/** The target an option value stands for; null for a value the picker never offers. */
export function cibleDeValeur(valeur: string): Cible | null {
  if (valeur === 'tous') return { type: 'tous' };
  const deuxPoints = valeur.indexOf(':');
  if (deuxPoints < 0) return null;
  const type = valeur.slice(0, deuxPoints);
  if (!TYPES.includes(type)) return null;
  return { type: type as Cible['type'], id: valeur.slice(deuxPoints + 1) };
}
