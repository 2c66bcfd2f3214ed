/**
 * Which host the page runs in, the reduced-motion flags and haptic feedback.
 */
import type { Haptics, ImpactStyle, NotificationType } from '@capacitor/haptics';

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

/** What Capacitor's native hosts put on the window before the page runs. */
export interface FenetreHote {
  CapacitorCustomPlatform?: { name?: unknown } | null;
  androidBridge?: unknown;
  webkit?: { messageHandlers?: { bridge?: unknown } };
}

/**
 * Whether the page runs inside a native host: the test Capacitor itself makes (a custom
 * platform by its name, else the Android or the iOS bridge object), without loading it.
 */
export function estHoteNatif(w: FenetreHote): boolean {
  if (w.CapacitorCustomPlatform) return w.CapacitorCustomPlatform.name !== 'web';
  return Boolean(w.androidBridge) || Boolean(w.webkit?.messageHandlers?.bridge);
}

export const SONDES_PAGE: SondesPlateforme = {
  natif: sondeSure(() => typeof window !== 'undefined' && estHoteNatif(window as unknown as FenetreHote)),
  bureau: sondeSure(() => typeof window !== 'undefined' && window[GLOBAL_BUREAU as keyof Window] != null),
};

export const plateforme: Plateforme = detecterPlateforme(SONDES_PAGE);

let hote: Promise<typeof import('./hoteAndroid')> | null = null;

/** The Android host's bridge and its plugins, loaded once, on first use; only that host asks for them. */
export function hoteAndroid(): Promise<typeof import('./hoteAndroid')> {
  hote ??= import('./hoteAndroid');
  return hote;
}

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
  /** The Android host's haptics plugin; only read on that platform. */
  haptique: Pick<typeof Haptics, 'impact' | 'notification'> | null;
  navigateur: { vibrate?: (motif: number | number[]) => boolean } | undefined;
}

function avaler(resultat: unknown): void {
  if (resultat instanceof Promise) resultat.catch(() => {});
}

/** Haptic feedback on a given platform; never throws nor rejects. */
export function vibrerAvec(sur: Plateforme, genre: string, moyens: MoyensVibration): void {
  try {
    if (sur === 'android') {
      const h = moyens.haptique;
      if (!h) return;
      if (genre === 'leger') avaler(h.impact({ style: 'LIGHT' as ImpactStyle }));
      else avaler(h.notification({ type: (genre === 'succes' ? 'SUCCESS' : 'ERROR') as NotificationType }));
      return;
    }
    const nav = moyens.navigateur;
    if (nav && typeof nav.vibrate === 'function') nav.vibrate(genre === 'leger' ? 12 : [10, 40, 10]);
  } catch {
    // Feedback is a nicety: a missing or failing facility changes nothing.
  }
}

export function vibrer(genre: GenreVibration = 'leger'): void {
  const navigateur = typeof navigator === 'undefined' ? undefined : navigator;
  if (plateforme !== 'android') {
    vibrerAvec(plateforme, genre, { haptique: null, navigateur });
    return;
  }
  hoteAndroid().then(
    (h) => vibrerAvec(plateforme, genre, { haptique: h.Haptics, navigateur }),
    () => {},
  );
}
