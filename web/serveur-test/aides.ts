// Helpers for tests that talk to the test home server.
import { afterAll, beforeAll, beforeEach } from 'vitest';
import { WebSocket } from 'ws';
import { ClientApi } from '../src/serveur/api';
import type { Utilisateur } from '../src/serveur/enregistrements';
import type { EtatLiaison, FabriqueSocket } from '../src/serveur/liaison';
import { COMPTES_TEST } from './donnees';
import { codeTotp } from './outils';
import { demarrerServeurTest, type OptionsServeurTest, type ServeurTest } from './serveur';

/** The `ws` package's client, with the browser's WebSocket interface the session expects. */
export const SocketNode = WebSocket as unknown as FabriqueSocket;

type Compte = Exclude<keyof typeof COMPTES_TEST, 'totp'>;

/**
 * The test home server of one test file: started before its tests (at the fast
 * pace the tests use unless told otherwise), stopped after them, and back to its
 * seeded data before each test.
 */
export function serveurDesEssais(options: OptionsServeurTest = { facteurTemps: 0.05 }): Omit<ServeurTest, 'arreter'> {
  let ouvert: ServeurTest | null = null;
  const serveur = (): ServeurTest => {
    if (!ouvert) throw new Error('le serveur de test n’est pas démarré');
    return ouvert;
  };
  beforeAll(async () => {
    ouvert = await demarrerServeurTest(options);
  });
  afterAll(async () => {
    await ouvert?.arreter();
  });
  beforeEach(() => serveur().controle.reinitialiser());
  return {
    get adresse() {
      return serveur().adresse;
    },
    get port() {
      return serveur().port;
    },
    get controle() {
      return serveur().controle;
    },
  };
}

/** Signs one of the seeded accounts in as the desktop program would. */
export async function seConnecter(
  adresse: string,
  compte: Compte | 'totp' = 'admin',
): Promise<{ api: ClientApi; utilisateur: Utilisateur; jeton: string }> {
  const c = COMPTES_TEST[compte];
  const sansJeton = new ClientApi(adresse);
  let r = await sansJeton.post<{ etape?: string; jeton: string; utilisateur: Utilisateur }>('/api/v1/auth/connexion', {
    email: c.email,
    mot_de_passe: c.motDePasse,
    client: 'bureau',
    appareil: 'Logiciel de bureau · Linux',
  });
  if (r.etape === 'totp') {
    r = await new ClientApi(adresse, r.jeton).post('/api/v1/auth/totp', { code: codeTotp(COMPTES_TEST.totp.secret) });
  }
  return { api: new ClientApi(adresse, r.jeton), utilisateur: r.utilisateur, jeton: r.jeton };
}

export interface EtatFactice extends EtatLiaison {
  toasts: { texte: string; type: string }[];
}

/** A plain stand-in for the main store, holding what the session writes. */
export function etatFactice(): EtatFactice {
  const toasts: { texte: string; type: string }[] = [];
  return {
    foyer: { nom: 'Maison', totpObligatoire: false },
    cartes: [],
    volets: [],
    pieces: [],
    groupes: [],
    membres: [],
    sessions: [],
    invitations: [],
    journal: [],
    reglages: {
      ville: '',
      latitude: 0,
      longitude: 0,
      reference: 'officiel',
      alsaceMoselle: false,
      feries: 'dimanche',
      suspenduJour: null,
      desactiveJusqua: null,
      rattrapage: false,
    },
    regles: [],
    periodes: [],
    scenes: [],
    minuteries: [],
    grasseMatinee: null,
    doubleEnvoi: true,
    prochainesServeur: null,
    regimeServeur: null,
    majs: {},
    suivis: {},
    animes: {},
    toasts,
    toast(texte: string, type = 'info') {
      toasts.push({ texte, type });
    },
  };
}
