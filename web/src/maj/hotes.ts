// How each host updates the page's program: the desktop shell's signed
// self-update and relaunch, the Android host's native HTTP and its plugin
// `MiseAJour`, the web site's `version.json` and reload. The update store
// sees only these interfaces; tests give it their own.
import { hoteAndroid } from '../kit/plateforme';
import type { Abonnement } from '../kit/hoteAndroid';
import { verifier as verifierBureau, type EvenementTelechargement } from '../pont/majauto';
import { ouvrirUrl } from '../pont/ouvreur';
import { relancer } from '../pont/relance';
import type { PaquetAndroid } from './versions';

export type { Abonnement, EvenementTelechargement };

/** The update handle the desktop shell's check answers. */
export interface MiseAJourBureau {
  readonly version: string;
  readonly body: string;
  readonly date: string | null;
  telechargerEtInstaller(surEvenement: (e: EvenementTelechargement) => void): Promise<void>;
  /** Releases the native handle. */
  fermer(): Promise<void>;
}

export interface HoteBureau {
  verifier(): Promise<MiseAJourBureau | null>;
  ouvrirUrl(url: string): Promise<void>;
  relancer(): Promise<void>;
}

export interface HoteAndroid {
  /** A GET through the host's native HTTP, JSON expected (the body may come as text). */
  lire(url: string): Promise<{ status: number; data: unknown }>;
  /** Resolves once the package is downloaded, checked and handed to the system installer. */
  installer(paquet: PaquetAndroid): Promise<void>;
  /** The plugin's event `progression`: a percentage, negative when the size is unknown. */
  suivreProgression(rappel: (e: { pourcentage: number }) => void): Promise<Abonnement>;
  /** The application comes back to the foreground. */
  auRetour(rappel: () => void): Promise<Abonnement>;
}

export interface HoteWeb {
  /** Fetches an address relative to the page, bypassing every cache. */
  lire(url: string): Promise<{ ok: boolean; status: number; json(): Promise<unknown> }>;
  recharger(): void;
}

export interface Hotes {
  bureau: HoteBureau;
  android: HoteAndroid;
  web: HoteWeb;
}

export const HOTES: Hotes = {
  bureau: { verifier: verifierBureau, ouvrirUrl, relancer },
  // The plugins are registered by the page's start-up inside the Android host.
  android: {
    lire: (url) => hoteAndroid().then((h) => h.CapacitorHttp.get({ url, responseType: 'json' })),
    installer: (paquet) => hoteAndroid().then((h) => h.MiseAJour.installer(paquet)),
    suivreProgression: (rappel) => hoteAndroid().then((h) => h.MiseAJour.addListener('progression', rappel)),
    auRetour: (rappel) => hoteAndroid().then((h) => h.App.addListener('resume', rappel)),
  },
  web: {
    lire: (url) => fetch(url, { cache: 'no-store' }),
    recharger: () => location.reload(),
  },
};
