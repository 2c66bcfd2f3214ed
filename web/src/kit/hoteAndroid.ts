// The Android host's bridge: Capacitor with the plugins the page uses, registered when this
// module loads. Only the Android host loads it (`hoteAndroid` in the platform module), so
// the desktop program and the web site never fetch it.
import { CapacitorHttp, registerPlugin } from '@capacitor/core';
import { App } from '@capacitor/app';
import { Haptics } from '@capacitor/haptics';
import { StatusBar, Style } from '@capacitor/status-bar';
import type { PaquetAndroid } from '../maj/versions';

export interface Abonnement {
  remove(): Promise<void>;
}

interface GreffonMiseAJour {
  installer(options: PaquetAndroid): Promise<void>;
  addListener(evenement: 'progression', rappel: (e: { pourcentage: number }) => void): Promise<Abonnement>;
}

/** The Android application's own update plugin. */
const MiseAJour = registerPlugin<GreffonMiseAJour>('MiseAJour');

export { App, CapacitorHttp, Haptics, MiseAJour, StatusBar, Style };
