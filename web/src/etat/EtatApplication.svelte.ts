/**
 * Magasin principal de l’interface : la session, le foyer, la navigation, les toasts
 * et toutes les actions des écrans. En mode `demo` les actions changent les listes
 * du magasin et simulent la carte ; en mode `serveur` elles passent par la session
 * ouverte avec le serveur du foyer.
 */
import { ClientApi, ErreurApi, estObjet, normaliserAdresse } from '../serveur/api';
import type { LiaisonServeur } from '../serveur/liaison';
import type {
  Carte,
  Foyer,
  Groupe,
  Invitation,
  JetonAcces,
  Membre,
  Piece,
  PrefsNotif,
  SessionAppareil,
  Source,
  Toast,
  Utilisateur,
  Volet,
} from '../serveur/enregistrements';
import type {
  CarteEnAttente,
  Commande,
  EvenementJournal,
  MajCarte,
  PaquetFirmware,
  Suivi,
} from '../serveur/journal';
import type {
  Action,
  Cible,
  DetailJour,
  GrasseMatinee,
  Minuterie,
  Occurrence,
  Periode,
  Regime,
  Regle,
  ReglagesPlanning,
  Scene,
} from '../kit/typesPlanning';
import type { DescriptionAvatar } from '../kit/avatar';
import { plateforme, vibrer } from '../kit/plateforme';
import { ecrireStockage, lireStockage } from '../kit/stockage';
import { occurrenceRegle, regimeDuJour } from '../kit/calendrier';
import { verbeInfinitif, verbePluriel, verbeSingulier } from '../kit/formatage';
import type { DonneesDemo } from './donneesDemo';
import { prefsNotifDemo, reglagesDemo } from './reglagesDemo';
import { agentUtilisateur, nomAppareilDepuis } from './nomAppareil';
import { calculerProchaines } from './prochaines';
import { scriptAPart } from './scriptAPart';

export type Mode = 'demo' | 'serveur';
export type TypeToast = Toast['type'];

/** Inscription au second facteur imposée par le foyer, en attente. */
export interface A2fEnAttente {
  api: ClientApi;
  jeton: string;
}

/** Options d’une commande ; seule la démonstration les lit. */
export interface OptionsCommande {
  source?: Source;
  qui?: string;
  libelle?: string;
  detail?: string;
}

/** Champs d’une entrée de journal écrite par la page (le numéro et l’instant sont ajoutés). */
export type ChampsJournal = Omit<EvenementJournal, 'id' | 'le'>;

/** Configuration d’authentificateur renvoyée par `totpInitier`. */
export interface ConfigTotp {
  secret: string;
  uri: string;
}

export type ActionCarte = 'redemarrer' | 'oublier_wifi';

/** Clés de stockage local de la session. */
export const CLES_SESSION = {
  connecte: 'fv.connecte',
  mode: 'fv.mode',
  serveur: 'fv.serveur',
  jeton: 'fv.jeton',
} as const;

export const MESSAGE_INJOIGNABLE_REPRISE = 'Serveur injoignable : reconnectez-vous quand il sera disponible.';
export const MESSAGE_CARTE_MUETTE = 'Commande non exécutée : la carte ne répond pas.';
export const MESSAGE_ERREUR_INCONNUE = 'Une erreur est survenue.';
/** Action tentée en mode serveur alors qu’aucune session n’est ouverte. */
export const MESSAGE_SANS_SESSION = 'Aucune session ouverte avec le serveur : reconnectez-vous.';

const SOURCES_MEMBRE: readonly string[] = ['web', 'android', 'bureau'];
const JOUR_MS = 86_400_000;

/** Nom de l’appareil envoyé à la connexion et à l’inscription. */
export function nomAppareil(): string {
  return nomAppareilDepuis(plateforme, agentUtilisateur());
}

/** L’utilisateur n’a pas le second facteur qu’un de ses foyers impose. */
export function a2fManquante(u: Utilisateur): boolean {
  return u.totp_actif !== true && Array.isArray(u.foyers) && u.foyers.some((f) => f?.totp_obligatoire === true);
}

function jetonExemple(maintenant: number): JetonAcces {
  return { id: 'j1', nom: 'Raccourci « Bonsoir »', cree: maintenant - 12 * JOUR_MS, utilise: maintenant - 72_000_000 };
}

function foyerDemo(): Foyer {
  return { nom: 'Maison', totpObligatoire: false };
}

/** Réponse d’ouverture de session : un jeton et l’utilisateur, sinon une erreur claire. */
function reponseSession(r: unknown): { jeton: string; utilisateur: Utilisateur } {
  if (!estObjet(r) || typeof r['jeton'] !== 'string' || !estObjet(r['utilisateur'])) {
    throw new Error('Réponse inattendue du serveur.');
  }
  return { jeton: r['jeton'], utilisateur: r['utilisateur'] as unknown as Utilisateur };
}

function utilisateur(r: unknown): Utilisateur {
  if (!estObjet(r)) throw new Error('Réponse inattendue du serveur.');
  return r as unknown as Utilisateur;
}

type Minuteur = ReturnType<typeof setTimeout>;

/**
 * La session serveur et ses clients (temps réel, planning, enregistrements) : un script
 * à part, chargé à la première ouverture de session : le premier affichage ne l’attend pas.
 */
function liaison(): Promise<typeof import('../serveur/liaison')> {
  return import('../serveur/liaison');
}

type ModuleDemo = typeof import('./donneesDemo');

/**
 * Le foyer de démonstration (ses données et ses constantes) : un script à part, chargé une
 * fois, quand on entre dans la démonstration ou quand le cadre a fini son premier affichage.
 */
const scriptDemo = scriptAPart(() => import('./donneesDemo'));
export function chargerDonneesDemo(): Promise<ModuleDemo> {
  return scriptDemo.charger();
}

/**
 * Les actions du planning, des cartes et des personnes (`actions.svelte.ts`) : un script à
 * part, chargé dès qu’une session s’ouvre. Une fois là, chaque action s’y fait comme si elle
 * était écrite ici ; avant, elle attend le script.
 */
type ModuleActions = typeof import('./actions.svelte');
const scriptActions = scriptAPart(() => import('./actions.svelte'));
const chargerActions = () => scriptActions.charger();

/** Ce que les actions d’un script à part atteignent du magasin au-delà de ses champs publics. */
export interface Interne {
  readonly etat: EtatApplication;
  demo(): boolean;
  session(): LiaisonServeur;
  planning(): { s: LiaisonServeur; p: NonNullable<LiaisonServeur['planning']> };
}

/** Le module de démonstration, tout de suite quand il est déjà là. */
function donneesDemoChargees(): ModuleDemo | Promise<ModuleDemo> {
  return scriptDemo.module ?? chargerDonneesDemo();
}

export class EtatApplication {
  // ---- session
  connecte = $state(false);
  mode = $state<Mode>('demo');
  adresseServeur = $state('');
  reprise = $state(false);
  a2fImposee = $state<A2fEnAttente | null>(null);
  ecran = $state('accueil');
  maintenant = $state(Date.now());

  // ---- foyer
  foyer = $state<Foyer>(foyerDemo());
  cartes = $state<Carte[]>([]);
  pieces = $state<Piece[]>([]);
  volets = $state<Volet[]>([]);
  groupes = $state<Groupe[]>([]);
  regles = $state<Regle[]>([]);
  periodes = $state<Periode[]>([]);
  reglages = $state<ReglagesPlanning>() as ReglagesPlanning;
  scenes = $state<Scene[]>([]);
  membres = $state<Membre[]>([]);
  invitations = $state<Invitation[]>([]);
  sessions = $state<SessionAppareil[]>([]);
  journal = $state<EvenementJournal[]>([]);
  prefsNotif = $state<PrefsNotif>() as PrefsNotif;
  minuteries = $state<Minuterie[]>([]);
  grasseMatinee = $state<GrasseMatinee | null>(null);
  doubleEnvoi = $state(true);
  jetons = $state<JetonAcces[]>([]);
  firmwares = $state<PaquetFirmware[]>([]);
  majs = $state<Record<string, MajCarte>>({});
  suivis = $state<Record<string, Suivi>>({});
  animes = $state<Record<string, number>>({});
  toasts = $state<Toast[]>([]);

  // ---- champs simples
  serveur: LiaisonServeur | null = null;
  jetonEnAttente: string | null = null;
  prochainesServeur = $state<Occurrence[] | null>(null);
  regimeServeur = $state<Regime | null>(null);
  sequence = 1000;
  minuterieTimers = new Map<string, Minuteur>();

  /** Minuteurs de démonstration en cours (commandes simulées, scènes, cartes) ; `viderDemo` les annule. */
  #minuteursDemo = new Set<Minuteur>();
  /** Les listes de démonstration ont été vidées (ou jamais remplies) et pas rechargées depuis. */
  #demoVidee = false;

  // ---- valeurs dérivées
  moi = $derived<Membre | undefined>(this.membres.find((m) => m.moi) ?? this.membres[0]);
  carte = $derived<Carte | null>(this.cartes[0] ?? null);
  regime = $derived<Regime>(
    this.regimeServeur ?? regimeDuJour(new Date(this.maintenant), this.reglages, this.periodes),
  );
  prochaines = $derived<Occurrence[]>(
    calculerProchaines({
      prochainesServeur: this.prochainesServeur,
      regles: this.regles,
      reglages: this.reglages,
      periodes: this.periodes,
      grasseMatinee: this.grasseMatinee,
      maintenant: this.maintenant,
    }),
  );

  /**
   * Sans données de démonstration, les listes restent vides jusqu’à l’entrée dans la
   * démonstration (`connecter`, `chargerDemo`), qui les charge ; les réglages du planning
   * et les préférences de notification partent alors de ceux de la démonstration.
   */
  constructor(donnees: DonneesDemo | null = null) {
    const cree = this.maintenant;
    if (donnees) {
      this.cartes = donnees.cartes;
      this.pieces = donnees.pieces;
      this.volets = donnees.volets;
      this.groupes = donnees.groupes;
      this.regles = donnees.regles;
      this.periodes = donnees.periodes;
      this.reglages = donnees.reglages;
      this.scenes = donnees.scenes;
      this.membres = donnees.membres;
      this.invitations = donnees.invitations;
      this.sessions = donnees.sessions;
      this.journal = donnees.journal;
      this.prefsNotif = donnees.prefsNotif;
      this.jetons = [jetonExemple(cree)];
    } else {
      this.reglages = reglagesDemo();
      this.prefsNotif = prefsNotifDemo();
      this.#demoVidee = true;
    }

    this.connecte = lireStockage<unknown>(CLES_SESSION.connecte, false) === true;
    this.mode = lireStockage<unknown>(CLES_SESSION.mode, 'demo') === 'serveur' ? 'serveur' : 'demo';
    const adresse = lireStockage<unknown>(CLES_SESSION.serveur, '');
    this.adresseServeur = typeof adresse === 'string' ? adresse : '';

    setInterval(() => {
      this.maintenant = Date.now();
    }, 20_000);

    if (this.mode === 'serveur') this.viderDemo();
  }

  // =====================================================================
  // Outils internes

  #interne: Interne = {
    etat: this,
    demo: () => this.#demo,
    session: () => this.#session(),
    planning: () => this.#planning(),
  };

  /**
   * Une action du script à part ; quand il ne peut pas se charger, l’échec est signalé comme
   * les autres et `repli` rendu, ainsi aucune action ne rejette.
   */
  #action<T>(f: (a: ModuleActions) => Promise<T>, repli: T): Promise<T> {
    if (scriptActions.module) return f(scriptActions.module);
    return chargerActions().then(f, () => {
      this.erreur(undefined);
      return repli;
    });
  }

  #suivant(): number {
    this.sequence += 1;
    return this.sequence;
  }

  get #demo(): boolean {
    return this.mode === 'demo';
  }

  /** La session ouverte ; en mode serveur sans session, une erreur claire plutôt qu’un faux succès. */
  #session(): LiaisonServeur {
    if (!this.serveur) throw new Error(MESSAGE_SANS_SESSION);
    return this.serveur;
  }

  #planning(): { s: LiaisonServeur; p: NonNullable<LiaisonServeur['planning']> } {
    const s = this.#session();
    if (!s.planning) throw new Error(MESSAGE_SANS_SESSION);
    return { s, p: s.planning };
  }

  /**
   * Minuteur de démonstration : annulé par `viderDemo`, il ne peut pas agir dans une
   * session serveur. L’écran des cartes y inscrit aussi ses démonstrations.
   */
  minuterieDemo(action: () => void, delaiMs: number): Minuteur {
    const h: Minuteur = setTimeout(() => {
      this.#minuteursDemo.delete(h);
      if (this.mode !== 'demo') return;
      action();
    }, delaiMs);
    this.#minuteursDemo.add(h);
    return h;
  }

  #annulerMinuteurDemo(h: Minuteur): void {
    clearTimeout(h);
    this.#minuteursDemo.delete(h);
  }

  // =====================================================================
  // Session : démonstration, connexion, reprise, déconnexion

  viderDemo(): void {
    for (const h of this.#minuteursDemo) clearTimeout(h);
    this.#minuteursDemo.clear();
    for (const h of this.minuterieTimers.values()) clearTimeout(h);
    this.minuterieTimers.clear();
    this.cartes = [];
    this.volets = [];
    this.groupes = [];
    this.pieces = [];
    this.journal = [];
    this.invitations = [];
    this.sessions = [];
    this.regles = [];
    this.periodes = [];
    this.scenes = [];
    this.jetons = [];
    this.minuteries = [];
    this.grasseMatinee = null;
    this.prochainesServeur = null;
    this.regimeServeur = null;
    // Le suivi des commandes simulées disparaît avec elles : leurs effacements étaient
    // des minuteurs de démonstration, annulés ci-dessus.
    this.suivis = {};
    this.animes = {};
    this.#demoVidee = true;
  }

  /**
   * Recharge tout le foyer de démonstration. Ses données sont un script à part : déjà là,
   * elles sont en place au retour ; sinon la promesse rendue se tient une fois qu’elles y sont.
   */
  chargerDemo(): Promise<void> {
    const m = donneesDemoChargees();
    if (m instanceof Promise) return m.then((charge) => this.#remplirDemo(charge));
    this.#remplirDemo(m);
    return Promise.resolve();
  }

  #remplirDemo(m: ModuleDemo): void {
    void chargerActions().catch(() => {});
    for (const h of this.#minuteursDemo) clearTimeout(h);
    this.#minuteursDemo.clear();
    for (const h of this.minuterieTimers.values()) clearTimeout(h);
    this.minuterieTimers.clear();
    const d = m.donneesDemo();
    this.cartes = d.cartes;
    this.pieces = d.pieces;
    this.volets = d.volets;
    this.groupes = d.groupes;
    this.membres = d.membres;
    this.invitations = d.invitations;
    this.sessions = d.sessions;
    this.journal = d.journal;
    this.foyer = foyerDemo();
    // Le reste du foyer aussi : les règles, scènes et minuteries d’un serveur
    // nomment des volets que la démonstration n’a pas.
    this.regles = d.regles;
    this.periodes = d.periodes;
    this.reglages = d.reglages;
    this.scenes = d.scenes;
    this.minuteries = [];
    this.grasseMatinee = null;
    this.doubleEnvoi = true;
    this.jetons = [jetonExemple(Date.now())];
    this.firmwares = [];
    this.majs = {};
    this.suivis = {};
    this.animes = {};
    this.prochainesServeur = null;
    this.regimeServeur = null;
    this.#demoVidee = false;
  }

  /**
   * Entrée dans la démonstration : faite au retour quand ses données sont déjà là, sinon
   * une fois chargées (la promesse rendue se tient alors).
   */
  connecter(): Promise<void> {
    const m = donneesDemoChargees();
    if (m instanceof Promise) return m.then((charge) => this.#entrerDemo(charge));
    this.#entrerDemo(m);
    return Promise.resolve();
  }

  #entrerDemo(m: ModuleDemo): void {
    if (this.mode !== 'demo' || this.#demoVidee) this.#remplirDemo(m);
    this.mode = 'demo';
    ecrireStockage(CLES_SESSION.mode, 'demo');
    this.connecte = true;
    ecrireStockage(CLES_SESSION.connecte, true);
  }

  async deconnecter(): Promise<void> {
    const attente = this.a2fImposee;
    if (attente) {
      try {
        await attente.api.post('/api/v1/auth/deconnexion');
      } catch {
        // La déconnexion locale se fait quoi que réponde le serveur.
      }
      this.a2fImposee = null;
      ecrireStockage(CLES_SESSION.jeton, null);
    }
    const s = this.serveur;
    if (this.mode === 'serveur' && s) {
      try {
        await s.api.post('/api/v1/auth/deconnexion');
      } catch {
        // Idem.
      }
      s.fermer();
      if (this.serveur === s) this.serveur = null;
      ecrireStockage(CLES_SESSION.jeton, null);
    }
    this.connecte = false;
    this.prochainesServeur = null;
    this.regimeServeur = null;
    this.ecran = 'accueil';
    ecrireStockage(CLES_SESSION.connecte, false);
  }

  /** Sur le web : la page est-elle servie par un serveur de foyer ? */
  async serveurMemeOrigine(): Promise<boolean> {
    if (plateforme !== 'web') return false;
    try {
      const r = await fetch('/api/v1/sante', { cache: 'no-store' });
      if (r.status < 200 || r.status > 299) return false;
      const corps: unknown = await r.json();
      return estObjet(corps) && corps['etat'] === 'ok';
    } catch {
      return false;
    }
  }

  /** Client de l’API pour une adresse saisie (sur le web : la page elle-même, sans jeton). */
  api(adresse: string, jeton: string | null = null): ClientApi {
    if (plateforme === 'web') return new ClientApi('', null);
    return new ClientApi(normaliserAdresse(adresse), jeton);
  }

  async connexionServeur(adresse: string, email: string, motDePasse: string): Promise<'totp' | 'complete'> {
    const client = this.api(adresse);
    const r: unknown = await client.post('/api/v1/auth/connexion', {
      email,
      mot_de_passe: motDePasse,
      client: plateforme,
      appareil: nomAppareil(),
    });
    this.adresseServeur = client.base;
    if (estObjet(r) && r['etape'] === 'totp') {
      if (typeof r['jeton'] !== 'string') throw new Error('Réponse inattendue du serveur.');
      this.jetonEnAttente = r['jeton'];
      return 'totp';
    }
    const { jeton, utilisateur } = reponseSession(r);
    await this.ouvrirSession(client, jeton, utilisateur);
    return 'complete';
  }

  async validerTotp(code: string): Promise<void> {
    if (!this.jetonEnAttente) throw new Error('Reconnectez-vous : aucune connexion n’attend de second facteur.');
    const client = new ClientApi(plateforme === 'web' ? '' : this.adresseServeur, this.jetonEnAttente);
    const r: unknown = await client.post('/api/v1/auth/totp', { code });
    const { jeton, utilisateur } = reponseSession(r);
    this.jetonEnAttente = null;
    await this.ouvrirSession(this.api(this.adresseServeur), jeton, utilisateur);
  }

  async inscription(
    adresse: string,
    codeInvitationSaisi: string,
    nom: string,
    email: string,
    motDePasse: string,
  ): Promise<void> {
    const client = this.api(adresse);
    const r: unknown = await client.post('/api/v1/auth/inscription', {
      code_invitation: codeInvitationSaisi,
      nom,
      email,
      mot_de_passe: motDePasse,
      client: plateforme,
      appareil: nomAppareil(),
    });
    this.adresseServeur = client.base;
    const { jeton, utilisateur } = reponseSession(r);
    await this.ouvrirSession(client, jeton, utilisateur);
  }

  a2fManquante(u: Utilisateur): boolean {
    return a2fManquante(u);
  }

  async ouvrirSession(client: ClientApi, jeton: string, u: Utilisateur): Promise<void> {
    if (plateforme !== 'web') client.jeton = jeton;
    if (this.mode !== 'serveur') this.viderDemo();
    if (a2fManquante(u)) {
      this.a2fImposee = { api: client, jeton };
      return;
    }
    const { LiaisonServeur } = await liaison();
    void chargerActions().catch(() => {});
    const s = new LiaisonServeur(client, this);
    await s.charger(u);
    const precedente = this.serveur;
    if (precedente && precedente !== s) precedente.fermer();
    this.serveur = s;
    this.mode = 'serveur';
    ecrireStockage(CLES_SESSION.mode, 'serveur');
    ecrireStockage(CLES_SESSION.serveur, this.adresseServeur);
    if (plateforme !== 'web') ecrireStockage(CLES_SESSION.jeton, jeton);
    this.connecte = true;
    ecrireStockage(CLES_SESSION.connecte, true);
    s.ouvrirTempsReel(() => this.recharger());
  }

  async reprendreSession(): Promise<boolean> {
    if (this.mode !== 'serveur' || !this.connecte) return this.connecte;
    this.reprise = true;
    try {
      const stocke = lireStockage<unknown>(CLES_SESSION.jeton, null);
      const client = this.api(this.adresseServeur, typeof stocke === 'string' ? stocke : null);
      const u = utilisateur(await client.get('/api/v1/moi'));
      if (a2fManquante(u)) {
        this.a2fImposee = { api: client, jeton: client.jeton ?? '' };
        return true;
      }
      const { LiaisonServeur } = await liaison();
      void chargerActions().catch(() => {});
      const s = new LiaisonServeur(client, this);
      await s.charger(u);
      this.serveur = s;
      s.ouvrirTempsReel(() => this.recharger());
      return true;
    } catch (e) {
      if (e instanceof ErreurApi && e.statut === 0) this.toast(MESSAGE_INJOIGNABLE_REPRISE, 'erreur');
      // Un jeton que le serveur refuse ne servira plus : il ne reste pas stocké.
      if (e instanceof ErreurApi && e.statut === 401) ecrireStockage(CLES_SESSION.jeton, null);
      this.connecte = false;
      ecrireStockage(CLES_SESSION.connecte, false);
      return false;
    } finally {
      this.reprise = false;
    }
  }

  async recharger(): Promise<void> {
    const s = this.serveur;
    if (!s) return;
    try {
      const u = utilisateur(await s.api.get('/api/v1/moi'));
      if (a2fManquante(u)) {
        this.basculerA2f();
        return;
      }
      await s.charger(u);
    } catch (e) {
      if (this.a2fRefusee(e)) this.basculerA2f();
    }
  }

  async a2fTerminer(): Promise<void> {
    const attente = this.a2fImposee;
    if (!attente) return;
    const u = utilisateur(await attente.api.get('/api/v1/moi'));
    await this.ouvrirSession(attente.api, attente.jeton, u);
    // L’inscription ne s’efface qu’une fois la session ouverte : après un échec, on peut réessayer.
    if (this.serveur && this.serveur.api === attente.api) this.a2fImposee = null;
  }

  a2fRefusee(e: unknown): boolean {
    return e instanceof ErreurApi && e.motif === 'totp_obligatoire' && this.moi?.totp !== true;
  }

  basculerA2f(): void {
    const s = this.serveur;
    if (!s || this.a2fImposee) return;
    this.a2fImposee = { api: s.api, jeton: s.api.jeton ?? '' };
    s.fermer();
    this.serveur = null;
  }

  /** Signale l’échec d’une action : toast d’erreur, ou passage à l’inscription au second facteur. */
  erreur(e: unknown): void {
    if (this.a2fRefusee(e)) {
      this.basculerA2f();
      return;
    }
    const texte = e instanceof Error && e.message ? e.message : MESSAGE_ERREUR_INCONNUE;
    this.toast(texte, 'erreur');
  }

  // =====================================================================
  // Navigation, toasts, cibles

  aller(ecran: string): void {
    this.ecran = ecran;
  }

  toast(texte: string, type: TypeToast = 'info'): void {
    const id = this.#suivant();
    this.toasts = [...this.toasts.slice(-2), { id, texte, type }];
    setTimeout(() => {
      this.toasts = this.toasts.filter((t) => t.id !== id);
    }, 3200);
  }

  volet(id: string): Volet | undefined {
    return this.volets.find((v) => v.id === id);
  }

  resoudre(cible: Cible): string[] {
    switch (cible.type) {
      case 'volet':
        return cible.id ? [cible.id] : [];
      case 'groupe':
        return [...(this.groupes.find((g) => g.id === cible.id)?.volets ?? [])];
      case 'piece':
        return this.volets.filter((v) => v.pieceId === cible.id).map((v) => v.id);
      case 'tous':
        return this.volets.map((v) => v.id);
      default:
        return [];
    }
  }

  nomCible(cible: Cible): string {
    switch (cible.type) {
      case 'volet':
        return this.volets.find((v) => v.id === cible.id)?.nom ?? 'Volet supprimé';
      case 'groupe':
        return this.groupes.find((g) => g.id === cible.id)?.nom ?? 'Groupe supprimé';
      case 'piece':
        return this.pieces.find((p) => p.id === cible.id)?.nom ?? 'Pièce supprimée';
      default:
        return 'Tous';
    }
  }

  phrase(cible: Cible, action: Action): string {
    return `${this.nomCible(cible)} ${cible.type === 'tous' ? verbePluriel(action) : verbeSingulier(action)}`;
  }

  ajouterJournal(champs: ChampsJournal): void {
    this.journal.unshift({ ...champs, id: this.#suivant(), le: Date.now() });
  }

  // =====================================================================
  // Commandes

  commander(cible: Cible, action: Action, options: OptionsCommande = {}): void {
    const ids = this.resoudre(cible);
    if (ids.length === 0) return;
    if (this.#demo) {
      this.#commanderDemo(ids, cible, action, options);
      return;
    }
    vibrer('leger');
    const n = this.#suivant();
    for (const id of ids) this.suivis[id] = { etape: 1, erreur: false, jeton: n };
    const echec = (e: unknown): void => {
      for (const id of ids) {
        if (this.suivis[id]?.jeton === n) this.suivis[id] = { etape: 1, erreur: true, jeton: n };
      }
      this.effacerSuivi(ids, n, 3000);
      vibrer('erreur');
      this.erreur(e);
    };
    const s = this.serveur;
    if (!s) {
      echec(new Error(MESSAGE_SANS_SESSION));
      return;
    }
    let envoi: Promise<Commande>;
    try {
      envoi = s.commander(cible, action);
    } catch (e) {
      echec(e);
      return;
    }
    envoi.then(
      // Les volets que la réponse ne cite pas gardent la marque « Envoyé » de cette
      // commande : elle s’efface comme les autres.
      () => this.effacerSuivi(ids, n, 3000),
      echec,
    );
  }

  #commanderDemo(ids: string[], cible: Cible, action: Action, o: OptionsCommande): void {
    const source: Source = o.source ?? plateforme;
    const qui = o.qui ?? this.moi?.nom ?? '';
    const libelle =
      o.libelle ?? `${this.nomCible(cible)}${cible.type === 'groupe' ? ' groupé' : ''} · ${verbeInfinitif(action)}`;
    const n = this.#suivant();
    const propre = SOURCES_MEMBRE.includes(source);
    if (propre) vibrer('leger');
    for (const id of ids) this.suivis[id] = { etape: 1, erreur: false, jeton: n };
    const porte = (id: string): boolean => this.suivis[id]?.jeton === n;
    const entree = { source, qui, type: 'commande' as const, texte: libelle, cible: { ...cible }, action, volets: [...ids] };

    const carte = this.cartes[0];
    if (!carte || !carte.enLigne) {
      this.minuterieDemo(() => {
        for (const id of ids) if (porte(id)) this.suivis[id] = { etape: 1, erreur: true, jeton: n };
        this.ajouterJournal({ ...entree, etat: 'erreur', detail: 'carte injoignable' });
        if (propre) {
          this.toast(MESSAGE_CARTE_MUETTE, 'erreur');
          vibrer('erreur');
        }
        this.effacerSuivi(ids, n, 3200);
      }, 1600);
      return;
    }

    const delai = carte.delaiVoletsMs;
    const impulsion = carte.impulsionMs;
    const u = 160 + Math.random() * 140;
    this.minuterieDemo(() => {
      for (const id of ids) if (porte(id)) this.suivis[id] = { etape: 2, erreur: false, jeton: n };
    }, u);
    ids.forEach((id, k) => {
      this.minuterieDemo(() => {
        const v = this.volet(id);
        if (!v) return;
        const t = Date.now();
        v.derniere = { action, le: t, source };
        this.animes[id] = t;
        this.minuterieDemo(() => {
          if (porte(id)) this.suivis[id] = { etape: 3, erreur: false, jeton: n };
        }, impulsion);
      }, u + k * delai);
    });
    const fin = u + (ids.length - 1) * delai + impulsion;
    this.minuterieDemo(() => {
      this.ajouterJournal(o.detail === undefined ? { ...entree, etat: 'ok' } : { ...entree, etat: 'ok', detail: o.detail });
    }, fin);
    this.minuterieDemo(() => {
      for (const id of ids) if (porte(id)) delete this.suivis[id];
    }, fin + 2600);
  }

  effacerSuivi(ids: readonly string[], n: number, delaiMs: number): void {
    setTimeout(() => {
      for (const id of ids) if (this.suivis[id]?.jeton === n) delete this.suivis[id];
    }, delaiMs);
  }

  lancerScene(id: string): void {
    const scene = this.scenes.find((s) => s.id === id);
    if (!scene) return;
    const nom = scene.nom;
    const annonce = `Scène « ${nom} » lancée`;
    if (this.#demo) {
      const pas = $state.snapshot(scene.pas);
      pas.forEach((p, k) => {
        const lancer = (): void =>
          this.commander(p.cible, p.action, { libelle: `Scène « ${nom} » · ${this.phrase(p.cible, p.action)}` });
        if (k === 0) lancer();
        else this.minuterieDemo(lancer, k * 900);
      });
      this.toast(annonce, 'ok');
      return;
    }
    void (async () => {
      try {
        const { s, p } = this.#planning();
        const r = await p.lancerScene(id);
        for (const c of r.commandes) s.suivre(c);
        this.toast(annonce, 'ok');
      } catch (e) {
        this.erreur(e);
      }
    })();
  }

  // =====================================================================
  // Automatismes

  programmerMinuterie(cible: Cible, action: Action, minutes: number): void {
    const annonce = `${this.phrase(cible, action)} dans ${minutes} min`;
    if (this.#demo) {
      const id = `mi${this.#suivant()}`;
      const delai = minutes * 60_000;
      const c: Cible = { ...cible };
      this.minuteries.push({ id, cible: { ...c }, action, echeance: Date.now() + delai });
      const h = this.minuterieDemo(() => {
        this.minuteries = this.minuteries.filter((m) => m.id !== id);
        this.commander(c, action, {
          source: 'automatisme',
          qui: 'Minuterie',
          libelle: `Minuterie · ${this.phrase(c, action)}`,
        });
      }, delai);
      this.minuterieTimers.set(id, h);
      this.toast(annonce, 'ok');
      return;
    }
    void (async () => {
      try {
        const { s, p } = this.#planning();
        const m = await p.programmerMinuterie(cible, action, minutes);
        this.minuteries.push(m);
        this.toast(annonce, 'ok');
        void s.rafraichirApercu();
      } catch (e) {
        this.erreur(e);
      }
    })();
  }

  annulerMinuterie(id: string): void {
    const h = this.minuterieTimers.get(id);
    if (h !== undefined) {
      this.#annulerMinuteurDemo(h);
      this.minuterieTimers.delete(id);
    }
    const i = this.minuteries.findIndex((m) => m.id === id);
    const retiree = i >= 0 ? $state.snapshot(this.minuteries[i]) : undefined;
    if (i >= 0) this.minuteries.splice(i, 1);
    if (this.#demo) return;
    void (async () => {
      try {
        await this.#planning().p.annulerMinuterie(id);
      } catch (e) {
        // Refusée : la minuterie court toujours sur le serveur, elle revient dans la liste.
        if (retiree && !this.minuteries.some((m) => m.id === id)) {
          this.minuteries.splice(Math.min(i, this.minuteries.length), 0, retiree);
        }
        this.erreur(e);
      }
    })();
  }

  reglerPlanif(changements: Partial<ReglagesPlanning>): Promise<boolean> {
    return this.#action((a) => a.reglerPlanif(this.#interne, changements), false);
  }

  suspendreAujourdhui(oui: boolean): Promise<void> {
    return this.#action((a) => a.suspendreAujourdhui(this.#interne, oui), undefined);
  }

  desactiverJusqua(instant: number | null): Promise<boolean> {
    return this.reglerPlanif({ desactiveJusqua: instant });
  }

  definirGrasseMatinee(g: GrasseMatinee | null): Promise<void> {
    return this.#action((a) => a.definirGrasseMatinee(this.#interne, g), undefined);
  }

  definirDoubleEnvoi(valeur: boolean): Promise<void> {
    return this.#action((a) => a.definirDoubleEnvoi(this.#interne, valeur), undefined);
  }

  async detailJour(date: Date): Promise<DetailJour> {
    const p = this.serveur?.planning;
    if (!this.#demo && p) {
      try {
        return await p.jour(date, this.regles, this.reglages, this.periodes);
      } catch {
        // Calcul local à la place, sans message.
      }
    }
    const occurrences = this.regles
      .map((r) => occurrenceRegle(r, date, this.reglages, this.periodes))
      .filter((o): o is Occurrence => o !== null)
      .sort((a, b) => a.minutes - b.minutes);
    return { regime: regimeDuJour(date, this.reglages, this.periodes), occurrences };
  }

  sauverRegle(regle: Regle): Promise<boolean> {
    return this.#action((a) => a.sauverRegle(this.#interne, regle), false);
  }

  /** Removes the rule at once; true once the server (or the demonstration) has deleted it. */
  supprimerRegle(id: string): Promise<boolean> {
    return this.#action((a) => a.supprimerRegle(this.#interne, id), false);
  }

  sauverPeriode(periode: Periode): Promise<boolean> {
    return this.#action((a) => a.sauverPeriode(this.#interne, periode), false);
  }

  supprimerPeriode(id: string): Promise<void> {
    return this.#action((a) => a.supprimerPeriode(this.#interne, id), undefined);
  }

  sauverScene(scene: Scene): Promise<boolean> {
    return this.#action((a) => a.sauverScene(this.#interne, scene), false);
  }

  supprimerScene(id: string): Promise<void> {
    return this.#action((a) => a.supprimerScene(this.#interne, id), undefined);
  }

  // =====================================================================
  // Cartes et firmwares

  /** Démonstration : une nouvelle configuration part vers la première carte. */
  nouvelleConfig(texte: string): void {
    if (!this.#demo) return;
    const c = this.cartes[0];
    // Sans carte, aucune configuration n’a où aller : rien n’est écrit.
    if (!c) return;
    c.versionConfig += 1;
    const n = c.versionConfig;
    this.ajouterJournal({
      source: 'admin',
      qui: this.moi?.nom ?? '',
      type: 'config',
      texte,
      etat: 'ok',
      detail: `configuration v${n}`,
    });
    if (c.enLigne) {
      this.minuterieDemo(() => {
        if (c.versionAppliquee < n) c.versionAppliquee = n;
      }, 900);
    }
  }

  reglerCarte(
    id: string,
    reglage: { impulsionMs: number; delaiVoletsMs: number },
    noms: Record<string, string>,
  ): Promise<boolean | undefined> {
    return this.#action((a) => a.reglerCarte(this.#interne, id, reglage, noms), false);
  }

  chargerFirmwares(carteId?: string): Promise<void> {
    return this.#action((a) => a.chargerFirmwares(this.#interne, carteId), undefined);
  }

  importerFirmware(fichier: Blob | ArrayBuffer | Uint8Array): Promise<PaquetFirmware | null> {
    return this.#action((a) => a.importerFirmware(this.#interne, fichier), null);
  }

  supprimerFirmware(id: string): Promise<void> {
    return this.#action((a) => a.supprimerFirmware(this.#interne, id), undefined);
  }

  installerFirmware(
    carteId: string,
    paquetId: string,
    autoriserAnterieure = false,
  ): Promise<boolean | 'version_anterieure'> {
    return this.#action((a) => a.installerFirmware(this.#interne, carteId, paquetId, autoriserAnterieure), false);
  }

  actionCarte(carteId: string, action: ActionCarte): Promise<boolean> {
    return this.#action((a) => a.actionCarte(this.#interne, carteId, action), false);
  }

  cartesEnAttente(): Promise<CarteEnAttente[]> {
    return this.#action((a) => a.cartesEnAttente(this.#interne), []);
  }

  adopter(carteId: string, nom: string, code: string, preuvePresence: boolean): Promise<boolean> {
    return this.#action((a) => a.adopter(this.#interne, carteId, nom, code, preuvePresence), false);
  }

  // =====================================================================
  // Personnes et compte

  creerInvitation(role: 'membre' | 'admin'): Promise<string | null> {
    return this.#action((a) => a.creerInvitation(this.#interne, role), null);
  }

  revoquerInvitation(id: string): Promise<void> {
    return this.#action((a) => a.revoquerInvitation(this.#interne, id), undefined);
  }

  modifierFoyer(changements: { nom?: string; totpObligatoire?: boolean }): Promise<boolean> {
    return this.#action((a) => a.modifierFoyer(this.#interne, changements), false);
  }

  enregistrerMembre(membre: Membre, roleAvant: Membre['role']): Promise<boolean> {
    return this.#action((a) => a.enregistrerMembre(this.#interne, membre, roleAvant), false);
  }

  retirerMembre(id: string): Promise<void> {
    return this.#action((a) => a.retirerMembre(this.#interne, id), undefined);
  }

  revoquerSession(id: string): Promise<void> {
    return this.#action((a) => a.revoquerSession(this.#interne, id), undefined);
  }

  modifierAvatar(avatar: DescriptionAvatar): Promise<boolean> {
    return this.#action((a) => a.modifierAvatar(this.#interne, avatar), false);
  }

  changerMotDePasse(actuel: string, nouveau: string): Promise<boolean> {
    return this.#action((a) => a.changerMotDePasse(this.#interne, actuel, nouveau), false);
  }

  /** Client du second facteur : la session ouverte, sinon l’inscription imposée en attente. */
  #clientA2f(): ClientApi | null {
    return this.serveur?.api ?? this.a2fImposee?.api ?? null;
  }

  async totpInitier(): Promise<ConfigTotp | null> {
    const client = this.#clientA2f();
    if (!client) {
      if (this.#demo) return { ...(await donneesDemoChargees()).TOTP_DEMO };
      this.erreur(new Error(MESSAGE_SANS_SESSION));
      return null;
    }
    try {
      const r: unknown = await client.post('/api/v1/moi/totp/initier');
      if (!estObjet(r) || typeof r['secret'] !== 'string' || typeof r['uri'] !== 'string') {
        throw new Error('Réponse inattendue du serveur.');
      }
      return { secret: r['secret'], uri: r['uri'] };
    } catch (e) {
      this.erreur(e);
      return null;
    }
  }

  async totpActiver(code: string): Promise<string[] | null> {
    const client = this.#clientA2f();
    if (!client) {
      if (!this.#demo) {
        this.erreur(new Error(MESSAGE_SANS_SESSION));
        return null;
      }
      const { CODES_SECOURS_DEMO } = await donneesDemoChargees();
      const m = this.moi;
      if (m) m.totp = true;
      return [...CODES_SECOURS_DEMO];
    }
    try {
      const r: unknown = await client.post('/api/v1/moi/totp/activer', { code });
      const codes = estObjet(r) && Array.isArray(r['codes']) ? r['codes'].filter((c): c is string => typeof c === 'string') : null;
      if (!codes) throw new Error('Réponse inattendue du serveur.');
      const m = this.moi;
      if (m) m.totp = true;
      return codes;
    } catch (e) {
      this.erreur(e);
      return null;
    }
  }

  totpDesactiver(code: string): Promise<boolean> {
    return this.#action((a) => a.totpDesactiver(this.#interne, code), false);
  }

  // =====================================================================
  // Déclencheurs de la démonstration

  demoAutomatisme(): void {
    if (!this.#demo) return;
    this.commander({ type: 'groupe', id: 'g-cuisine' }, 'descendre', {
      source: 'automatisme',
      qui: 'Automatisme',
      libelle: 'Cuisine la nuit · Cuisine descend',
    });
  }

  demoBoutonPhysique(): void {
    if (!this.#demo) return;
    this.commander({ type: 'tous' }, 'monter', { source: 'bouton', qui: 'Bouton physique', libelle: 'Tous · monter' });
  }

  demoAutreMembre(): void {
    if (!this.#demo) return;
    this.commander({ type: 'volet', id: 's3' }, 'descendre', {
      source: 'android',
      qui: 'Camille',
      libelle: 'Salon 3 · descendre',
    });
    this.toast('Camille a fait descendre Salon 3', 'info');
  }

  basculerCarte(): void {
    if (!this.#demo) return;
    const c = this.cartes[0];
    if (!c) return;
    c.enLigne = !c.enLigne;
    c.vuLe = Date.now();
    this.ajouterJournal({
      source: 'automatisme',
      qui: `Carte ${c.id}`,
      type: 'carte',
      texte: c.enLigne ? 'Carte de retour en ligne' : 'Carte hors ligne',
      etat: c.enLigne ? 'ok' : 'erreur',
    });
    if (c.enLigne) {
      // La carte rattrape les configurations faites pendant son absence.
      this.minuterieDemo(() => {
        if (c.enLigne) c.versionAppliquee = c.versionConfig;
      }, 900);
    }
  }
}
