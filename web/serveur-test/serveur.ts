// A home server for tests and for trying the program by hand: every endpoint the page calls,
// the real-time stream, boards simulated in memory. Listens on 127.0.0.1 only.
import { createServer, type IncomingMessage, type ServerResponse } from 'node:http';
import { generateKeyPairSync, type KeyObject } from 'node:crypto';
import { readFile, realpath } from 'node:fs/promises';
import { extname, join, resolve, sep } from 'node:path';
import type { AddressInfo } from 'node:net';
import { WebSocketServer, type WebSocket } from 'ws';
import { cleJour, prochainesOccurrences, occurrenceRegle, regimeDuJour } from '../src/kit/calendrier';
import { versPeriode, versRegle, versReglagesPlanning } from '../src/serveur/enregistrementsPlanning';
import type { Action } from '../src/kit/typesPlanning';
import { estObjet } from '../src/serveur/enregistrements';
import {
  etatInitial,
  PERMISSIONS_MEMBRE,
  type CompteTest,
  type EtatServeurTest,
  type FoyerTest,
  type Json,
  type SessionTest,
} from './donnees';
import { semerFoyerNombreux } from './foyerNombreux';
import {
  codeInvitation,
  codeSecours,
  comparerVersions,
  empreinte,
  fabriquerPaquet,
  hacherMotDePasse,
  jetonAleatoire,
  lirePaquet,
  pasDuCode,
  secretTotp,
  verifierMotDePasse,
  type Manifeste,
} from './outils';

/** Origin of the pages of the desktop program, which calls the server from another origin. */
export const ORIGINE_BUREAU = 'tarvane://localhost';

export interface OptionsServeurTest {
  /** 0 picks a free port. */
  port?: number;
  /** Origins allowed to call the API from another origin; the desktop program's alone by default. */
  origines?: string[];
  /** Multiplies every simulated delay (boards, timers, updates): 0.05 makes them twenty times faster. */
  facteurTemps?: number;
  /** Key that signs the accepted firmware packages; a fresh one by default. */
  clePaquets?: { publique: KeyObject; privee: KeyObject };
  /** Folder of a built web interface to serve at "/" (the web platform). */
  statique?: string;
  /**
   * Also answers the control interface over HTTP under "/__controle/" (for test programs that
   * start the server as a separate process); each call must carry the header "X-Controle: 1".
   */
  controleHttp?: boolean;
  /**
   * Replaces the household's shutters by this many, in twenty rooms and ten groups (see
   * `semerFoyerNombreux`); the household of five shutters when absent. Kept across resets.
   */
  foyer?: number;
  /** Changes the fresh state before the server starts. */
  semer?: (etat: EtatServeurTest) => void;
}

export interface RequeteJournalisee {
  methode: string;
  chemin: string;
  entetes: Record<string, string | string[] | undefined>;
  corps: Buffer;
  le: number;
}

export interface Forcage {
  methode?: string;
  /** The path without its query, or a pattern tested against the path with its query. */
  chemin: string | RegExp;
  statut?: number;
  /** JSON body of the forced answer. */
  corps?: unknown;
  /** Raw text body of the forced answer (instead of `corps`). */
  brut?: string;
  /** Waits this long before answering (forced or not). */
  delai?: number;
}

export interface ControleServeurTest {
  /** The live state; tests may change it directly. */
  readonly etat: EtatServeurTest;
  reinitialiser(semer?: (etat: EtatServeurTest) => void): Promise<void>;
  /** Sends a message (an object as JSON, a text as it is) to every open stream of the household. */
  injecter(message: unknown, foyerId?: string): void;
  /** Drops every open stream. */
  couperSockets(): void;
  /** While set, stream connections are refused at the handshake. */
  refuserSockets(refus: boolean): void;
  /** The next request that matches gets this answer (or this delay). */
  forcer(forcage: Forcage): void;
  carteHorsLigne(carteId: string, horsLigne?: boolean): void;
  declencherMinuterie(id: string): void;
  readonly requetes: RequeteJournalisee[];
  viderRequetes(): void;
  /** Number of authenticated open streams. */
  sockets(): number;
  /** Number of stream handshakes attempted since the start or the last reset, refused ones included. */
  tentativesSockets(): number;
  /** Number of streams admitted (authenticated) since the start or the last reset. */
  admissionsSockets(): number;
  /**
   * Restarts the server as a home server restarts with its database: drops every connection,
   * stops listening for `pause` ms, then listens again on the same port with the same state.
   */
  redemarrer(pause: number): Promise<void>;
  /** Texts the streams received from pages. */
  readonly messagesRecus: string[];
  signerPaquet(manifeste: Manifeste, contenu?: Uint8Array): Buffer;
  readonly clePublique: KeyObject;
}

export interface ServeurTest {
  adresse: string;
  port: number;
  controle: ControleServeurTest;
  arreter(): Promise<void>;
}

class Refus extends Error {
  constructor(
    readonly statut: number,
    readonly motif: string,
    message: string,
  ) {
    super(message);
  }
}

interface Contexte {
  req: IncomingMessage;
  res: ServerResponse;
  params: string[];
  query: URLSearchParams;
  corps: Buffer;
  session: SessionTest | null;
  compte: CompteTest | null;
  json(): Json;
}

interface Route {
  methode: string;
  motif: string[];
  gerer: (c: Contexte) => Promise<unknown> | unknown;
}

interface SocketSuivie {
  ws: WebSocket;
  foyerId: string;
  compteId: string | null;
}

const SANS_REPONSE = Symbol('sans réponse');
const MIME: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
  '.png': 'image/png',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
};

function maintenantIso(): string {
  return new Date().toISOString();
}

function entier(v: unknown): number | null {
  return typeof v === 'number' && Number.isInteger(v) ? v : null;
}


function lireCookie(req: IncomingMessage, nom: string): string | null {
  for (const morceau of (req.headers.cookie ?? '').split(';')) {
    const [k, ...v] = morceau.trim().split('=');
    if (k !== nom) continue;
    // A badly escaped cookie is no session, never a failure of the request or of the stream.
    try {
      return decodeURIComponent(v.join('='));
    } catch {
      return null;
    }
  }
  return null;
}

function droit(foyer: FoyerTest, compteId: string, nom: string): boolean {
  const m = foyer.membres.find((x) => x.utilisateurId === compteId);
  return !!m && (m.role === 'admin' || m.permissions[nom] === true);
}

function peutCommander(foyer: FoyerTest, compteId: string | null, voletId: string): boolean {
  if (compteId === null) return true;
  const m = foyer.membres.find((x) => x.utilisateurId === compteId);
  if (!m) return false;
  const c = m.permissions['commander'];
  return m.role === 'admin' || c === 'tous' || (Array.isArray(c) && c.includes(voletId));
}

const COOKIE = 'fv_session';

export async function demarrerServeurTest(options: OptionsServeurTest = {}): Promise<ServeurTest> {
  const f = options.facteurTemps ?? 1;
  const origines = new Set(options.origines ?? [ORIGINE_BUREAU]);
  const cles = options.clePaquets ?? (() => {
    const k = generateKeyPairSync('ed25519');
    return { publique: k.publicKey, privee: k.privateKey };
  })();
  const etatNeuf = async (semer?: (etat: EtatServeurTest) => void): Promise<EtatServeurTest> => {
    const e = await etatInitial();
    if (options.foyer !== undefined) semerFoyerNombreux(e, options.foyer);
    semer?.(e);
    return e;
  };
  let etat = await etatNeuf(options.semer);
  const contenus = new Map<string, Buffer>();
  const minuteurs = new Set<ReturnType<typeof setTimeout>>();
  const minuteursMinuteries = new Map<string, ReturnType<typeof setTimeout>>();
  /** Who programmed each timer: it fires with that member's rights, never more. */
  const auteursMinuteries = new Map<string, string>();
  const forcages: Forcage[] = [];
  const requetes: RequeteJournalisee[] = [];
  const messagesRecus: string[] = [];
  const suivies = new Set<SocketSuivie>();
  let refusSockets = false;
  let tentatives = 0;
  let admissions = 0;
  let adresse = '';

  function plus_tard(ms: number, fn: () => void): ReturnType<typeof setTimeout> {
    const t = setTimeout(() => {
      minuteurs.delete(t);
      fn();
    }, ms * f);
    minuteurs.add(t);
    return t;
  }

  function nouvelId(prefixe: string): string {
    return `${prefixe}-${++etat.compteur}`;
  }

  // ---- stream

  function envoyer(s: SocketSuivie, message: unknown) {
    if (s.ws.readyState === s.ws.OPEN) s.ws.send(typeof message === 'string' ? message : JSON.stringify(message));
  }

  function diffuser(foyer: FoyerTest, message: Json, filtre?: (compteId: string) => boolean) {
    for (const s of suivies) {
      if (s.foyerId !== foyer.id || s.compteId === null) continue;
      if (filtre && !filtre(s.compteId)) continue;
      envoyer(s, message);
    }
  }

  function journaliser(foyer: FoyerTest, e: Omit<Json, 'id' | 'le'>): Json {
    const entree: Json = {
      id: nouvelId('e'),
      le: maintenantIso(),
      source: 'admin',
      utilisateur_id: null,
      carte_id: null,
      details: null,
      ...e,
    };
    foyer.journal.push(entree);
    diffuser(foyer, { type: 'journal', evenement: entree }, (id) => droit(foyer, id, 'voir_journal'));
    return entree;
  }

  function carteJson(foyer: FoyerTest, carte: Json): Json {
    return { ...carte, volets: foyer.volets.filter((v) => v['carte_id'] === carte['id']) };
  }

  function diffuserCarte(foyer: FoyerTest, carte: Json) {
    diffuser(foyer, { type: 'carte', carte: carteJson(foyer, carte) });
  }

  // ---- boards

  function nomCible(foyer: FoyerTest, cible: Json): string {
    const id = cible['id'];
    switch (cible['type']) {
      case 'volet':
        return String(foyer.volets.find((v) => v['id'] === id)?.['nom'] ?? 'Volet');
      case 'groupe':
        return String(foyer.groupes.find((g) => g['id'] === id)?.['nom'] ?? 'Groupe') + ' groupé';
      case 'piece':
        return String(foyer.pieces.find((p) => p['id'] === id)?.['nom'] ?? 'Pièce');
      default:
        return 'Tous';
    }
  }

  function resoudre(foyer: FoyerTest, cible: Json): string[] {
    const id = cible['id'];
    switch (cible['type']) {
      case 'tous':
        return foyer.volets.map((v) => String(v['id']));
      case 'volet':
        if (!foyer.volets.some((v) => v['id'] === id)) throw new Refus(404, 'cible_inconnue', 'Ce volet n’existe plus.');
        return [String(id)];
      case 'groupe': {
        const g = foyer.groupes.find((x) => x['id'] === id);
        if (!g) throw new Refus(404, 'cible_inconnue', 'Ce groupe n’existe plus.');
        return (g['volets'] as string[]).filter((v) => foyer.volets.some((x) => x['id'] === v));
      }
      case 'piece':
        if (!foyer.pieces.some((p) => p['id'] === id)) throw new Refus(404, 'cible_inconnue', 'Cette pièce n’existe plus.');
        return foyer.volets.filter((v) => v['piece_id'] === id).map((v) => String(v['id']));
      default:
        throw new Refus(400, 'cible_invalide', 'Cible invalide.');
    }
  }

  function lireCible(v: unknown): Json {
    if (!estObjet(v) || !['tous', 'piece', 'groupe', 'volet'].includes(String(v['type']))) {
      throw new Refus(400, 'cible_invalide', 'Cible invalide.');
    }
    if (v['type'] !== 'tous' && typeof v['id'] !== 'string') throw new Refus(400, 'cible_invalide', 'Cible invalide.');
    return v['type'] === 'tous' ? { type: 'tous' } : { type: v['type'], id: v['id'] };
  }

  function lireAction(v: unknown): Action {
    if (v !== 'monter' && v !== 'descendre') throw new Refus(400, 'action_invalide', 'Action invalide.');
    return v;
  }

  /** Runs a command like the boards do; returns its record as first answered. */
  function executer(foyer: FoyerTest, cible: Json, action: Action, source: string, compteId: string | null): Json {
    const ids = resoudre(foyer, cible);
    const commande: Json = {
      id: nouvelId('cmd'),
      libelle: nomCible(foyer, cible) + ' · ' + action,
      etat: 'envoyee',
      cible,
      action,
      source,
      cree_le: maintenantIso(),
      canaux: ids.map((id) =>
        peutCommander(foyer, compteId, id)
          ? { volet_id: id, etat: 'envoyee', erreur: null }
          : { volet_id: id, etat: 'refusee', erreur: 'non autorisé' },
      ),
    };
    const canaux = commande['canaux'] as Json[];
    const copie = (): Json => ({ ...commande, canaux: canaux.map((c) => ({ ...c })) });
    const annoncer = () => diffuser(foyer, { type: 'commande', commande: copie() });
    const terminer = () => {
      if (canaux.some((c) => c['etat'] !== 'executee' && c['etat'] !== 'erreur' && c['etat'] !== 'refusee')) return;
      const faits = canaux.filter((c) => c['etat'] === 'executee').length;
      commande['etat'] = faits === canaux.length ? 'executee' : faits === 0 ? 'erreur' : 'partielle';
      annoncer();
      const erreur = canaux.find((c) => c['erreur'])?.['erreur'] ?? null;
      const details: Json = { etat: commande['etat'], action, volets: ids };
      if (erreur) details['erreur'] = erreur;
      journaliser(foyer, {
        source,
        // An automation acts with its author's rights but is nobody's own action.
        utilisateur_id: source === 'automatisme' ? null : compteId,
        type: 'commande',
        texte: commande['libelle'],
        details,
      });
    };

    const parCarte = new Map<string, Json[]>();
    for (const c of canaux) {
      if (c['etat'] === 'refusee') continue;
      const carteId = String(foyer.volets.find((v) => v['id'] === c['volet_id'])?.['carte_id']);
      if (!parCarte.has(carteId)) parCarte.set(carteId, []);
      parCarte.get(carteId)!.push(c);
    }
    if (parCarte.size === 0) terminer();
    for (const [carteId, lesCanaux] of parCarte) {
      const carte = foyer.cartes.find((c) => c['id'] === carteId);
      if (!carte || carte['en_ligne'] !== true) {
        plus_tard(1600, () => {
          for (const c of lesCanaux) {
            c['etat'] = 'erreur';
            c['erreur'] = 'carte hors ligne';
          }
          annoncer();
          terminer();
        });
        continue;
      }
      const impulsion = Number(carte['impulsion_ms']);
      const delai = Number(carte['delai_volets_ms']);
      const u = 160;
      plus_tard(u, () => {
        for (const c of lesCanaux) c['etat'] = 'recue';
        commande['etat'] = 'en_cours';
        annoncer();
      });
      lesCanaux.forEach((c, k) => {
        plus_tard(u + k * delai, () => {
          const v = foyer.volets.find((x) => x['id'] === c['volet_id']);
          if (v) {
            v['derniere_action'] = action;
            v['derniere_action_le'] = maintenantIso();
            v['derniere_source'] = source;
            diffuser(foyer, { type: 'volet', volet: { ...v } });
          }
        });
        plus_tard(u + k * delai + impulsion, () => {
          c['etat'] = 'executee';
          annoncer();
          terminer();
        });
      });
    }
    return copie();
  }

  function miseAJour(foyer: FoyerTest, carte: Json, paquet: { id: string; version: string }) {
    const maj: Json = {
      carte_id: carte['id'],
      etape: 'telechargement',
      terminee: false,
      progression: 0,
      erreur: null,
      version_cible: paquet.version,
    };
    foyer.majs[String(carte['id'])] = maj;
    const annoncer = () => diffuser(foyer, { type: 'maj', maj: { ...maj } });
    const echec = foyer.echecMaj;
    foyer.echecMaj = null;
    [25, 50, 75, 100].forEach((p, i) =>
      plus_tard(200 * (i + 1), () => {
        maj['progression'] = p;
        annoncer();
      }),
    );
    plus_tard(1000, () => {
      maj['etape'] = 'verification';
      annoncer();
    });
    plus_tard(1400, () => {
      if (echec && (echec.etape === 'refusee' || echec.etape === 'echec')) {
        Object.assign(maj, { etape: echec.etape, terminee: true, erreur: echec.erreur });
        annoncer();
        return;
      }
      maj['etape'] = 'installee';
      carte['en_ligne'] = false;
      annoncer();
      diffuserCarte(foyer, carte);
    });
    plus_tard(2400, () => {
      if (echec && (echec.etape === 'refusee' || echec.etape === 'echec')) return;
      carte['en_ligne'] = true;
      carte['demarree_le'] = maintenantIso();
      carte['vu_le'] = maintenantIso();
      if (echec) Object.assign(maj, { etape: echec.etape, terminee: true, erreur: echec.erreur });
      else {
        carte['firmware'] = paquet.version;
        Object.assign(maj, { etape: 'reussie', terminee: true });
      }
      annoncer();
      diffuserCarte(foyer, carte);
      journaliser(foyer, {
        source: 'carte',
        carte_id: carte['id'],
        type: 'carte',
        texte: echec ? 'Mise à jour annulée' : 'Firmware mis à jour en ' + paquet.version,
        details: echec ? { erreur: echec.erreur } : null,
      });
    });
  }

  function programmerMinuterie(foyer: FoyerTest, m: Json) {
    // The due time already carries the time factor.
    const restant = Math.max(0, Date.parse(String(m['echeance'])) - Date.now());
    const t = setTimeout(() => declencher(foyer, String(m['id'])), restant);
    minuteursMinuteries.set(String(m['id']), t);
  }

  function declencher(foyer: FoyerTest, id: string) {
    const t = minuteursMinuteries.get(id);
    if (t) clearTimeout(t);
    minuteursMinuteries.delete(id);
    const i = foyer.minuteries.findIndex((m) => m['id'] === id);
    if (i < 0) return;
    const [m] = foyer.minuteries.splice(i, 1);
    const auteur = auteursMinuteries.get(id) ?? null;
    auteursMinuteries.delete(id);
    try {
      executer(foyer, m!['cible'] as Json, m!['action'] as Action, 'automatisme', auteur);
    } catch {
      // The target vanished meanwhile: nothing to move.
    }
  }

  // ---- planning computations (the same rules as the page's)

  function planningDe(foyer: FoyerTest) {
    return {
      regles: foyer.regles.map(versRegle),
      reglages: versReglagesPlanning(foyer.reglages),
      periodes: foyer.periodes.map(versPeriode),
    };
  }

  function occurrenceServeur(foyer: FoyerTest, o: ReturnType<typeof prochainesOccurrences>[number]): Json {
    const d = new Date(o.date);
    const date = d.getFullYear() * 10000 + (d.getMonth() + 1) * 100 + d.getDate();
    const r: Json = { regle_id: o.regle.id, date, minute: o.minutes, alea: o.aleatoire, borne: o.borne };
    const jour = foyer.reglages['grasse_jour'];
    const grasse = entier(foyer.reglages['grasse_minute']);
    if (jour === cleJour(d) && grasse !== null && o.regle.action === 'monter' && o.minutes < grasse) {
      Object.assign(r, { minute: grasse, alea: 0, borne: 'grasse_matinee' });
    }
    return r;
  }

  function regimeServeur(foyer: FoyerTest, jour: Date): Json {
    const p = planningDe(foyer);
    const r = regimeDuJour(jour, p.reglages, p.periodes);
    return { regime: r.type, ferie: r.nom ?? null };
  }

  // ---- authentication

  function creerSession(compte: CompteTest, client: string, appareil: string, req: IncomingMessage): { jeton: string; session: SessionTest } {
    const jeton = jetonAleatoire();
    const session: SessionTest = {
      id: nouvelId('sess'),
      empreinteJeton: empreinte(jeton),
      utilisateurId: compte.id,
      appareil,
      client: ['web', 'android', 'bureau'].includes(client) ? client : 'api',
      ip: req.socket.remoteAddress ?? '',
      derniere_activite: maintenantIso(),
    };
    etat.sessions.push(session);
    return { jeton, session };
  }

  function utilisateurJson(compte: CompteTest): Json {
    return {
      id: compte.id,
      nom: compte.nom,
      email: compte.email,
      totp_actif: compte.totpActif,
      couleur: compte.couleur,
      avatar: compte.avatar,
      foyers: etat.foyers
        .filter((fo) => fo.membres.some((m) => m.utilisateurId === compte.id))
        .map((fo) => {
          const m = fo.membres.find((x) => x.utilisateurId === compte.id)!;
          return { id: fo.id, nom: fo.nom, role: m.role, permissions: { ...m.permissions }, totp_obligatoire: fo.totp_obligatoire };
        }),
    };
  }

  function ouvrir(c: Contexte, compte: CompteTest, client: string, appareil: string): Json {
    const { jeton } = creerSession(compte, client, appareil, c.req);
    if (client === 'web') {
      c.res.setHeader('Set-Cookie', `${COOKIE}=${jeton}; HttpOnly; SameSite=Strict; Path=/`);
    }
    return { jeton, utilisateur: utilisateurJson(compte) };
  }

  function exigerCompte(c: Contexte): CompteTest {
    if (!c.compte) throw new Refus(401, 'non_authentifie', 'Session expirée : reconnectez-vous.');
    return c.compte;
  }

  function exigerFoyer(c: Contexte): FoyerTest {
    const compte = exigerCompte(c);
    const foyer = etat.foyers.find((x) => x.id === c.params[0]);
    if (!foyer || !foyer.membres.some((m) => m.utilisateurId === compte.id)) {
      throw new Refus(404, 'foyer_inconnu', 'Foyer introuvable.');
    }
    if (foyer.totp_obligatoire && !compte.totpActif) {
      throw new Refus(403, 'totp_obligatoire', 'Ce foyer exige la validation en deux étapes : activez-la pour continuer.');
    }
    return foyer;
  }

  function exigerDroit(c: Contexte, nom: string): FoyerTest {
    const foyer = exigerFoyer(c);
    if (!droit(foyer, c.compte!.id, nom)) throw new Refus(403, 'interdit', 'Vous n’avez pas le droit de faire cela.');
    return foyer;
  }

  function exigerAdmin(c: Contexte): FoyerTest {
    const foyer = exigerFoyer(c);
    const m = foyer.membres.find((x) => x.utilisateurId === c.compte!.id);
    if (m?.role !== 'admin') throw new Refus(403, 'interdit', 'Réservé aux administrateurs du foyer.');
    return foyer;
  }

  function trouver<T extends Json | { id: string }>(liste: T[], id: string | undefined, message: string): T {
    const x = liste.find((e) => (e as Json)['id'] === id);
    if (!x) throw new Refus(404, 'introuvable', message);
    return x;
  }

  function verifierSecondFacteur(compte: CompteTest, code: unknown): boolean {
    if (typeof code !== 'string') return false;
    const propre = code.trim().toUpperCase();
    if (/^\d{6}$/.test(propre) && compte.totpSecret) {
      const pas = pasDuCode(compte.totpSecret, propre);
      if (pas !== null && pas > compte.dernierPasTotp) {
        compte.dernierPasTotp = pas;
        return true;
      }
      return false;
    }
    if (/^[A-Z2-7]{4}-[A-Z2-7]{4}$/.test(propre)) {
      const i = compte.codesSecours.indexOf(empreinte(propre));
      if (i >= 0) {
        compte.codesSecours.splice(i, 1);
        return true;
      }
    }
    return false;
  }

  function membreJson(foyer: FoyerTest, utilisateurId: string): Json {
    const m = foyer.membres.find((x) => x.utilisateurId === utilisateurId)!;
    const compte = etat.comptes.find((x) => x.id === utilisateurId);
    return {
      utilisateur_id: utilisateurId,
      nom: compte?.nom ?? '',
      email: compte?.email ?? '',
      role: m.role,
      permissions: { ...m.permissions },
      totp_actif: compte?.totpActif ?? false,
      couleur: compte?.couleur ?? '',
      avatar: compte?.avatar ?? null,
      vu_le: compte?.vuLe ?? null,
    };
  }

  function lirePermissions(v: unknown): Json {
    if (!estObjet(v)) throw new Refus(400, 'permissions_invalides', 'Permissions invalides.');
    const c = v['commander'];
    if (c !== 'tous' && !(Array.isArray(c) && c.every((x) => typeof x === 'string'))) {
      throw new Refus(400, 'permissions_invalides', 'Permissions invalides.');
    }
    const p: Json = { commander: c };
    for (const k of ['voir_journal', 'modifier_horaires', 'gerer_cartes', 'gerer_membres']) {
      if (typeof v[k] !== 'boolean') throw new Refus(400, 'permissions_invalides', 'Permissions invalides.');
      p[k] = v[k];
    }
    return p;
  }

  function lireRegle(j: Json): Json {
    const ok =
      typeof j['nom'] === 'string' &&
      entier(j['jours']) !== null &&
      (j['jours'] as number) >= 0 &&
      (j['jours'] as number) <= 127 &&
      ['heure', 'lever', 'coucher'].includes(String(j['declencheur'])) &&
      ['hebdo', 'periode', 'feries'].includes(String(j['planning'])) &&
      typeof j['active'] === 'boolean';
    if (!ok) throw new Refus(400, 'regle_invalide', 'Règle invalide.');
    return {
      nom: j['nom'],
      cible: lireCible(j['cible']),
      action: lireAction(j['action']),
      jours: j['jours'],
      declencheur: j['declencheur'],
      heure: entier(j['heure']),
      decalage_min: entier(j['decalage_min']) ?? 0,
      pas_avant: entier(j['pas_avant']),
      pas_apres: entier(j['pas_apres']),
      aleatoire_min: entier(j['aleatoire_min']) ?? 0,
      active: j['active'],
      planning: j['planning'],
      periode_id: typeof j['periode_id'] === 'string' ? j['periode_id'] : null,
    };
  }

  function lirePeriode(j: Json): Json {
    const jour = /^\d{4}-\d{2}-\d{2}$/;
    const ok =
      typeof j['nom'] === 'string' &&
      jour.test(String(j['debut'])) &&
      jour.test(String(j['fin'])) &&
      String(j['debut']) <= String(j['fin']) &&
      ['vacances', 'desactive', 'alternatif'].includes(String(j['comportement']));
    if (!ok) throw new Refus(400, 'periode_invalide', 'Période invalide.');
    return { nom: j['nom'], debut: j['debut'], fin: j['fin'], comportement: j['comportement'], aleatoire_min: entier(j['aleatoire_min']) ?? 0 };
  }

  function lireScene(j: Json): Json {
    const pas = j['pas'];
    if (
      typeof j['nom'] !== 'string' ||
      !['soiree', 'matin', 'cinema', 'absence'].includes(String(j['icone'])) ||
      !Array.isArray(pas) ||
      pas.length < 1 ||
      pas.length > 10
    ) {
      throw new Refus(400, 'scene_invalide', 'Scène invalide.');
    }
    return {
      nom: j['nom'],
      icone: j['icone'],
      pas: pas.map((p) => ({ cible: lireCible(estObjet(p) ? p['cible'] : null), action: lireAction(estObjet(p) ? p['action'] : null) })),
    };
  }

  // ---- routes

  const routes: Route[] = [];
  const route = (methode: string, chemin: string, gerer: Route['gerer']) =>
    routes.push({ methode, motif: chemin.split('/').filter(Boolean), gerer });

  route('GET', '/api/v1/sante', () => ({ etat: 'ok' }));

  route('POST', '/api/v1/auth/connexion', async (c) => {
    const j = c.json();
    const compte = etat.comptes.find((x) => x.email.toLowerCase() === String(j['email'] ?? '').trim().toLowerCase());
    const ok = compte && (await verifierMotDePasse(String(j['mot_de_passe'] ?? ''), compte.motDePasse));
    if (!compte || !ok) throw new Refus(401, 'identifiants', 'E-mail ou mot de passe incorrect.');
    const client = String(j['client'] ?? 'web');
    const appareil = String(j['appareil'] ?? '');
    if (compte.totpActif) {
      const jeton = jetonAleatoire();
      etat.attentes.push({ empreinteJeton: empreinte(jeton), utilisateurId: compte.id, client, appareil, expire: Date.now() + 300_000, essais: 0 });
      return { etape: 'totp', jeton };
    }
    return ouvrir(c, compte, client, appareil);
  });

  route('POST', '/api/v1/auth/totp', (c) => {
    const jeton = /^Bearer (.+)$/.exec(c.req.headers.authorization ?? '')?.[1];
    const attente = jeton ? etat.attentes.find((a) => a.empreinteJeton === empreinte(jeton)) : undefined;
    if (!attente || attente.expire < Date.now() || attente.essais >= 5) {
      throw new Refus(401, 'attente_expiree', 'La connexion a expiré : recommencez.');
    }
    const compte = etat.comptes.find((x) => x.id === attente.utilisateurId)!;
    if (!verifierSecondFacteur(compte, c.json()['code'])) {
      attente.essais++;
      throw new Refus(401, 'code_invalide', 'Code incorrect.');
    }
    etat.attentes = etat.attentes.filter((a) => a !== attente);
    return ouvrir(c, compte, attente.client, attente.appareil);
  });

  route('POST', '/api/v1/auth/inscription', async (c) => {
    const j = c.json();
    const code = String(j['code_invitation'] ?? '').trim().toUpperCase();
    let trouvee: { foyer: FoyerTest; invitation: FoyerTest['invitations'][number] } | null = null;
    for (const foyer of etat.foyers) {
      const invitation = foyer.invitations.find((i) => i.empreinteCode === empreinte(code));
      if (invitation) trouvee = { foyer, invitation };
    }
    if (!trouvee || trouvee.invitation.utilisee || trouvee.invitation.expireLe < Date.now()) {
      throw new Refus(400, 'invitation_invalide', 'Invitation invalide ou expirée.');
    }
    const email = String(j['email'] ?? '').trim();
    const nom = String(j['nom'] ?? '').trim();
    const motDePasse = String(j['mot_de_passe'] ?? '');
    if (!/^[^@\s]+@[^@\s]+$/.test(email) || !nom) throw new Refus(400, 'champs_invalides', 'Prénom ou e-mail invalide.');
    if (motDePasse.length < 8) throw new Refus(400, 'mot_de_passe_faible', 'Le mot de passe doit faire au moins 8 caractères.');
    if (etat.comptes.some((x) => x.email.toLowerCase() === email.toLowerCase())) {
      throw new Refus(409, 'email_pris', 'Un compte existe déjà avec cet e-mail.');
    }
    trouvee.invitation.utilisee = true;
    const compte: CompteTest = {
      id: nouvelId('u'),
      email,
      nom,
      motDePasse: await hacherMotDePasse(motDePasse),
      totpActif: false,
      totpSecret: null,
      totpEnAttente: null,
      codesSecours: [],
      dernierPasTotp: 0,
      couleur: '#5c7cfa',
      avatar: null,
      vuLe: maintenantIso(),
    };
    etat.comptes.push(compte);
    const foyer = trouvee.foyer;
    foyer.membres.push({
      utilisateurId: compte.id,
      role: trouvee.invitation.role,
      permissions: trouvee.invitation.role === 'admin' ? { commander: 'tous', voir_journal: true, modifier_horaires: true, gerer_cartes: true, gerer_membres: true } : { ...PERMISSIONS_MEMBRE },
    });
    foyer.invitations = foyer.invitations.filter((i) => i !== trouvee!.invitation);
    journaliser(foyer, { source: 'admin', utilisateur_id: compte.id, type: 'membre', texte: nom + ' a rejoint le foyer' });
    return ouvrir(c, compte, String(j['client'] ?? 'web'), String(j['appareil'] ?? ''));
  });

  route('POST', '/api/v1/auth/deconnexion', (c) => {
    if (c.session) etat.sessions = etat.sessions.filter((s) => s !== c.session);
    const jeton = /^Bearer (.+)$/.exec(c.req.headers.authorization ?? '')?.[1];
    if (jeton) etat.attentes = etat.attentes.filter((a) => a.empreinteJeton !== empreinte(jeton));
    c.res.setHeader('Set-Cookie', `${COOKIE}=; HttpOnly; SameSite=Strict; Path=/; Max-Age=0`);
    return undefined;
  });

  route('GET', '/api/v1/moi', (c) => utilisateurJson(exigerCompte(c)));

  route('PATCH', '/api/v1/moi', (c) => {
    const compte = exigerCompte(c);
    const j = c.json();
    if ('avatar' in j) {
      if (!estObjet(j['avatar'])) throw new Refus(400, 'avatar_invalide', 'Avatar invalide.');
      compte.avatar = j['avatar'];
    }
    return utilisateurJson(compte);
  });

  route('GET', '/api/v1/moi/sessions', (c) => {
    const compte = exigerCompte(c);
    return etat.sessions
      .filter((s) => s.utilisateurId === compte.id)
      .map((s) => ({ id: s.id, appareil: s.appareil, client: s.client, ip: s.ip, derniere_activite: s.derniere_activite, courante: s === c.session }));
  });

  route('DELETE', '/api/v1/moi/sessions/:id', (c) => {
    const compte = exigerCompte(c);
    const s = etat.sessions.find((x) => x.id === c.params[0] && x.utilisateurId === compte.id);
    if (!s) throw new Refus(404, 'introuvable', 'Session introuvable.');
    etat.sessions = etat.sessions.filter((x) => x !== s);
    return undefined;
  });

  route('POST', '/api/v1/moi/mot-de-passe', async (c) => {
    const compte = exigerCompte(c);
    const j = c.json();
    if (!(await verifierMotDePasse(String(j['actuel'] ?? ''), compte.motDePasse))) {
      throw new Refus(403, 'mot_de_passe', 'Mot de passe actuel incorrect.');
    }
    const nouveau = String(j['nouveau'] ?? '');
    if (nouveau.length < 8) throw new Refus(400, 'mot_de_passe_faible', 'Le mot de passe doit faire au moins 8 caractères.');
    compte.motDePasse = await hacherMotDePasse(nouveau);
    etat.sessions = etat.sessions.filter((s) => s.utilisateurId !== compte.id || s === c.session);
    return undefined;
  });

  route('POST', '/api/v1/moi/totp/initier', (c) => {
    const compte = exigerCompte(c);
    if (compte.totpActif) throw new Refus(409, 'totp_actif', 'La validation en deux étapes est déjà active.');
    compte.totpEnAttente = secretTotp();
    const libelle = encodeURIComponent('Tarvane:' + compte.email);
    return { secret: compte.totpEnAttente, uri: `otpauth://totp/${libelle}?secret=${compte.totpEnAttente}&issuer=Tarvane` };
  });

  route('POST', '/api/v1/moi/totp/activer', (c) => {
    const compte = exigerCompte(c);
    const code = String(c.json()['code'] ?? '');
    const pas = compte.totpEnAttente ? pasDuCode(compte.totpEnAttente, code) : null;
    if (!compte.totpEnAttente || pas === null) throw new Refus(400, 'code_invalide', 'Code incorrect.');
    compte.totpSecret = compte.totpEnAttente;
    compte.totpEnAttente = null;
    compte.totpActif = true;
    compte.dernierPasTotp = pas;
    const codes = Array.from({ length: 8 }, codeSecours);
    compte.codesSecours = codes.map(empreinte);
    return { codes };
  });

  route('POST', '/api/v1/moi/totp/desactiver', (c) => {
    const compte = exigerCompte(c);
    if (!compte.totpActif || !verifierSecondFacteur(compte, c.json()['code'])) throw new Refus(400, 'code_invalide', 'Code incorrect.');
    compte.totpActif = false;
    compte.totpSecret = null;
    compte.codesSecours = [];
    return undefined;
  });

  // household and people
  route('PATCH', '/api/v1/foyers/:foyer', (c) => {
    const foyer = exigerAdmin(c);
    const j = c.json();
    if ('nom' in j) {
      const nom = String(j['nom'] ?? '').trim();
      if (!nom || nom.length > 80) throw new Refus(400, 'nom_invalide', 'Nom du foyer invalide.');
      foyer.nom = nom;
    }
    if ('totp_obligatoire' in j) {
      if (typeof j['totp_obligatoire'] !== 'boolean') throw new Refus(400, 'valeur_invalide', 'Valeur invalide.');
      foyer.totp_obligatoire = j['totp_obligatoire'];
    }
    journaliser(foyer, { source: 'admin', utilisateur_id: c.compte!.id, type: 'securite', texte: 'Réglages du foyer modifiés' });
    return { nom: foyer.nom, totp_obligatoire: foyer.totp_obligatoire };
  });
  route('GET', '/api/v1/foyers/:foyer/pieces', (c) => exigerFoyer(c).pieces);
  route('GET', '/api/v1/foyers/:foyer/groupes', (c) => exigerFoyer(c).groupes);
  route('GET', '/api/v1/foyers/:foyer/membres', (c) => {
    const foyer = exigerFoyer(c);
    return foyer.membres.map((m) => membreJson(foyer, m.utilisateurId));
  });
  route('PATCH', '/api/v1/foyers/:foyer/membres/:id', (c) => {
    const foyer = exigerDroit(c, 'gerer_membres');
    const m = foyer.membres.find((x) => x.utilisateurId === c.params[1]);
    if (!m) throw new Refus(404, 'introuvable', 'Membre introuvable.');
    const j = c.json();
    const permissions = lirePermissions(j['permissions']);
    if ('role' in j && j['role'] !== m.role) {
      if (j['role'] !== 'admin' && j['role'] !== 'membre') throw new Refus(400, 'role_invalide', 'Rôle invalide.');
      const moi = foyer.membres.find((x) => x.utilisateurId === c.compte!.id);
      if (moi?.role !== 'admin') throw new Refus(403, 'interdit', 'Seul un administrateur peut changer un rôle.');
      if (m.role === 'admin' && foyer.membres.filter((x) => x.role === 'admin').length === 1) {
        throw new Refus(409, 'dernier_admin', 'Le foyer doit garder au moins un administrateur.');
      }
      m.role = j['role'];
    }
    m.permissions = permissions;
    journaliser(foyer, { source: 'admin', utilisateur_id: c.compte!.id, type: 'membre', texte: 'Droits d’un membre modifiés' });
    return membreJson(foyer, m.utilisateurId);
  });
  route('DELETE', '/api/v1/foyers/:foyer/membres/:id', (c) => {
    const foyer = exigerDroit(c, 'gerer_membres');
    const m = foyer.membres.find((x) => x.utilisateurId === c.params[1]);
    if (!m) throw new Refus(404, 'introuvable', 'Membre introuvable.');
    if (m.role === 'admin' && foyer.membres.filter((x) => x.role === 'admin').length === 1) {
      throw new Refus(409, 'dernier_admin', 'Le foyer doit garder au moins un administrateur.');
    }
    foyer.membres = foyer.membres.filter((x) => x !== m);
    journaliser(foyer, { source: 'admin', utilisateur_id: c.compte!.id, type: 'membre', texte: 'Un membre a été retiré' });
    return undefined;
  });
  route('GET', '/api/v1/foyers/:foyer/invitations', (c) =>
    exigerDroit(c, 'gerer_membres')
      .invitations.filter((i) => !i.utilisee && i.expireLe > Date.now())
      .map((i) => ({ id: i.id, role: i.role, expire_le: new Date(i.expireLe).toISOString() })),
  );
  route('POST', '/api/v1/foyers/:foyer/invitations', (c) => {
    const foyer = exigerDroit(c, 'gerer_membres');
    const role = c.json()['role'];
    if (role !== 'admin' && role !== 'membre') throw new Refus(400, 'role_invalide', 'Rôle invalide.');
    if (role === 'admin' && foyer.membres.find((x) => x.utilisateurId === c.compte!.id)?.role !== 'admin') {
      throw new Refus(403, 'interdit', 'Seul un administrateur peut inviter un administrateur.');
    }
    const code = codeInvitation();
    const invitation = { id: nouvelId('inv'), empreinteCode: empreinte(code), role, expireLe: Date.now() + 48 * 3_600_000, utilisee: false } as const;
    foyer.invitations.push({ ...invitation });
    return { id: invitation.id, code, role, expire_le: new Date(invitation.expireLe).toISOString() };
  });
  route('DELETE', '/api/v1/foyers/:foyer/invitations/:id', (c) => {
    const foyer = exigerDroit(c, 'gerer_membres');
    trouver(foyer.invitations as unknown as Json[], c.params[1], 'Invitation introuvable.');
    foyer.invitations = foyer.invitations.filter((i) => i.id !== c.params[1]);
    return undefined;
  });
  route('GET', '/api/v1/foyers/:foyer/journal', (c) => {
    const foyer = exigerDroit(c, 'voir_journal');
    const limite = Math.min(200, Math.max(1, Number(c.query.get('limite') ?? 200) || 200));
    return foyer.journal.slice(-limite).reverse();
  });

  // boards, shutters, commands, firmware
  route('GET', '/api/v1/foyers/:foyer/cartes', (c) => {
    const foyer = exigerFoyer(c);
    return foyer.cartes.map((k) => carteJson(foyer, k));
  });
  route('GET', '/api/v1/foyers/:foyer/cartes/en-attente', (c) =>
    exigerDroit(c, 'gerer_cartes').enAttente.map(({ code: _code, ...visible }) => visible),
  );
  route('PATCH', '/api/v1/foyers/:foyer/cartes/:id', (c) => {
    const foyer = exigerDroit(c, 'gerer_cartes');
    const carte = trouver(foyer.cartes, c.params[1], 'Carte introuvable.');
    const j = c.json();
    const impulsion = entier(j['impulsion_ms']);
    const delai = entier(j['delai_volets_ms']);
    if (impulsion === null || impulsion < 100 || impulsion > 5000 || delai === null || delai < 0 || delai > 10000) {
      throw new Refus(400, 'reglage_invalide', 'Durées invalides.');
    }
    carte['impulsion_ms'] = impulsion;
    carte['delai_volets_ms'] = delai;
    carte['version_config'] = Number(carte['version_config']) + 1;
    if (carte['en_ligne'] === true) {
      plus_tard(300, () => {
        carte['version_appliquee'] = carte['version_config'];
        diffuserCarte(foyer, carte);
      });
    }
    return carteJson(foyer, carte);
  });
  route('PATCH', '/api/v1/foyers/:foyer/volets/:id', (c) => {
    const foyer = exigerDroit(c, 'gerer_cartes');
    const volet = trouver(foyer.volets, c.params[1], 'Volet introuvable.');
    const nom = String(c.json()['nom'] ?? '').trim();
    if (!nom || nom.length > 80) throw new Refus(400, 'nom_invalide', 'Nom de volet invalide.');
    volet['nom'] = nom;
    return { ...volet };
  });
  route('POST', '/api/v1/foyers/:foyer/commandes', (c) => {
    const foyer = exigerFoyer(c);
    const j = c.json();
    const client = c.session?.client ?? 'web';
    return executer(foyer, lireCible(j['cible']), lireAction(j['action']), client === 'api' ? 'web' : client, c.compte!.id);
  });
  route('GET', '/api/v1/foyers/:foyer/firmwares', (c) => exigerFoyer(c).firmwares);
  route('POST', '/api/v1/foyers/:foyer/firmwares', (c) => {
    const foyer = exigerAdmin(c);
    const lecture = lirePaquet(c.corps, cles.publique);
    if (!lecture.ok) {
      throw lecture.motif === 'signature_invalide'
        ? new Refus(422, 'signature_invalide', 'Signature du paquet invalide : il n’a pas été importé.')
        : new Refus(400, 'paquet_invalide', 'Ce fichier n’est pas un paquet de firmware.');
    }
    const paquet = { id: nouvelId('fw'), version: lecture.manifeste.version, materiel: lecture.manifeste.materiel, taille: c.corps.length, ...(lecture.manifeste.notes ? { notes: lecture.manifeste.notes } : {}) };
    foyer.firmwares.push(paquet);
    contenus.set(paquet.id, Buffer.from(c.corps));
    return paquet;
  });
  route('DELETE', '/api/v1/foyers/:foyer/firmwares/:id', (c) => {
    const foyer = exigerAdmin(c);
    trouver(foyer.firmwares as unknown as Json[], c.params[1], 'Firmware introuvable.');
    foyer.firmwares = foyer.firmwares.filter((p) => p.id !== c.params[1]);
    contenus.delete(c.params[1]!);
    return undefined;
  });
  route('GET', '/api/v1/foyers/:foyer/cartes/:id/mise-a-jour', (c) => {
    const foyer = exigerFoyer(c);
    trouver(foyer.cartes, c.params[1], 'Carte introuvable.');
    return foyer.majs[c.params[1]!] ?? undefined;
  });
  route('POST', '/api/v1/foyers/:foyer/cartes/:id/mise-a-jour', (c) => {
    const foyer = exigerAdmin(c);
    const carte = trouver(foyer.cartes, c.params[1], 'Carte introuvable.');
    const j = c.json();
    const paquet = foyer.firmwares.find((p) => p.id === j['firmware_id']);
    if (!paquet) throw new Refus(404, 'introuvable', 'Firmware introuvable.');
    if (carte['en_ligne'] !== true) throw new Refus(409, 'carte_hors_ligne', 'La carte est hors ligne.');
    if (paquet.materiel !== carte['materiel']) throw new Refus(409, 'materiel_incompatible', 'Ce firmware est pour une carte ' + paquet.materiel + '.');
    const enCours = foyer.majs[String(carte['id'])];
    if (enCours && enCours['terminee'] !== true) throw new Refus(409, 'maj_en_cours', 'Une mise à jour est déjà en cours.');
    if (comparerVersions(paquet.version, String(carte['firmware'])) < 0 && j['autoriser_version_anterieure'] !== true) {
      throw new Refus(409, 'version_anterieure', `La version ${paquet.version} est plus ancienne que celle de la carte (${String(carte['firmware'])}).`);
    }
    miseAJour(foyer, carte, paquet);
    return { ...foyer.majs[String(carte['id'])] };
  });
  route('POST', '/api/v1/foyers/:foyer/cartes/:id/actions', (c) => {
    const foyer = exigerDroit(c, 'gerer_cartes');
    const carte = trouver(foyer.cartes, c.params[1], 'Carte introuvable.');
    const action = c.json()['action'];
    if (action !== 'redemarrer' && action !== 'oublier_wifi') throw new Refus(400, 'action_invalide', 'Action invalide.');
    if (carte['en_ligne'] !== true) throw new Refus(409, 'carte_hors_ligne', 'La carte est hors ligne.');
    carte['en_ligne'] = false;
    diffuserCarte(foyer, carte);
    journaliser(foyer, {
      source: 'admin',
      utilisateur_id: c.compte!.id,
      carte_id: carte['id'],
      type: 'carte',
      texte: action === 'redemarrer' ? 'Carte redémarrée à distance' : 'WiFi oublié : la carte rallume son point d’accès',
    });
    if (action === 'redemarrer') {
      plus_tard(1000, () => {
        carte['en_ligne'] = true;
        carte['demarree_le'] = maintenantIso();
        carte['vu_le'] = maintenantIso();
        diffuserCarte(foyer, carte);
      });
    }
    return undefined;
  });
  route('POST', '/api/v1/foyers/:foyer/cartes/:id/adopter', (c) => {
    const foyer = exigerDroit(c, 'gerer_cartes');
    const attente = foyer.enAttente.find((x) => x.id === c.params[1]);
    if (!attente) throw new Refus(404, 'introuvable', 'Cette carte n’attend plus d’adoption.');
    const j = c.json();
    const code = String(j['code'] ?? '').replace(/\s+/g, '').toUpperCase();
    if (code.replace('-', '') !== attente.code.replace('-', '')) throw new Refus(403, 'code_invalide', 'Code d’appairage incorrect.');
    if (j['exiger_preuve_presence'] === true && !attente.preuve_presence) {
      throw new Refus(409, 'preuve_absente', 'La carte n’a pas reçu le geste de présence.');
    }
    const nom = String(j['nom'] ?? '').trim() || 'Carte';
    foyer.enAttente = foyer.enAttente.filter((x) => x !== attente);
    foyer.cartes.push({
      id: attente.id,
      nom,
      en_ligne: true,
      vu_le: maintenantIso(),
      firmware: attente.firmware,
      materiel: attente.modele,
      ip: attente.ip,
      rssi: -60,
      impulsion_ms: 500,
      delai_volets_ms: 400,
      version_config: 1,
      version_appliquee: 1,
      version_planif: 1,
      version_planif_appliquee: 1,
      demarree_le: maintenantIso(),
    });
    for (let canal = 0; canal < 2; canal++) {
      foyer.volets.push({ id: `${attente.id}-${canal}`, carte_id: attente.id, canal, nom: `${nom} ${canal + 1}`, piece_id: null, ordre: 10 + canal, derniere_action: null, derniere_action_le: null, derniere_source: null });
    }
    journaliser(foyer, { source: 'admin', utilisateur_id: c.compte!.id, carte_id: attente.id, type: 'carte', texte: `Carte « ${nom} » adoptée` });
    return { id: attente.id };
  });

  // planning
  route('GET', '/api/v1/foyers/:foyer/planning', (c) => {
    const foyer = exigerFoyer(c);
    return {
      reglages: { ...foyer.reglages },
      regles: foyer.regles,
      periodes: foyer.periodes,
      scenes: foyer.scenes,
      minuteries: foyer.minuteries,
      cartes: foyer.cartes.map((k) => ({ id: k['id'], version_planif: k['version_planif'], version_planif_appliquee: k['version_planif_appliquee'] })),
    };
  });
  route('GET', '/api/v1/foyers/:foyer/planning/prochaines', (c) => {
    const foyer = exigerFoyer(c);
    const jours = Math.min(7, Math.max(1, Number(c.query.get('jours') ?? 3) || 3));
    const p = planningDe(foyer);
    return {
      occurrences: prochainesOccurrences(p.regles, p.reglages, p.periodes, Date.now(), jours).map((o) => occurrenceServeur(foyer, o)),
      regime: regimeServeur(foyer, new Date()),
    };
  });
  route('GET', '/api/v1/foyers/:foyer/planning/jour', (c) => {
    const foyer = exigerFoyer(c);
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(c.query.get('date') ?? '');
    if (!m) throw new Refus(400, 'date_invalide', 'Date invalide.');
    const jour = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
    const p = planningDe(foyer);
    const occurrences = p.regles
      .map((r) => occurrenceRegle(r, jour, p.reglages, p.periodes))
      .filter((o): o is NonNullable<typeof o> => o !== null)
      .sort((a, b) => a.minutes - b.minutes)
      .map((o) => occurrenceServeur(foyer, o));
    return { ...regimeServeur(foyer, jour), occurrences };
  });
  const ecriturePlanning = (nom: 'regles' | 'periodes' | 'scenes', lire: (j: Json) => Json, prefixe: string) => {
    route('POST', `/api/v1/foyers/:foyer/planning/${nom}`, (c) => {
      const foyer = exigerDroit(c, 'modifier_horaires');
      const x = { id: nouvelId(prefixe), ...lire(c.json()) };
      foyer[nom].push(x);
      return x;
    });
    route('PUT', `/api/v1/foyers/:foyer/planning/${nom}/:id`, (c) => {
      const foyer = exigerDroit(c, 'modifier_horaires');
      const x = trouver(foyer[nom], c.params[1], 'Élément introuvable.');
      const lu = lire(c.json());
      for (const k of Object.keys(x)) if (k !== 'id') delete x[k];
      Object.assign(x, lu);
      return x;
    });
    route('DELETE', `/api/v1/foyers/:foyer/planning/${nom}/:id`, (c) => {
      const foyer = exigerDroit(c, 'modifier_horaires');
      trouver(foyer[nom], c.params[1], 'Élément introuvable.');
      foyer[nom] = foyer[nom].filter((x) => x['id'] !== c.params[1]);
      return undefined;
    });
  };
  ecriturePlanning('regles', lireRegle, 'r');
  ecriturePlanning('periodes', lirePeriode, 'p');
  ecriturePlanning('scenes', lireScene, 's');
  route('PATCH', '/api/v1/foyers/:foyer/planning/reglages', (c) => {
    const foyer = exigerDroit(c, 'modifier_horaires');
    const j = c.json();
    const types: Record<string, (v: unknown) => boolean> = {
      ville: (v) => typeof v === 'string',
      latitude: (v) => typeof v === 'number' && Math.abs(v) <= 90,
      longitude: (v) => typeof v === 'number' && Math.abs(v) <= 180,
      reference: (v) => v === 'officiel' || v === 'civil',
      alsace_moselle: (v) => typeof v === 'boolean',
      feries: (v) => ['dimanche', 'dedie', 'desactive', 'normal'].includes(String(v)),
      suspendu_jour: (v) => v === null || (typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v)),
      desactive_jusqua: (v) => v === null || (typeof v === 'string' && !Number.isNaN(Date.parse(v))),
      rattrapage_min: (v) => entier(v) !== null && (v as number) >= 0,
      grasse_jour: (v) => v === null || (typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v)),
      grasse_minute: (v) => v === null || (entier(v) !== null && (v as number) >= 0 && (v as number) < 1440),
      double_envoi: (v) => typeof v === 'boolean',
    };
    const cles = Object.keys(j);
    if (!cles.length || cles.some((k) => !types[k] || !types[k](j[k]))) throw new Refus(400, 'reglage_invalide', 'Réglage invalide.');
    Object.assign(foyer.reglages, j);
    return { ...foyer.reglages };
  });
  route('POST', '/api/v1/foyers/:foyer/planning/scenes/:id/lancer', (c) => {
    const foyer = exigerFoyer(c);
    const scene = trouver(foyer.scenes, c.params[1], 'Scène introuvable.');
    const client = c.session?.client ?? 'web';
    const commandes = (scene['pas'] as Json[]).flatMap((p) => {
      try {
        return [executer(foyer, p['cible'] as Json, p['action'] as Action, client === 'api' ? 'web' : client, c.compte!.id)];
      } catch {
        return [];
      }
    });
    return { commandes };
  });
  route('POST', '/api/v1/foyers/:foyer/planning/minuteries', (c) => {
    const foyer = exigerFoyer(c);
    const j = c.json();
    const minutes = entier(j['minutes']);
    if (minutes === null || minutes < 1 || minutes > 1440) throw new Refus(400, 'duree_invalide', 'Durée invalide.');
    const cible = lireCible(j['cible']);
    resoudre(foyer, cible);
    const m: Json = { id: nouvelId('t'), cible, action: lireAction(j['action']), echeance: new Date(Date.now() + minutes * 60_000 * f).toISOString() };
    foyer.minuteries.push(m);
    auteursMinuteries.set(String(m['id']), c.compte!.id);
    programmerMinuterie(foyer, m);
    return { id: m['id'], echeance: m['echeance'] };
  });
  route('DELETE', '/api/v1/foyers/:foyer/planning/minuteries/:id', (c) => {
    const foyer = exigerFoyer(c);
    trouver(foyer.minuteries, c.params[1], 'Minuterie introuvable.');
    const t = minuteursMinuteries.get(c.params[1]!);
    if (t) clearTimeout(t);
    minuteursMinuteries.delete(c.params[1]!);
    auteursMinuteries.delete(c.params[1]!);
    foyer.minuteries = foyer.minuteries.filter((x) => x['id'] !== c.params[1]);
    return undefined;
  });

  function trouverRoute(methode: string, segments: string[]): { route: Route; params: string[] } | null | 'methode' {
    let autreMethode = false;
    for (const r of routes) {
      if (r.motif.length !== segments.length) continue;
      const params: string[] = [];
      let ok = true;
      for (let i = 0; i < segments.length && ok; i++) {
        const m = r.motif[i]!;
        if (m.startsWith(':')) params.push(segments[i]!);
        else ok = m === segments[i];
      }
      if (!ok) continue;
      if (r.methode === methode) return { route: r, params };
      autreMethode = true;
    }
    return autreMethode ? 'methode' : null;
  }

  // ---- HTTP

  function repondre(res: ServerResponse, statut: number, corps?: unknown) {
    if (corps === undefined || statut === 204) {
      res.writeHead(statut === 200 && corps === undefined ? 204 : statut);
      res.end();
      return;
    }
    const texte = JSON.stringify(corps);
    res.writeHead(statut, { 'Content-Type': 'application/json; charset=utf-8', 'Cache-Control': 'no-store' });
    res.end(texte);
  }

  function refuser(res: ServerResponse, r: Refus) {
    repondre(res, r.statut, { detail: { motif: r.motif, message: r.message } });
  }

  async function lireCorps(req: IncomingMessage, max: number): Promise<Buffer> {
    const morceaux: Buffer[] = [];
    let taille = 0;
    for await (const m of req) {
      taille += (m as Buffer).length;
      if (taille > max) throw new Refus(413, 'trop_gros', 'Requête trop volumineuse.');
      morceaux.push(m as Buffer);
    }
    return Buffer.concat(morceaux);
  }

  function sessionDe(req: IncomingMessage, chemin: string): { session: SessionTest | null; parCookie: boolean } {
    const bearer = /^Bearer (.+)$/.exec(req.headers.authorization ?? '')?.[1];
    if (bearer) {
      return { session: etat.sessions.find((s) => s.empreinteJeton === empreinte(bearer)) ?? null, parCookie: false };
    }
    const cookie = lireCookie(req, COOKIE);
    if (cookie && chemin !== '/api/v1/auth/connexion') {
      return { session: etat.sessions.find((s) => s.empreinteJeton === empreinte(cookie)) ?? null, parCookie: true };
    }
    return { session: null, parCookie: false };
  }

  async function servirStatique(req: IncomingMessage, res: ServerResponse, chemin: string): Promise<boolean> {
    if (!options.statique || req.method !== 'GET') return false;
    const racine = await realpath(resolve(options.statique));
    let relatif: string;
    try {
      relatif = decodeURIComponent(chemin === '/' ? '/index.html' : chemin);
    } catch {
      return false;
    }
    try {
      const fichier = await realpath(join(racine, relatif));
      if (fichier !== racine && !fichier.startsWith(racine + sep)) return false;
      const contenu = await readFile(fichier);
      res.writeHead(200, { 'Content-Type': MIME[extname(fichier)] ?? 'application/octet-stream' });
      res.end(contenu);
      return true;
    } catch {
      return false;
    }
  }

  async function traiter(req: IncomingMessage, res: ServerResponse) {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1');
    const chemin = url.pathname;
    const origine = req.headers.origin;
    if (origine && origines.has(origine)) {
      res.setHeader('Access-Control-Allow-Origin', origine);
      res.setHeader('Vary', 'Origin');
    }
    if (req.method === 'OPTIONS') {
      if (origine && origines.has(origine)) {
        res.setHeader('Access-Control-Allow-Methods', 'GET, POST, PATCH, PUT, DELETE');
        res.setHeader('Access-Control-Allow-Headers', 'Authorization, Content-Type, Accept, X-Ferrow');
        res.setHeader('Access-Control-Max-Age', '600');
      }
      res.writeHead(204);
      res.end();
      return;
    }
    let corps: Buffer;
    try {
      corps = await lireCorps(req, chemin.endsWith('/firmwares') ? 8 * 1024 * 1024 : 1024 * 1024);
    } catch (e) {
      refuser(res, e instanceof Refus ? e : new Refus(400, 'requete_invalide', 'Requête invalide.'));
      return;
    }
    if (options.controleHttp && chemin.startsWith('/__controle/')) {
      await piloter(req, res, chemin.slice('/__controle/'.length), corps);
      return;
    }
    requetes.push({ methode: req.method ?? '', chemin: chemin + url.search, entetes: { ...req.headers }, corps, le: Date.now() });

    const i = forcages.findIndex(
      (fo) =>
        (!fo.methode || fo.methode === req.method) &&
        (typeof fo.chemin === 'string' ? fo.chemin === chemin : fo.chemin.test(chemin + url.search)),
    );
    if (i >= 0) {
      const [fo] = forcages.splice(i, 1);
      if (fo!.delai) await new Promise((r) => setTimeout(r, fo!.delai));
      if (fo!.statut !== undefined) {
        if (fo!.brut !== undefined) {
          res.writeHead(fo!.statut, { 'Content-Type': 'text/html' });
          res.end(fo!.brut);
        } else repondre(res, fo!.statut, fo!.corps);
        return;
      }
    }

    if (!chemin.startsWith('/api/')) {
      if (await servirStatique(req, res, chemin)) return;
      refuser(res, new Refus(404, 'introuvable', 'Adresse inconnue.'));
      return;
    }

    let segments: string[];
    try {
      segments = chemin.split('/').filter(Boolean).map(decodeURIComponent);
    } catch {
      refuser(res, new Refus(400, 'chemin_invalide', 'Adresse invalide.'));
      return;
    }
    const trouve = trouverRoute(req.method ?? '', segments);
    if (trouve === null) return refuser(res, new Refus(404, 'introuvable', 'Adresse inconnue.'));
    if (trouve === 'methode') return refuser(res, new Refus(405, 'methode', 'Méthode non permise.'));

    const { session, parCookie } = sessionDe(req, chemin);
    if (chemin !== '/api/v1/sante' && !req.headers.authorization && req.headers['x-ferrow'] !== '1') {
      return refuser(res, new Refus(403, 'csrf', 'Requête refusée.'));
    }
    if (parCookie && origine && !estMemeOrigine(req, origine)) {
      return refuser(res, new Refus(403, 'origine', 'Origine refusée.'));
    }
    const compte = session ? (etat.comptes.find((x) => x.id === session.utilisateurId) ?? null) : null;
    if (session) session.derniere_activite = maintenantIso();
    const contexte: Contexte = {
      req,
      res,
      params: trouve.params,
      query: url.searchParams,
      corps,
      session,
      compte,
      json() {
        if (!corps.length) return {};
        try {
          const v: unknown = JSON.parse(corps.toString('utf8'));
          if (estObjet(v)) return v;
        } catch {
          // answered below
        }
        throw new Refus(400, 'json_invalide', 'Corps de requête invalide.');
      },
    };
    try {
      const r = await trouve.route.gerer(contexte);
      if (r === SANS_REPONSE) return;
      repondre(res, 200, r);
    } catch (e) {
      if (e instanceof Refus) refuser(res, e);
      else {
        console.error(e);
        refuser(res, new Refus(500, 'erreur_interne', 'Erreur interne du serveur.'));
      }
    }
  }

  /** The control interface over HTTP, for tests that run the server in another process. */
  async function piloter(req: IncomingMessage, res: ServerResponse, action: string, corps: Buffer) {
    // A custom header cannot be sent cross-origin without a preflight, which is never granted here.
    if (req.headers['x-controle'] !== '1') return refuser(res, new Refus(403, 'controle', 'En-tête X-Controle manquant.'));
    let j: Json = {};
    try {
      const v: unknown = corps.length ? JSON.parse(corps.toString('utf8')) : {};
      if (estObjet(v)) j = v;
    } catch {
      return refuser(res, new Refus(400, 'json_invalide', 'Corps de requête invalide.'));
    }
    const c = controle;
    switch (`${req.method} ${action}`) {
      case 'POST reinitialiser':
        await c.reinitialiser();
        return repondre(res, 204);
      case 'POST injecter':
        c.injecter(j['message'], typeof j['foyer'] === 'string' ? j['foyer'] : undefined);
        return repondre(res, 204);
      case 'POST couper':
        c.couperSockets();
        return repondre(res, 204);
      case 'POST refuser':
        c.refuserSockets(j['refus'] !== false);
        return repondre(res, 204);
      case 'POST forcer': {
        if (typeof j['chemin'] !== 'string') return refuser(res, new Refus(400, 'chemin', 'Chemin manquant.'));
        const forcage: Forcage = { chemin: j['chemin'] };
        if (typeof j['methode'] === 'string') forcage.methode = j['methode'];
        if (typeof j['statut'] === 'number') forcage.statut = j['statut'];
        if ('corps' in j) forcage.corps = j['corps'];
        if (typeof j['brut'] === 'string') forcage.brut = j['brut'];
        if (typeof j['delai'] === 'number') forcage.delai = j['delai'];
        c.forcer(forcage);
        return repondre(res, 204);
      }
      case 'POST hors-ligne':
        c.carteHorsLigne(String(j['carte'] ?? ''), j['horsLigne'] !== false);
        return repondre(res, 204);
      case 'POST minuterie':
        c.declencherMinuterie(String(j['id'] ?? ''));
        return repondre(res, 204);
      case 'GET requetes':
        return repondre(
          res,
          200,
          c.requetes.map((r) => ({ methode: r.methode, chemin: r.chemin, entetes: r.entetes, corps: r.corps.toString('base64'), le: r.le })),
        );
      case 'DELETE requetes':
        c.viderRequetes();
        return repondre(res, 204);
      case 'GET sockets':
        return repondre(res, 200, {
          ouvertes: c.sockets(),
          tentatives: c.tentativesSockets(),
          admises: c.admissionsSockets(),
          recus: c.messagesRecus,
        });
      case 'POST redemarrer':
        // Answered first: the restart drops this connection too.
        res.once('finish', () => void c.redemarrer(entier(j['pause']) ?? 1000));
        return repondre(res, 204);
      case 'POST paquet': {
        const manifeste: Manifeste = { version: String(j['version'] ?? ''), materiel: String(j['materiel'] ?? '') };
        if (typeof j['notes'] === 'string') manifeste.notes = j['notes'];
        res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
        res.end(c.signerPaquet(manifeste));
        return;
      }
      default:
        return refuser(res, new Refus(404, 'introuvable', 'Commande de contrôle inconnue.'));
    }
  }

  function estMemeOrigine(req: IncomingMessage, origine: string): boolean {
    return origine === `http://${req.headers.host}`;
  }

  const serveur = createServer((req, res) => {
    traiter(req, res).catch((e) => {
      console.error(e);
      if (!res.headersSent) refuser(res, new Refus(500, 'erreur_interne', 'Erreur interne du serveur.'));
    });
  });

  // ---- WebSocket

  const wss = new WebSocketServer({ noServer: true });
  serveur.on('upgrade', (req, socket, tete) => {
    tentatives++;
    const m = /^\/api\/v1\/foyers\/([^/]+)\/temps-reel$/.exec(new URL(req.url ?? '/', 'http://127.0.0.1').pathname);
    const origine = req.headers.origin;
    const origineAdmise = !origine || origines.has(origine) || estMemeOrigine(req, origine);
    if (!m || refusSockets || !origineAdmise) {
      socket.end(`HTTP/1.1 ${!m ? '404 Not Found' : refusSockets ? '503 Service Unavailable' : '403 Forbidden'}\r\nConnection: close\r\n\r\n`);
      return;
    }
    let foyerId: string;
    try {
      foyerId = decodeURIComponent(m[1]!);
    } catch {
      socket.destroy();
      return;
    }
    const cookie = lireCookie(req, COOKIE);
    const parCookie = cookie && origine && estMemeOrigine(req, origine) ? etat.sessions.find((s) => s.empreinteJeton === empreinte(cookie)) : undefined;
    wss.handleUpgrade(req, socket, tete, (ws) => {
      const suivie: SocketSuivie = { ws, foyerId, compteId: null };
      suivies.add(suivie);
      const admettre = (session: SessionTest | undefined): boolean => {
        const compte = session && etat.comptes.find((x) => x.id === session.utilisateurId);
        const foyer = etat.foyers.find((x) => x.id === foyerId);
        if (!compte || !foyer) {
          ws.close(4401, 'non authentifié');
          return false;
        }
        if (!foyer.membres.some((x) => x.utilisateurId === compte.id) || (foyer.totp_obligatoire && !compte.totpActif)) {
          ws.close(4403, 'refusé');
          return false;
        }
        suivie.compteId = compte.id;
        admissions++;
        envoyer(suivie, { type: 'pret' });
        return true;
      };
      let attente: ReturnType<typeof setTimeout> | null = null;
      if (parCookie) admettre(parCookie);
      else attente = setTimeout(() => ws.close(4401, 'non authentifié'), 10_000);
      ws.on('message', (donnees, binaire) => {
        const texte = binaire ? '' : donnees.toString();
        messagesRecus.push(texte);
        if (texte === 'ping') {
          if (suivie.compteId !== null) ws.send('pong');
          return;
        }
        if (suivie.compteId === null) {
          if (attente) clearTimeout(attente);
          attente = null;
          let jeton: unknown;
          try {
            jeton = (JSON.parse(texte) as Json)['jeton'];
          } catch {
            jeton = undefined;
          }
          admettre(typeof jeton === 'string' ? etat.sessions.find((s) => s.empreinteJeton === empreinte(jeton)) : undefined);
        }
      });
      ws.on('close', () => {
        if (attente) clearTimeout(attente);
        suivies.delete(suivie);
      });
      ws.on('error', () => {});
    });
  });

  await new Promise<void>((r) => serveur.listen(options.port ?? 0, '127.0.0.1', r));
  const port = (serveur.address() as AddressInfo).port;
  adresse = `http://127.0.0.1:${port}`;
  for (const foyer of etat.foyers) for (const m of foyer.minuteries) programmerMinuterie(foyer, m);

  const controle: ControleServeurTest = {
    get etat() {
      return etat;
    },
    async reinitialiser(semer) {
      for (const t of minuteurs) clearTimeout(t);
      minuteurs.clear();
      for (const t of minuteursMinuteries.values()) clearTimeout(t);
      minuteursMinuteries.clear();
      auteursMinuteries.clear();
      forcages.length = 0;
      refusSockets = false;
      for (const s of suivies) s.ws.terminate();
      suivies.clear();
      contenus.clear();
      etat = await etatNeuf(semer);
      for (const foyer of etat.foyers) for (const m of foyer.minuteries) programmerMinuterie(foyer, m);
      requetes.length = 0;
      messagesRecus.length = 0;
      tentatives = 0;
      admissions = 0;
    },
    injecter(message, foyerId) {
      for (const s of suivies) {
        if (s.compteId === null || (foyerId && s.foyerId !== foyerId)) continue;
        envoyer(s, message);
      }
    },
    couperSockets() {
      for (const s of suivies) s.ws.terminate();
      suivies.clear();
    },
    refuserSockets(refus) {
      refusSockets = refus;
    },
    forcer(forcage) {
      forcages.push(forcage);
    },
    carteHorsLigne(carteId, horsLigne = true) {
      for (const foyer of etat.foyers) {
        const carte = foyer.cartes.find((k) => k['id'] === carteId);
        if (!carte) continue;
        carte['en_ligne'] = !horsLigne;
        if (!horsLigne) carte['vu_le'] = maintenantIso();
        diffuserCarte(foyer, carte);
        journaliser(foyer, { source: 'carte', carte_id: carteId, type: 'carte', texte: horsLigne ? 'Carte hors ligne' : 'Carte de retour en ligne' });
      }
    },
    declencherMinuterie(id) {
      for (const foyer of etat.foyers) if (foyer.minuteries.some((m) => m['id'] === id)) declencher(foyer, id);
    },
    requetes,
    viderRequetes() {
      requetes.length = 0;
    },
    sockets() {
      return [...suivies].filter((s) => s.compteId !== null).length;
    },
    tentativesSockets() {
      return tentatives;
    },
    admissionsSockets() {
      return admissions;
    },
    async redemarrer(pause) {
      for (const s of suivies) s.ws.terminate();
      suivies.clear();
      await new Promise<void>((r) => {
        serveur.close(() => r());
        serveur.closeAllConnections();
      });
      await new Promise((r) => setTimeout(r, pause));
      await new Promise<void>((r) => serveur.listen(port, '127.0.0.1', r));
    },
    messagesRecus,
    signerPaquet(manifeste, contenu = new Uint8Array(4096).fill(0xa5)) {
      return fabriquerPaquet(manifeste, contenu, cles.privee);
    },
    clePublique: cles.publique,
  };

  return {
    adresse,
    port,
    controle,
    async arreter() {
      for (const t of minuteurs) clearTimeout(t);
      for (const t of minuteursMinuteries.values()) clearTimeout(t);
      for (const s of suivies) s.ws.terminate();
      wss.close();
      serveur.closeAllConnections();
      await new Promise<void>((r) => serveur.close(() => r()));
    },
  };
}
