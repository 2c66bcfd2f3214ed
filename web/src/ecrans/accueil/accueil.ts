// Pure rules of the home screen and its timer sheet.
import type { Carte, Groupe, Piece } from '../../serveur/enregistrements';
import type { Cible, Regime, ReglagesPlanning } from '../../kit/typesPlanning';
import { desactiveAvant } from '../../kit/calendrier';
import { heureCourte } from '../../kit/formatage';

/** Greeting by the hour of the store's clock. */
export function salutation(maintenant: number): string {
  const h = new Date(maintenant).getHours();
  if (h < 5) return 'Bonne nuit';
  if (h < 12) return 'Bonjour';
  if (h < 18) return 'Bon après-midi';
  return 'Bonsoir';
}

/** Text of the board status chip. */
export function etatCarteAccueil(carte: Pick<Carte, 'enLigne'> | null | undefined): string {
  if (!carte) return 'Aucune carte';
  return carte.enLigne ? 'Carte en ligne' : 'Carte hors ligne';
}

export type Bandeau = 'edition' | 'sans-carte' | 'hors-ligne' | 'suspendu' | 'desactive' | null;

/**
 * The one status banner that applies. A suspended day is told apart from
 * automations switched off until a later instant: the latter is not lifted by
 * clearing today's suspension.
 */
export function bandeauAccueil(e: {
  edition: boolean;
  carte: Pick<Carte, 'enLigne'> | null | undefined;
  regime: Pick<Regime, 'type'>;
  reglages: Pick<ReglagesPlanning, 'desactiveJusqua'>;
  maintenant: number;
}): Bandeau {
  if (e.edition) return 'edition';
  if (!e.carte) return 'sans-carte';
  if (!e.carte.enLigne) return 'hors-ligne';
  if (e.regime.type === 'suspendu') return desactiveAvant(e.reglages, e.maintenant) ? 'desactive' : 'suspendu';
  return null;
}

/** The edit bar's help text, with the count of hidden blocks. */
export function texteEdition(masques: number): string {
  const base = 'Glissez un bloc par sa poignée, ou utilisez les flèches. ';
  if (masques === 0) return base;
  const s = masques > 1 ? 's' : '';
  return `${base}${masques} bloc${s} masqué${s}.`;
}

/** The five timer durations, in minutes. */
export const DUREES_MINUTERIE: readonly number[] = Object.freeze([1, 15, 30, 60, 120]);

/** "1 min", "15 min", "1 h", "2 h". */
export function libelleDuree(minutes: number): string {
  return minutes < 60 ? `${minutes} min` : `${minutes / 60} h`;
}

/**
 * The timer sheet's first target, always one the household has: the living-room
 * group "g-salon" when there is one, else the first group, else the first room,
 * else all shutters.
 */
export function cibleMinuterieParDefaut(foyer: { groupes: readonly Groupe[]; pieces: readonly Piece[] }): Cible {
  if (foyer.groupes.some((g) => g.id === 'g-salon')) return { type: 'groupe', id: 'g-salon' };
  const groupe = foyer.groupes[0];
  if (groupe) return { type: 'groupe', id: groupe.id };
  const piece = foyer.pieces.find((p) => p.id !== 'sans-piece');
  if (piece) return { type: 'piece', id: piece.id };
  return { type: 'tous' };
}

/** Local time, HH:MM, `minutes` after `depuis`. */
export function heureDans(minutes: number, depuis: number): string {
  return heureCourte(depuis + minutes * 60_000);
}
