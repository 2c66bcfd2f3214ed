// Native events through the desktop bridge.
import { Canal, invoquer } from './noyau';

export interface Evenement<T> {
  event: string;
  payload: T;
  id: number;
}

/**
 * Listens to `evenement` (every event of that name, or with `cible` also those sent to that
 * window label). Answers the function that stops listening.
 */
export async function ecouter<T>(
  evenement: string,
  rappel: (e: { event: string; payload: T }) => void,
  options?: { cible?: string },
): Promise<() => Promise<void>> {
  const canal = new Canal<Evenement<T>>();
  canal.onmessage = (e) => rappel({ event: e.event, payload: e.payload });
  let id: number;
  try {
    id = await invoquer<number>('plugin:event|listen', {
      evenement,
      cible: options?.cible ?? null,
      canal,
    });
  } catch (erreur) {
    canal.fermer();
    throw erreur;
  }
  return async () => {
    canal.fermer();
    await invoquer<void>('plugin:event|unlisten', { evenement, id });
  };
}

/** Sends an event to every listener, native or page. */
export async function emettre(evenement: string, payload?: unknown): Promise<void> {
  await invoquer<void>('plugin:event|emit', { evenement, charge: payload ?? null });
}
