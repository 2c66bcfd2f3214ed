// HTTP client of the home server, its error type and the server address rules.
import type { Json } from './enregistrements';

/** A JSON object (not an array, not null). */
export function estObjet(v: unknown): v is Json {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

/** A failure of a call to the home server. `statut` 0: no answer, or the address was refused. */
export class ErreurApi extends Error {
  readonly statut: number;
  readonly motif: string;

  constructor(statut: number, motif: string, message: string) {
    super(message);
    this.name = 'ErreurApi';
    this.statut = statut;
    this.motif = motif;
  }
}

export type MethodeHttp = 'GET' | 'POST' | 'PATCH' | 'PUT' | 'DELETE';

/** The `fetch` the client calls; the platform's by default. */
export type FonctionFetch = (url: string, init: RequestInit) => Promise<Response>;

const MESSAGE_RESEAU = 'Serveur injoignable : vérifiez l’adresse et la connexion.';
const MESSAGE_VIDE = 'Saisissez l’adresse du serveur.';
const MESSAGE_HTTPS = 'L’application exige une adresse en https:// (le nom de domaine du NAS).';

function estOctets(corps: unknown): corps is Blob | ArrayBuffer | Uint8Array {
  return (
    (typeof Blob !== 'undefined' && corps instanceof Blob) ||
    corps instanceof ArrayBuffer ||
    corps instanceof Uint8Array
  );
}

export class ClientApi {
  readonly base: string;
  jeton: string | null;
  readonly #fetch: FonctionFetch | undefined;

  constructor(base: string, jeton: string | null = null, fetchPropre?: FonctionFetch) {
    this.base = base;
    this.jeton = jeton;
    this.#fetch = fetchPropre;
  }

  /** Sends one request; the answer's JSON, nothing for 204, null for a body that is not JSON. */
  async requete<T = unknown>(methode: MethodeHttp, chemin: string, corps?: unknown): Promise<T> {
    const entetes: Record<string, string> = { Accept: 'application/json' };
    let envoi: BodyInit | undefined;
    if (corps !== undefined) {
      if (estOctets(corps)) {
        entetes['Content-Type'] = 'application/octet-stream';
        envoi = corps as BodyInit;
      } else {
        entetes['Content-Type'] = 'application/json';
        envoi = JSON.stringify(corps);
      }
    }
    if (this.jeton) entetes['Authorization'] = 'Bearer ' + this.jeton;
    else entetes['X-Ferrow'] = '1';

    const init: RequestInit = {
      method: methode,
      headers: entetes,
      credentials: this.base ? 'omit' : 'same-origin',
    };
    if (envoi !== undefined) init.body = envoi;

    let reponse: Response;
    try {
      const f = this.#fetch ?? ((url: string, i: RequestInit) => fetch(url, i));
      reponse = await f(this.base + chemin, init);
    } catch {
      throw new ErreurApi(0, 'reseau', MESSAGE_RESEAU);
    }
    if (reponse.status === 204) return undefined as T;

    let valeur: unknown = null;
    try {
      const texte = await reponse.text();
      valeur = texte ? JSON.parse(texte) : null;
    } catch {
      valeur = null;
    }
    if (reponse.status < 200 || reponse.status > 299) {
      const detail = estObjet(valeur) ? valeur['detail'] : undefined;
      const motif = estObjet(detail) && typeof detail['motif'] === 'string' ? detail['motif'] : 'erreur';
      const message =
        estObjet(detail) && typeof detail['message'] === 'string' ? detail['message'] : 'Erreur ' + reponse.status;
      throw new ErreurApi(reponse.status, motif, message);
    }
    return valeur as T;
  }

  get<T = unknown>(chemin: string): Promise<T> {
    return this.requete<T>('GET', chemin);
  }

  post<T = unknown>(chemin: string, corps?: unknown): Promise<T> {
    return this.requete<T>('POST', chemin, corps === undefined ? {} : corps);
  }

  patch<T = unknown>(chemin: string, corps: unknown): Promise<T> {
    return this.requete<T>('PATCH', chemin, corps);
  }

  put<T = unknown>(chemin: string, corps: unknown): Promise<T> {
    return this.requete<T>('PUT', chemin, corps);
  }

  supprimer<T = unknown>(chemin: string): Promise<T> {
    return this.requete<T>('DELETE', chemin);
  }

  /** Base of the real-time stream: the server's address with its scheme turned into ws or wss. */
  get urlWebSocket(): string {
    const base = this.base || (typeof location !== 'undefined' ? location.origin : '');
    const schema = /^[A-Za-z][A-Za-z0-9+.-]*:/.exec(base);
    if (!schema) return base;
    const minuscule = schema[0].toLowerCase();
    const reste = base.slice(schema[0].length);
    if (minuscule === 'https:') return 'wss:' + reste;
    if (minuscule === 'http:') return 'ws:' + reste;
    return minuscule + reste;
  }
}

const LOCAL = /^(localhost|127\.0\.0\.1)(:|$)/;
const LOCAL_HTTP = /^http:\/\/(localhost|127\.0\.0\.1)(:|$)/i;

/** Turns a typed server address into the client's base URL, or raises reason `adresse`. */
export function normaliserAdresse(saisie: string): string {
  const texte = saisie.trim().replace(/\/+$/, '');
  if (!texte) throw new ErreurApi(0, 'adresse', MESSAGE_VIDE);
  const complet = /^[A-Za-z]+:\/\//.test(texte) ? texte : (LOCAL.test(texte) ? 'http://' : 'https://') + texte;
  if (!/^https:\/\//i.test(complet) && !LOCAL_HTTP.test(complet)) {
    throw new ErreurApi(0, 'adresse', MESSAGE_HTTPS);
  }
  // The text rules alone would let "http://localhost:1@192.168.1.20" through: the URL parser
  // decides which host is really meant, and user names or passwords are never part of a base.
  let url: URL;
  try {
    url = new URL(complet);
  } catch {
    throw new ErreurApi(0, 'adresse', MESSAGE_HTTPS);
  }
  if (url.username || url.password) throw new ErreurApi(0, 'adresse', MESSAGE_HTTPS);
  const local = url.hostname === 'localhost' || url.hostname === '127.0.0.1';
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && local)) {
    throw new ErreurApi(0, 'adresse', MESSAGE_HTTPS);
  }
  return complet;
}

/** One id as one path segment: escaped so that it can never reach another endpoint. */
export function segment(id: string | number): string {
  const texte = String(id);
  if (texte === '' || texte === '.' || texte === '..') {
    throw new ErreurApi(0, 'identifiant', 'Identifiant invalide.');
  }
  return encodeURIComponent(texte);
}
