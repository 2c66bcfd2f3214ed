// The test home server's state and the household it starts with.
import { hacherMotDePasse } from './outils';

export type Json = Record<string, unknown>;

export interface CompteTest {
  id: string;
  email: string;
  nom: string;
  motDePasse: string;
  totpActif: boolean;
  totpSecret: string | null;
  /** Secret of an enrolment started and not yet confirmed. */
  totpEnAttente: string | null;
  /** SHA-256 of each unused recovery code. */
  codesSecours: string[];
  dernierPasTotp: number;
  couleur: string;
  avatar: unknown;
  vuLe: string;
}

export interface MembreTest {
  utilisateurId: string;
  role: 'admin' | 'membre';
  permissions: Json;
}

export interface InvitationTest {
  id: string;
  empreinteCode: string;
  role: 'admin' | 'membre';
  expireLe: number;
  utilisee: boolean;
}

export interface CarteAttenteTest {
  id: string;
  modele: string;
  firmware: string;
  ip: string;
  preuve_presence: boolean;
  vu_le: string;
  /** Pairing code the board shows (never listed). */
  code: string;
}

export interface PaquetTest {
  id: string;
  version: string;
  materiel: string;
  taille: number;
  notes?: string;
}

export interface FoyerTest {
  id: string;
  nom: string;
  totp_obligatoire: boolean;
  membres: MembreTest[];
  cartes: Json[];
  volets: Json[];
  pieces: Json[];
  groupes: Json[];
  invitations: InvitationTest[];
  /** Newest last. */
  journal: Json[];
  reglages: Json;
  regles: Json[];
  periodes: Json[];
  scenes: Json[];
  minuteries: Json[];
  firmwares: PaquetTest[];
  majs: Record<string, Json>;
  enAttente: CarteAttenteTest[];
  /** The next firmware update of a board ends this way instead of succeeding. */
  echecMaj: { etape: 'refusee' | 'echec' | 'retablie' | 'sans_reponse'; erreur: string } | null;
}

export interface SessionTest {
  id: string;
  empreinteJeton: string;
  utilisateurId: string;
  appareil: string;
  client: string;
  ip: string;
  derniere_activite: string;
}

export interface AttenteTotp {
  empreinteJeton: string;
  utilisateurId: string;
  client: string;
  appareil: string;
  expire: number;
  essais: number;
}

export interface EtatServeurTest {
  comptes: CompteTest[];
  foyers: FoyerTest[];
  sessions: SessionTest[];
  attentes: AttenteTotp[];
  compteur: number;
}

/** The accounts every fresh state holds (test fixtures, documented for trying by hand). */
export const COMPTES_TEST = {
  admin: { email: 'alice@exemple.fr', motDePasse: 'alice-motdepasse', id: 'u-alice' },
  membre: { email: 'bruno@exemple.fr', motDePasse: 'bruno-motdepasse', id: 'u-bruno' },
  totp: { email: 'chloe@exemple.fr', motDePasse: 'chloe-motdepasse', id: 'u-chloe', secret: 'JBSWY3DPEHPK3PXPJBSWY3DPEHPK3PXP' },
  sansFoyer: { email: 'denis@exemple.fr', motDePasse: 'denis-motdepasse', id: 'u-denis' },
} as const;

/** Pairing code shown by the seeded board waiting for adoption. */
export const CODE_APPAIRAGE_TEST = 'ABCD-EFGH';

export const PERMISSIONS_MEMBRE: Json = {
  commander: 'tous',
  voir_journal: true,
  modifier_horaires: false,
  gerer_cartes: false,
  gerer_membres: false,
};

export const PERMISSIONS_ADMIN: Json = {
  commander: 'tous',
  voir_journal: true,
  modifier_horaires: true,
  gerer_cartes: true,
  gerer_membres: true,
};

let hachages: Promise<Record<string, string>> | null = null;

/** Password hashes of the seeded accounts, computed once per process. */
export function hachagesTest(): Promise<Record<string, string>> {
  hachages ??= (async () => {
    const r: Record<string, string> = {};
    for (const c of Object.values(COMPTES_TEST)) r[c.id] = await hacherMotDePasse(c.motDePasse);
    return r;
  })();
  return hachages;
}

function il(ms: number): string {
  return new Date(Date.now() - ms).toISOString();
}

function compte(id: string, email: string, nom: string, hash: string, couleur: string): CompteTest {
  return {
    id,
    email,
    nom,
    motDePasse: hash,
    totpActif: false,
    totpSecret: null,
    totpEnAttente: null,
    codesSecours: [],
    dernierPasTotp: 0,
    couleur,
    avatar: null,
    vuLe: il(60_000),
  };
}

function carte(id: string, nom: string, ip: string): Json {
  return {
    id,
    nom,
    en_ligne: true,
    vu_le: il(5_000),
    firmware: '0.5.0',
    materiel: 'FE-ESP32-V2',
    ip,
    rssi: -58,
    impulsion_ms: 500,
    delai_volets_ms: 400,
    version_config: 3,
    version_appliquee: 3,
    version_planif: 7,
    version_planif_appliquee: 7,
    demarree_le: il(86_400_000),
  };
}

function volet(id: string, carteId: string, canal: number, nom: string, piece: string | null, ordre: number): Json {
  return {
    id,
    carte_id: carteId,
    canal,
    nom,
    piece_id: piece,
    ordre,
    derniere_action: null,
    derniere_action_le: null,
    derniere_source: null,
  };
}

/** A fresh state: one household "Maison Test" with two boards and five shutters. */
export async function etatInitial(): Promise<EtatServeurTest> {
  const h = await hachagesTest();
  const c = COMPTES_TEST;
  const chloe = compte(c.totp.id, c.totp.email, 'Chloé', h[c.totp.id]!, '#2f9e44');
  chloe.totpActif = true;
  chloe.totpSecret = c.totp.secret;
  const foyer: FoyerTest = {
    id: 'f-maison',
    nom: 'Maison Test',
    totp_obligatoire: false,
    membres: [
      { utilisateurId: c.admin.id, role: 'admin', permissions: { ...PERMISSIONS_ADMIN } },
      {
        utilisateurId: c.membre.id,
        role: 'membre',
        permissions: { ...PERMISSIONS_MEMBRE, commander: ['v-salon-1', 'v-salon-2'], voir_journal: false },
      },
      { utilisateurId: c.totp.id, role: 'membre', permissions: { ...PERMISSIONS_MEMBRE } },
    ],
    cartes: [carte('c-salon', 'Carte salon', '192.168.1.21'), carte('c-etage', 'Carte étage', '192.168.1.22')],
    volets: [
      volet('v-salon-1', 'c-salon', 0, 'Baie salon', 'p-salon', 1),
      volet('v-salon-2', 'c-salon', 1, 'Fenêtre salon', 'p-salon', 2),
      volet('v-cuisine', 'c-salon', 2, 'Cuisine', 'p-cuisine', 3),
      volet('v-chambre', 'c-etage', 0, 'Chambre', 'p-chambre', 1),
      volet('v-grenier', 'c-etage', 1, 'Grenier', null, 4),
    ],
    pieces: [
      { id: 'p-salon', nom: 'Salon' },
      { id: 'p-cuisine', nom: 'Cuisine' },
      { id: 'p-chambre', nom: 'Chambre' },
    ],
    groupes: [
      { id: 'g-salon', nom: 'Salon', volets: ['v-salon-1', 'v-salon-2'], systeme: true, bouton: 'salon' },
      { id: 'g-baies', nom: 'Baies', volets: ['v-salon-1', 'v-chambre'], systeme: false, bouton: null },
    ],
    invitations: [],
    journal: [
      {
        id: 'e-1',
        le: il(3_600_000),
        source: 'web',
        utilisateur_id: c.admin.id,
        carte_id: null,
        type: 'connexion',
        texte: 'Connexion depuis Firefox sur Linux',
        details: null,
      },
      {
        id: 'e-2',
        le: il(1_800_000),
        source: 'automatisme',
        utilisateur_id: null,
        carte_id: null,
        type: 'commande',
        texte: 'Tous · monter',
        details: { etat: 'executee', action: 'monter', volets: ['v-salon-1', 'v-salon-2', 'v-cuisine', 'v-chambre', 'v-grenier'] },
      },
    ],
    reglages: {
      ville: 'Lyon',
      latitude: 45.764,
      longitude: 4.8357,
      reference: 'officiel',
      alsace_moselle: false,
      feries: 'dimanche',
      suspendu_jour: null,
      desactive_jusqua: null,
      rattrapage_min: 60,
      grasse_jour: null,
      grasse_minute: null,
      double_envoi: true,
    },
    regles: [
      {
        id: 'r-matin',
        nom: 'Lever en semaine',
        cible: { type: 'tous' },
        action: 'monter',
        jours: 31,
        declencheur: 'heure',
        heure: 450,
        decalage_min: 0,
        pas_avant: null,
        pas_apres: null,
        aleatoire_min: 0,
        active: true,
        planning: 'hebdo',
        periode_id: null,
      },
      {
        id: 'r-soir',
        nom: 'Coucher du soleil',
        cible: { type: 'tous' },
        action: 'descendre',
        jours: 127,
        declencheur: 'coucher',
        heure: null,
        decalage_min: -15,
        pas_avant: 1080,
        pas_apres: null,
        aleatoire_min: 5,
        active: true,
        planning: 'hebdo',
        periode_id: null,
      },
    ],
    periodes: [
      { id: 'p-ete', nom: 'Vacances d’été', debut: '2027-07-10', fin: '2027-08-20', comportement: 'vacances', aleatoire_min: 20 },
    ],
    scenes: [
      {
        id: 's-soiree',
        nom: 'Soirée',
        icone: 'soiree',
        pas: [
          { cible: { type: 'piece', id: 'p-salon' }, action: 'descendre' },
          { cible: { type: 'volet', id: 'v-cuisine' }, action: 'descendre' },
        ],
      },
    ],
    minuteries: [],
    firmwares: [],
    majs: {},
    enAttente: [
      {
        id: 'fe-3c71bf',
        modele: 'FE-ESP32-V2',
        firmware: '0.5.0',
        ip: '192.168.1.50',
        preuve_presence: false,
        vu_le: il(20_000),
        code: CODE_APPAIRAGE_TEST,
      },
    ],
    echecMaj: null,
  };
  return {
    comptes: [
      compte(c.admin.id, c.admin.email, 'Alice', h[c.admin.id]!, '#e8590c'),
      compte(c.membre.id, c.membre.email, 'Bruno', h[c.membre.id]!, '#1971c2'),
      chloe,
      compte(c.sansFoyer.id, c.sansFoyer.email, 'Denis', h[c.sansFoyer.id]!, '#862e9c'),
    ],
    foyers: [foyer],
    sessions: [],
    attentes: [],
    compteur: 100,
  };
}
