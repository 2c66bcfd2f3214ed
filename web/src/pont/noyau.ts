// The page's side of the desktop bridge: invoking native commands, callback channels and
// resource handles. Works only inside the desktop program, which injects the global
// `window.__TARVANE_BUREAU__` into its top frame at document start.
//
// The global sends each call as a POST to "ipc://localhost/<command>" whose body is
// {"cmd": "plugin:<plugin>|<command>", "cle": <the top frame's key>, "args": {...}}; the key
// stays inside the global. The answer is the result as JSON (status 200) or the error as
// text (status 400).

/** The desktop global, frozen by the native side. */
export interface BureauTarvane {
  readonly fenetre: string;
  /** Sends one call to the bridge, with the top frame's key; answers the bridge's response. */
  invoquer(commande: string, args: Record<string, unknown>): Promise<Response>;
  enregistrer(rappel: (index: number, message: unknown) => void): number;
  retirer(id: number): void;
  recevoir(id: number, index: number, message: string): void;
}

declare global {
  interface Window {
    __TARVANE_BUREAU__?: BureauTarvane;
  }
  // eslint-disable-next-line no-var
  var __TARVANE_BUREAU__: BureauTarvane | undefined;
}

function bureau(): BureauTarvane {
  const global = globalThis.__TARVANE_BUREAU__;
  if (!global) throw new Error('le pont du bureau est absent');
  return global;
}

/** Invokes "plugin:<plugin>|<command>"; rejects with the native error text. */
export async function invoquer<T>(commande: string, args: Record<string, unknown> = {}): Promise<T> {
  const reponse = await bureau().invoquer(commande, args);
  const texte = await reponse.text();
  if (!reponse.ok) throw new Error(texte || `${commande} : erreur ${reponse.status}`);
  return (texte === '' ? undefined : JSON.parse(texte)) as T;
}

/** A callback channel: native messages delivered to `onmessage` in the order they were sent. */
export class Canal<T = unknown> {
  readonly id: number;
  #rappel: (message: T) => void = () => {};
  #prochain = 0;
  #enAttente = new Map<number, T>();

  constructor() {
    this.id = bureau().enregistrer((index, message) => this.#recevoir(index, message as T));
  }

  set onmessage(rappel: (message: T) => void) {
    this.#rappel = rappel;
  }

  get onmessage(): (message: T) => void {
    return this.#rappel;
  }

  /** Stops receiving. */
  fermer(): void {
    bureau().retirer(this.id);
  }

  #recevoir(index: number, message: T): void {
    if (!Number.isInteger(index) || index < this.#prochain) return;
    this.#enAttente.set(index, message);
    while (this.#enAttente.has(this.#prochain)) {
      const suivant = this.#enAttente.get(this.#prochain) as T;
      this.#enAttente.delete(this.#prochain);
      this.#prochain += 1;
      this.#rappel(suivant);
    }
  }

  /** How a channel travels inside a command's arguments. */
  toJSON(): string {
    return `__CANAL__:${this.id}`;
  }
}

/** A native object held by number; `fermer` releases it. */
export class Ressource {
  readonly rid: number;

  constructor(rid: number) {
    this.rid = rid;
  }

  async fermer(): Promise<void> {
    await invoquer<void>('plugin:resources|close', { rid: this.rid });
  }
}
