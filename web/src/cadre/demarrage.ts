// The start routine that opens a signed-in session on screen, and the gate
// that keeps the appearance's saving and home-block fitting on the account
// loaded for the member now signed in.
import { estEcran } from './ecrans';

/** The update checker the start routine starts; it starts its checks only once per page. */
export interface VerificateurMisesAJour {
  demarrer(): void;
}

let verificateur: VerificateurMisesAJour | null = null;

/** Hands the start routine the update checker (the page's script does it before mounting the frame). */
export function brancherMisesAJour(v: VerificateurMisesAJour | null): void {
  verificateur = v;
}

/**
 * The update checker of a script still loading: `demarrer` starts it once it is there.
 * A failed load, a missing checker or a throwing one changes nothing for the session.
 */
export function verificateurDiffere(v: Promise<VerificateurMisesAJour | null>): VerificateurMisesAJour {
  return {
    demarrer: () => {
      v.then((charge) => charge?.demarrer()).catch(() => {});
    },
  };
}

export interface MagasinDemarrage {
  moi: { id: string } | undefined;
  aller(ecran: string): void;
}

export interface ApparenceDemarrage {
  charger(compte: string): void;
  config: { navigation: { demarrage: string } };
}

/**
 * Loads the signed-in member's appearance, opens the configured start screen
 * and starts the update checks. Without a signed-in member nothing is loaded
 * (and nothing will be saved); the start screen still opens. Returns the id
 * of the account loaded, or null.
 */
export function routineDemarrage(etat: MagasinDemarrage, apparence: ApparenceDemarrage): string | null {
  const moi = etat.moi;
  const compte = moi && typeof moi.id === 'string' && moi.id !== '' ? moi.id : null;
  if (compte !== null) apparence.charger(compte);
  const demarrage = apparence.config.navigation.demarrage;
  etat.aller(estEcran(demarrage) ? demarrage : 'accueil');
  try {
    verificateur?.demarrer();
  } catch {
    // The update checker reports its own failures; the session opens regardless.
  }
  return compte;
}

export interface EtatPorte {
  connecte: boolean;
  a2fImposee: unknown;
  reprise: boolean;
  /** The account the start routine loaded for this sign-in, or null since the sign-in screen last showed. */
  compteOuvert: string | null;
  /** The id of the member signed in now. */
  moi: string | undefined;
  /** The account whose appearance the appearance store holds. */
  compteCharge: string;
}

/**
 * Whether the frame may save the appearance and fit the home blocks to the
 * household: only inside an open session, once the start routine has loaded
 * the appearance of the member signed in now. While a sign-in, a restore or
 * an enrolment is under way the household lists change under the old
 * account's layout, which must then be left alone.
 */
export function apparenceOuverte(e: EtatPorte): boolean {
  if (!e.connecte || e.a2fImposee != null || e.reprise) return false;
  if (e.compteOuvert === null || e.moi === undefined) return false;
  return e.compteOuvert === e.moi && e.compteCharge === e.moi;
}
