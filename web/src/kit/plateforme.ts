/**
 * Which host the page runs in, the reduced-motion flags and haptic feedback.
 */
import { Capacitor } from '@capacitor/core';
import { Haptics, ImpactStyle, NotificationType } from '@capacitor/haptics';

export type Plateforme = 'android' | 'bureau' | 'web';

/** The global object the desktop shell injects into its own pages. */
export const GLOBAL_BUREAU = '__TARVANE_BUREAU__';

export interface SondesPlateforme {
  /** True inside the native mobile application. */
  natif: () => boolean;
  /** True when the desktop shell's bridge object is on the window. */
  bureau: () => boolean;
}

/** The mobile host wins over the desktop bridge; otherwise an ordinary browser. */
export function detecterPlateforme(sondes: SondesPlateforme): Plateforme {
  if (sondes.natif()) return 'android';
  if (sondes.bureau()) return 'bureau';
  return 'web';
}

function sondeSure(sonde: () => boolean): () => boolean {
  return () => {
    try {
      return sonde();
    } catch {
      return false;
    }
  };
}

export const SONDES_PAGE: SondesPlateforme = {
  natif: sondeSure(() => Capacitor.isNativePlatform()),
  bureau: sondeSure(() => typeof window !== 'undefined' && window[GLOBAL_BUREAU as keyof Window] != null),
};

export const plateforme: Plateforme = detecterPlateforme(SONDES_PAGE);

function mouvementReduitDemande(): boolean {
  try {
    return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;
  } catch {
    return false;
  }
}

/** Whether the system asks for reduced motion, read once at load. */
export const mouvementReduitSysteme: boolean = mouvementReduitDemande();

/**
 * The effective reduced-motion flag read by scripted animations when they start.
 * A live binding: importers always see the current value; only `definirMouvementReduit` changes it.
 */
export let mouvementReduit: boolean = mouvementReduitSysteme;

export function definirMouvementReduit(reduit: boolean): void {
  mouvementReduit = reduit;
}

export type GenreVibration = 'leger' | 'succes' | 'erreur';

export interface MoyensVibration {
  haptique: Pick<typeof Haptics, 'impact' | 'notification'>;
  navigateur: { vibrate?: (motif: number | number[]) => boolean } | undefined;
}

function avaler(resultat: unknown): void {
  if (resultat instanceof Promise) resultat.catch(() => {});
}

/** Haptic feedback on a given platform; never throws nor rejects. */
export function vibrerAvec(sur: Plateforme, genre: string, moyens: MoyensVibration): void {
  try {
    if (sur === 'android') {
      if (genre === 'leger') avaler(moyens.haptique.impact({ style: ImpactStyle.Light }));
      else
        avaler(
          moyens.haptique.notification({
            type: genre === 'succes' ? NotificationType.Success : NotificationType.Error,
          }),
        );
      return;
    }
    const nav = moyens.navigateur;
    if (nav && typeof nav.vibrate === 'function') nav.vibrate(genre === 'leger' ? 12 : [10, 40, 10]);
  } catch {
    // Feedback is a nicety: a missing or failing facility changes nothing.
  }
}

export function vibrer(genre: GenreVibration = 'leger'): void {
  vibrerAvec(plateforme, genre, {
    haptique: Haptics,
    navigateur: typeof navigator === 'undefined' ? undefined : navigator,
  });
}
