// Test support: a desktop global and a bridge transport whose answers the test makes.
import { vi } from 'vitest';
import type { BureauTarvane } from './noyau';

/** One call as the page sends it to the bridge. */
export interface Appel {
  cmd: string;
  cle: string;
  args: Record<string, unknown>;
}

export interface Requete {
  adresse: string;
  corps: Appel;
}

export type Repondre = (appel: Appel, bureau: BureauTarvane) => { statut: number; corps: string };

/** The key the test global adds to every call, as the native one adds its own. */
const CLE_FACTICE = 'cle-du-haut';

/**
 * Installs `window.__TARVANE_BUREAU__`, whose `invoquer` writes each call as the native
 * global does, and a `fetch` that records each call and answers with `repondre`.
 */
export function installerBureau(repondre: Repondre) {
  const rappels = new Map<number, (index: number, message: unknown) => void>();
  let suivant = 1;
  const bureau: BureauTarvane = {
    fenetre: 'main',
    invoquer(commande, args) {
      return fetch('ipc://localhost/' + encodeURIComponent(commande), {
        method: 'POST',
        body: JSON.stringify({ cmd: commande, cle: CLE_FACTICE, args }),
      });
    },
    enregistrer(rappel) {
      const id = suivant++;
      rappels.set(id, rappel);
      return id;
    },
    retirer(id) {
      rappels.delete(id);
    },
    recevoir(id, index, message) {
      rappels.get(id)?.(index, JSON.parse(message));
    },
  };
  const requetes: Requete[] = [];
  vi.stubGlobal('__TARVANE_BUREAU__', bureau);
  vi.stubGlobal('fetch', async (adresse: string, init: RequestInit) => {
    const corps = JSON.parse(String(init.body)) as Appel;
    requetes.push({ adresse, corps });
    const r = repondre(corps, bureau);
    return new Response(r.corps, { status: r.statut });
  });
  return { bureau, requetes, appels: () => requetes.map((r) => r.corps), rappels };
}
