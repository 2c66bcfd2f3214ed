// The open session of one household on the home server: household and planning loads,
// the preview refresh, the real-time stream and the tracking of commands.
import type {
  Action,
  Cible,
  GrasseMatinee,
  Minuterie,
  Occurrence,
  Periode,
  Regime,
  Regle,
  ReglagesPlanning,
  Scene,
} from '../kit/typesPlanning';
import { segment, type ClientApi } from './api';
import { ClientPlanning } from './clientPlanning';
import {
  dateVersMs,
  entier,
  estObjet,
  liste,
  objet,
  texte,
  versCarte,
  versGroupe,
  versInvitationDe,
  versMembreDe,
  versPiece,
  versSessionAppareil,
  versSource,
  versVolet,
  type Carte,
  type Foyer,
  type Groupe,
  type Invitation,
  type Json,
  type Membre,
  type Piece,
  type SessionAppareil,
  type Toast,
  type Utilisateur,
  type Volet,
} from './enregistrements';
import {
  versGrasseMatinee,
  versMinuterie,
  versPeriode,
  versRegle,
  versReglagesPlanning,
} from './enregistrementsPlanning';
import { versEntreeDe, type Commande, type EvenementJournal, type MajCarte, type Suivi } from './journal';

/** The fields and the one method of the main store that the session writes to. */
export interface EtatLiaison {
  foyer: Foyer;
  cartes: Carte[];
  volets: Volet[];
  pieces: Piece[];
  groupes: Groupe[];
  membres: Membre[];
  sessions: SessionAppareil[];
  invitations: Invitation[];
  journal: EvenementJournal[];
  reglages: ReglagesPlanning;
  regles: Regle[];
  periodes: Periode[];
  scenes: Scene[];
  minuteries: Minuterie[];
  grasseMatinee: GrasseMatinee | null;
  doubleEnvoi: boolean;
  prochainesServeur: Occurrence[] | null;
  regimeServeur: Regime | null;
  majs: Record<string, MajCarte>;
  suivis: Record<string, Suivi>;
  animes: Record<string, number>;
  toast(texte: string, type?: Toast['type']): void;
}

/** What the session needs of a WebSocket (the browser's, or a compatible one). */
export interface SocketTempsReel {
  readonly readyState: number;
  send(donnees: string): void;
  close(): void;
  onopen: ((ev: unknown) => void) | null;
  onmessage: ((ev: { data: unknown }) => void) | null;
  onclose: ((ev: unknown) => void) | null;
  onerror: ((ev: unknown) => void) | null;
}
export type FabriqueSocket = new (url: string) => SocketTempsReel;

const OUVERT = 1;
const APERCU_MS = 300_000;
const BATTEMENT_MS = 25_000;
const RELANCE_MAX_MS = 30_000;
const RECHARGE_MS = 400;
const EFFACEMENT_MS = 2600;
const SANS_FOYER = 'Votre compte ne fait partie d’aucun foyer.';

type Minuteur = ReturnType<typeof setTimeout>;

function peutVoir(foyer: Json, droit: string): boolean {
  return foyer['role'] === 'admin' || objet(foyer['permissions'])[droit] === true;
}

export class LiaisonServeur {
  readonly api: ClientApi;
  readonly m: EtatLiaison;
  foyerId = '';
  planning: ClientPlanning | null = null;
  moi: Utilisateur | null = null;
  ws: SocketTempsReel | null = null;
  relance = 1000;
  ferme = false;
  sequence = 1;
  surReconnexion: (() => void) | null = null;
  minuterieApercu: ReturnType<typeof setInterval> | null = null;
  minuterieRecharge: Minuteur | null = null;
  readonly jetons = new Map<string, number>();
  readonly miennes = new Set<string>();
  readonly signalees = new Set<string>();

  readonly #fabrique: FabriqueSocket | undefined;
  /** Each household load takes a number; a load overtaken by a newer one writes nothing. */
  #generation = 0;
  #generationPlanning = 0;
  #generationApercu = 0;
  #minuterieRelance: Minuteur | null = null;
  #battement: ReturnType<typeof setInterval> | null = null;
  #ouvert = false;
  #connexions = 0;
  /** The last final record of each command, so that an older state arriving later changes nothing. */
  readonly #finales = new Map<string, Commande>();

  constructor(api: ClientApi, m: EtatLiaison, fabrique?: FabriqueSocket) {
    this.api = api;
    this.m = m;
    this.#fabrique = fabrique;
  }

  get base(): string {
    return '/api/v1/foyers/' + (this.foyerId ? segment(this.foyerId) : '');
  }

  versMembre(j: Json): Membre {
    return versMembreDe(j, this.moi?.id);
  }

  versInvitation(j: Json): Invitation {
    return versInvitationDe(j);
  }

  versEntree(j: Json): EvenementJournal {
    return versEntreeDe(j, this.m.membres, this.m.cartes);
  }

  // ---- household load

  async charger(moi: Utilisateur): Promise<void> {
    const generation = ++this.#generation;
    const premier = objet(liste(moi?.foyers)[0]);
    if (!liste(moi?.foyers).length) throw new Error(SANS_FOYER);
    const foyerId = texte(premier['id']);
    const base = '/api/v1/foyers/' + segment(foyerId);
    const vide = Promise.resolve([] as unknown[]);
    const [cartes, pieces, groupes, membres, sessions, invitations, journal] = await Promise.all([
      this.api.get<unknown>(base + '/cartes'),
      this.api.get<unknown>(base + '/pieces'),
      this.api.get<unknown>(base + '/groupes'),
      this.api.get<unknown>(base + '/membres'),
      this.api.get<unknown>('/api/v1/moi/sessions'),
      peutVoir(premier, 'gerer_membres') ? this.api.get<unknown>(base + '/invitations') : vide,
      peutVoir(premier, 'voir_journal') ? this.api.get<unknown>(base + '/journal?limite=200') : vide,
    ]);
    if (generation !== this.#generation) return;

    const autreFoyer = this.foyerId !== '' && this.foyerId !== foyerId;
    this.moi = moi;
    this.foyerId = foyerId;
    const m = this.m;
    m.foyer.nom = texte(premier['nom'], m.foyer.nom);
    m.foyer.totpObligatoire = premier['totp_obligatoire'] === true;

    const jsonCartes = liste(cartes).map(objet);
    m.cartes = jsonCartes.map(versCarte);
    const jsonVolets = jsonCartes.flatMap((c) => liste(c['volets']).map(objet));
    jsonVolets.sort(
      (a, b) =>
        entier(a['ordre'], 0) - entier(b['ordre'], 0) ||
        texte(a['carte_id']).localeCompare(texte(b['carte_id'])) ||
        entier(a['canal'], 0) - entier(b['canal'], 0),
    );
    m.volets = jsonVolets.map(versVolet);
    const lesPieces = liste(pieces).map((p) => versPiece(objet(p)));
    if (m.volets.some((v) => v.pieceId === 'sans-piece')) lesPieces.push({ id: 'sans-piece', nom: 'Autres' });
    m.pieces = lesPieces;
    m.groupes = liste(groupes).map((g) => versGroupe(objet(g)));
    m.membres = liste(membres).map((j) => this.versMembre(objet(j)));
    m.sessions = liste(sessions).map((s) => versSessionAppareil(objet(s)));
    m.invitations = liste(invitations).map((i) => this.versInvitation(objet(i)));
    m.journal = liste(journal).map((e) => this.versEntree(objet(e)));

    this.planning = new ClientPlanning(this.api, base);
    // The stream follows the household: reopened when it changed, opened when it was asked
    // for before any household was known.
    const sansFlux = this.ws === null && this.#minuterieRelance === null;
    if (this.#ouvert && !this.ferme && (autreFoyer || sansFlux)) this.#rouvrir();
    await this.chargerPlanning();
  }

  async chargerPlanning(): Promise<void> {
    const planning = this.planning;
    if (!planning) return;
    const generation = ++this.#generationPlanning;
    const r = objet(await planning.lire());
    if (generation !== this.#generationPlanning || planning !== this.planning) return;
    const m = this.m;
    const reglages = objet(r['reglages']);
    m.reglages = versReglagesPlanning(reglages);
    m.regles = liste(r['regles']).map((j) => versRegle(objet(j)));
    m.periodes = liste(r['periodes']).map((j) => versPeriode(objet(j)));
    m.scenes = liste(r['scenes']) as Scene[];
    m.minuteries = liste(r['minuteries']).map((j) => versMinuterie(objet(j)));
    m.grasseMatinee = versGrasseMatinee(reglages);
    if (typeof reglages['double_envoi'] === 'boolean') m.doubleEnvoi = reglages['double_envoi'];
    for (const brut of liste(r['cartes'])) {
      const j = objet(brut);
      const carte = m.cartes.find((c) => c.id === texte(j['id']));
      if (!carte) continue;
      carte.versionPlanif = entier(j['version_planif'], 0);
      carte.versionPlanifAppliquee = entier(j['version_planif_appliquee'], 0);
    }
    await this.rafraichirApercu();
  }

  async rafraichirApercu(): Promise<void> {
    const planning = this.planning;
    if (!planning) return;
    const generation = ++this.#generationApercu;
    try {
      const apercu = await planning.prochaines(this.m.regles, this.m.reglages, this.m.periodes);
      if (generation !== this.#generationApercu || planning !== this.planning) return;
      this.m.prochainesServeur = apercu.occurrences;
      this.m.regimeServeur = apercu.regime;
    } catch {
      // The previous preview stays.
    }
  }

  // ---- real-time stream

  ouvrirTempsReel(recharger: () => void): void {
    this.ferme = false;
    this.#ouvert = true;
    if (this.minuterieApercu !== null) clearInterval(this.minuterieApercu);
    this.minuterieApercu = setInterval(() => void this.rafraichirApercu(), APERCU_MS);
    this.surReconnexion = recharger;
    // Opening again replaces the current stream rather than adding a second one.
    this.#rouvrir();
  }

  fermer(): void {
    this.ferme = true;
    this.#ouvert = false;
    if (this.minuterieApercu !== null) clearInterval(this.minuterieApercu);
    this.minuterieApercu = null;
    if (this.#minuterieRelance !== null) clearTimeout(this.#minuterieRelance);
    this.#minuterieRelance = null;
    this.#arreterBattement();
    const ws = this.ws;
    this.ws = null;
    if (ws) ws.close();
  }

  #rouvrir(): void {
    const ws = this.ws;
    this.ws = null;
    this.#arreterBattement();
    if (ws) ws.close();
    if (this.#minuterieRelance !== null) clearTimeout(this.#minuterieRelance);
    this.#minuterieRelance = null;
    this.relance = 1000;
    this.#connexions = 0;
    this.#connecter();
  }

  #arreterBattement(): void {
    if (this.#battement !== null) clearInterval(this.#battement);
    this.#battement = null;
  }

  #connecter(): void {
    if (this.ferme || !this.foyerId) return;
    const Fabrique = this.#fabrique ?? (globalThis as { WebSocket?: FabriqueSocket }).WebSocket;
    if (!Fabrique) return;
    const reconnexion = this.#connexions > 0;
    this.#connexions++;
    let ws: SocketTempsReel;
    try {
      ws = new Fabrique(this.api.urlWebSocket + '/api/v1/foyers/' + segment(this.foyerId) + '/temps-reel');
    } catch {
      this.#planifierRelance();
      return;
    }
    this.ws = ws;
    ws.onopen = () => {
      if (this.ws !== ws) return;
      if (this.api.jeton) ws.send(JSON.stringify({ jeton: this.api.jeton }));
      this.#arreterBattement();
      this.#battement = setInterval(() => {
        if (this.ws === ws && ws.readyState === OUVERT) ws.send('ping');
      }, BATTEMENT_MS);
    };
    ws.onmessage = (ev) => {
      if (this.ws !== ws) return;
      const donnees = typeof ev.data === 'string' ? ev.data : String(ev.data);
      if (donnees === 'pong') return;
      let message: unknown;
      try {
        message = JSON.parse(donnees);
      } catch {
        return;
      }
      const j = objet(message);
      if (j['type'] === 'pret') {
        this.relance = 1000;
        if (reconnexion) {
          this.#oublierSuivisEnCours();
          this.surReconnexion?.();
        }
        return;
      }
      this.recevoir(j);
    };
    ws.onclose = () => {
      if (this.ws !== ws) return;
      this.ws = null;
      this.#arreterBattement();
      if (!this.ferme) this.#planifierRelance();
    };
    ws.onerror = () => {};
  }

  #planifierRelance(): void {
    if (this.#minuterieRelance !== null) clearTimeout(this.#minuterieRelance);
    const delai = this.relance;
    this.#minuterieRelance = setTimeout(() => {
      this.#minuterieRelance = null;
      this.#connecter();
    }, delai);
    this.relance = Math.min(delai * 2, RELANCE_MAX_MS);
  }

  /** Applies one message of the stream. */
  recevoir(message: Json): void {
    const m = this.m;
    switch (message['type']) {
      case 'carte': {
        const recue = versCarte(objet(message['carte']));
        const tenue = m.cartes.find((c) => c.id === recue.id);
        if (tenue) Object.assign(tenue, recue, { impulsionMs: tenue.impulsionMs, delaiVoletsMs: tenue.delaiVoletsMs });
        break;
      }
      case 'volet': {
        const j = objet(message['volet']);
        const volet = m.volets.find((v) => v.id === texte(j['id']));
        const action = j['derniere_action'];
        if (!volet || typeof action !== 'string' || action === '') break;
        const maintenant = Date.now();
        volet.derniere = {
          action: action as Action,
          le: dateVersMs(j['derniere_action_le']) || maintenant,
          source: versSource(j['derniere_source'], 'web'),
        };
        m.animes[volet.id] = maintenant;
        break;
      }
      case 'journal': {
        // A message without its entry is malformed: nothing to add, nothing to reload.
        if (!estObjet(message['evenement'])) break;
        const j = message['evenement'];
        const entree = this.versEntree(j);
        if (!m.journal.some((e) => e.id === entree.id)) m.journal.unshift(entree);
        const type = j['type'];
        if (type === 'membre' || type === 'config' || type === 'securite' || (type === 'carte' && j['source'] !== 'carte')) {
          this.rechargerBientot();
        }
        break;
      }
      case 'commande':
        if (estObjet(message['commande'])) this.suivre(message['commande'] as unknown as Commande);
        break;
      case 'maj': {
        const maj = objet(message['maj']) as unknown as MajCarte;
        if (typeof maj.carte_id === 'string' && maj.carte_id) m.majs = { ...m.majs, [maj.carte_id]: maj };
        break;
      }
      default:
        break;
    }
  }

  rechargerBientot(): void {
    if (this.minuterieRecharge !== null) clearTimeout(this.minuterieRecharge);
    this.minuterieRecharge = setTimeout(() => {
      this.minuterieRecharge = null;
      this.surReconnexion?.();
    }, RECHARGE_MS);
  }

  // ---- command tracking

  /**
   * What the server sent while the stream was down is lost: a command not seen at its end
   * would keep its last step on its tiles for good. Its entries go; the reload that follows
   * shows each shutter as the server holds it, and a later message of that command tracks
   * it again. Commands seen at their end keep their entries until their own clean-up.
   */
  #oublierSuivisEnCours(): void {
    const finis = new Set([...this.#finales.keys()].map((cle) => this.jetons.get(cle)));
    for (const [volet, suivi] of Object.entries(this.m.suivis)) {
      if (!finis.has(suivi.jeton)) delete this.m.suivis[volet];
    }
  }

  jetonCommande(id: string | number): number {
    const cle = String(id);
    let jeton = this.jetons.get(cle);
    if (jeton === undefined) {
      jeton = 1_000_000 + this.sequence++;
      this.jetons.set(cle, jeton);
    }
    return jeton;
  }

  suivre(commande: Commande): void {
    const cle = String(commande.id);
    const jeton = this.jetonCommande(commande.id);
    const canaux = Array.isArray(commande.canaux) ? commande.canaux : [];
    let finale = true;
    for (const canal of canaux) {
      if (!canal || !canal.volet_id) continue;
      const echec = canal.etat === 'erreur' || canal.etat === 'refusee';
      if (!echec && canal.etat !== 'executee') finale = false;
    }
    const connue = this.#finales.get(cle);
    // A command already seen at its end keeps that end: an older state arriving later is ignored.
    if (finale || !connue) {
      for (const canal of canaux) {
        if (!canal || !canal.volet_id) continue;
        const echec = canal.etat === 'erreur' || canal.etat === 'refusee';
        const etape: 1 | 2 | 3 = canal.etat === 'executee' ? 3 : canal.etat === 'recue' ? 2 : 1;
        const tenu = this.m.suivis[canal.volet_id];
        const nouvelle = echec ? 1 : etape;
        const garder =
          tenu !== undefined &&
          tenu.jeton === jeton &&
          ((!echec && (tenu.etape > etape || tenu.erreur)) || (tenu.etape === nouvelle && tenu.erreur === echec));
        // An entry that would be written back unchanged is left alone: every message of a command
        // repeats all its channels, and a rewrite would wake every tile of the command.
        if (!garder) this.m.suivis[canal.volet_id] = { etape: nouvelle, erreur: echec, jeton };
      }
    }
    // Every final record applied gets its own clean-up: a repeated final state arriving after
    // the first clean-up would otherwise leave its entries for good.
    if (finale) {
      const volets = canaux.map((c) => c?.volet_id).filter((v): v is string => !!v);
      setTimeout(() => {
        for (const v of volets) {
          if (this.m.suivis[v]?.jeton === jeton) delete this.m.suivis[v];
        }
      }, EFFACEMENT_MS);
    }
    // The failure to report may come from either record, whichever arrived first.
    const echec = [finale ? commande : undefined, connue].find((c) => c && (c.etat === 'erreur' || c.etat === 'partielle'));
    if (finale) this.#finales.set(cle, echec ?? commande);
    if (echec && this.miennes.has(cle) && !this.signalees.has(cle)) {
      this.signalees.add(cle);
      const raison = (Array.isArray(echec.canaux) ? echec.canaux : []).find(
        (c) => c && typeof c.erreur === 'string' && c.erreur !== '',
      )?.erreur;
      this.m.toast(texte(echec.libelle) + ' : non exécuté' + (raison ? ' (' + raison + ')' : ''), 'erreur');
    }
  }

  async commander(cible: Cible, action: Action): Promise<Commande> {
    const reponse = await this.api.post<Commande>(this.base + '/commandes', {
      cible: cible.type === 'tous' ? { type: 'tous' } : cible,
      action,
    });
    this.miennes.add(String(reponse.id));
    this.suivre(reponse);
    return reponse;
  }
}
