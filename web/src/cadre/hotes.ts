// Hooks into the host the page runs in: the desktop shell's tray event, the
// Android back button and system bars. Each one fails silently: the page works
// the same without them.
import { hoteAndroid } from '../kit/plateforme';

/**
 * Subscribes to the desktop shell's global event "commande-rapide". Resolves
 * to the unsubscribe function, or null when the event module cannot be loaded
 * or the subscription is refused.
 */
export async function ecouterCommandeRapide(rappel: (payload: unknown) => void): Promise<(() => void) | null> {
  try {
    // The shell's event module is loaded on demand, as its own script chunk.
    const { ecouter } = await import('../pont/evenements');
    const desabonner = await ecouter<unknown>('commande-rapide', (e) => rappel(e?.payload));
    return () => {
      desabonner().catch(() => {});
    };
  } catch {
    return null;
  }
}

/** Listens to the Android back button; `retour` answers whether it handled the press. */
export function ecouterRetourAndroid(retour: () => boolean): () => void {
  let fini = false;
  let poignee: { remove(): Promise<void> } | null = null;
  hoteAndroid()
    .then(({ App }) =>
      App.addListener('backButton', () => {
        if (retour()) return;
        App.minimizeApp().catch(() => {});
      }),
    )
    .then((p) => {
      if (fini) p.remove().catch(() => {});
      else poignee = p;
    })
    .catch(() => {});
  return () => {
    fini = true;
    poignee?.remove().catch(() => {});
  };
}

/** Asks the Android host for system bars that suit a dark or a light interface. */
export function styleBarresSysteme(sombre: boolean): void {
  // A host without system bars refuses; nothing to do.
  hoteAndroid()
    .then(({ StatusBar, Style }) => StatusBar.setStyle({ style: sombre ? Style.Dark : Style.Light }))
    .catch(() => {});
}
