// What the frame decides without a DOM: which tabs to draw, where the back
// button goes, the profile badge's initials, and whether a tray command may run.
import type { Action } from '../kit/typesPlanning';
import { estEcran, type IdEcran } from './ecrans';

/** Screens the sidebar always offers, even when hidden from the tab bar. */
const TOUJOURS_AU_COTE: readonly IdEcran[] = ['personnaliser', 'reglages'];

/**
 * The visible tabs, in their order. Entries that are not records, ids that
 * are not screens and repeated ids are left out: the tab bar draws one button
 * per screen at most.
 */
export function ongletsVisibles(onglets: unknown): IdEcran[] {
  if (!Array.isArray(onglets)) return [];
  const vus = new Set<IdEcran>();
  const visibles: IdEcran[] = [];
  for (const onglet of onglets as unknown[]) {
    if (typeof onglet !== 'object' || onglet === null) continue;
    const { id, visible } = onglet as { id?: unknown; visible?: unknown };
    if (!estEcran(id) || vus.has(id)) continue;
    vus.add(id);
    if (visible === true) visibles.push(id);
  }
  return visibles;
}

/** The sidebar's extra entries: the personalisation and settings screens when they are not tabs. */
export function entreesCote(visibles: readonly IdEcran[]): IdEcran[] {
  return TOUJOURS_AU_COTE.filter((id) => !visibles.includes(id));
}

/** The screen the back chain returns to: the first visible tab, else the home screen. */
export function premierEcran(visibles: readonly IdEcran[]): IdEcran {
  return visibles[0] ?? 'accueil';
}

/** The screen drawn for a screen id: any id that is not a screen shows the settings. */
export function ecranAffiche(id: unknown): IdEcran {
  return estEcran(id) ? id : 'reglages';
}

/** First characters of the name's words, at most two, in upper case ("Mamie Jo" → "MJ"). */
export function initiales(nom: unknown): string {
  if (typeof nom !== 'string') return '';
  const lettres = nom
    .split(/\s+/)
    .filter((mot) => mot !== '')
    .map((mot) => Array.from(mot)[0] ?? '')
    .join('');
  return Array.from(lettres).slice(0, 2).join('').toUpperCase();
}

/** The second line of the board-status button. */
export function etatCarte(enLigne: boolean, mode: string): string {
  return (enLigne ? 'en ligne' : 'hors ligne') + (mode === 'demo' ? ' · démo' : '');
}

/** The tray's payload is the menu item's id: exactly "monter" or "descendre"; anything else means nothing. */
export function actionCommandeRapide(payload: unknown): Action | null {
  return payload === 'monter' || payload === 'descendre' ? payload : null;
}

/** What the tray guard reads of the main store at the moment an event arrives. */
export interface EtatSession {
  connecte: boolean;
  a2fImposee: unknown;
  reprise: boolean;
  mode: string;
  serveur: unknown;
}

/**
 * A tray command runs only inside an open session: not on the sign-in screen
 * (nobody signed in, or an enrolment pending), not while a stored session is
 * being restored, and not in server mode without an open server session, where
 * the command would otherwise be played by the demonstration and reported as
 * done without reaching any shutter.
 */
export function commandeRapideAdmise(etat: EtatSession): boolean {
  if (!etat.connecte || etat.a2fImposee != null || etat.reprise) return false;
  if (etat.mode === 'serveur' && etat.serveur == null) return false;
  return true;
}

/** The journal label of a tray command. */
export function libelleCommandeRapide(action: Action): string {
  return 'Tous · ' + action + ' (barre système)';
}

/** What the back chain may act on. */
export interface ChaineRetour {
  fermerDerniereFeuille(): boolean;
  edition: boolean;
  quitterEdition(): void;
  /** A member is signed in and the application is shown. */
  connecte: boolean;
  ecran: string;
  /** The first visible tab, or the home screen. */
  premier: IdEcran;
  aller(id: IdEcran): void;
}

/**
 * The Android back button, in order: close the most recent sheet, leave the
 * layout editing, go back to the first screen. False when nothing acted (the
 * host then minimises the application).
 */
export function retourArriere(c: ChaineRetour): boolean {
  if (c.fermerDerniereFeuille()) return true;
  if (c.edition) {
    c.quitterEdition();
    return true;
  }
  if (c.connecte && c.ecran !== c.premier) {
    c.aller(c.premier);
    return true;
  }
  return false;
}
