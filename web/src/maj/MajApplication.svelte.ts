// The one update store: it looks for a newer version 4 s after the first
// session start and every six hours, remembers the last check, the automatic
// choice and an ignored version, and installs on demand by the method of the
// host the page runs in. Every failure ends in `etat` and `erreur`; nothing is
// thrown to the screens.
import { ecrireStockage, lireStockage } from '../kit/stockage';
import { plateforme as plateformePage, type Plateforme } from '../kit/plateforme';
import { estOccupe, type EtatMaj } from './affichage';
import { HOTES, type Abonnement, type Hotes, type MiseAJourBureau } from './hotes';
import {
  FLUX_VERSIONS,
  PAGE_VERSIONS,
  estPlusRecente,
  lireFluxAndroid,
  lireVersionSite,
  versionSimulee,
  type PaquetAndroid,
  type VersionDisponible,
} from './versions';

/** The program's own version (the same everywhere in the interface, and in `version.json`). */
export const VERSION_PROGRAMME: string = __VERSION_TARVANE__;

export const CLE_VERIF = 'fv.maj.verif';
export const CLE_AUTO = 'fv.maj.auto';
export const CLE_IGNOREE = 'fv.maj.ignoree';

export const PREMIERE_VERIF_MS = 4000;
export const PERIODE_VERIF_MS = 21_600_000;

export const ECHEC_VERIFICATION =
  'Impossible de joindre le serveur de mises à jour. Vérifiez la connexion et réessayez.';
export const PLUS_DISPONIBLE = 'La mise à jour n’est plus disponible.';
export const ECHEC_ANDROID = 'Installation impossible.';
export const INSTALLE_PAR_PAQUET =
  'Installé depuis le paquet .deb : la page de téléchargement s’est ouverte, installez le nouveau paquet.';
export const FIN_DEMONSTRATION =
  'Démonstration : rien n’a été installé. Avec une vraie version, l’application redémarrerait ici.';

/** The desktop shell's refusal to replace a program it did not install itself. */
const NON_REMPLACABLE = /appimage|not supported|unsupported/i;

/** The failure's message text, or null when it carries none. */
function messageDe(erreur: unknown): string | null {
  const texte =
    typeof erreur === 'string' ? erreur : (erreur as { message?: unknown } | null | undefined)?.message;
  return typeof texte === 'string' && texte !== '' ? texte : null;
}

// Stored values read back only in the form written.
const instantStocke = (v: unknown) => (typeof v === 'number' && Number.isFinite(v) ? v : null);
const texteStocke = (v: unknown) => (typeof v === 'string' ? v : null);

const attendre = (ms: number) => new Promise<void>((r) => setTimeout(r, ms));

export class MajApplication {
  etat = $state<EtatMaj>('inconnu');
  dispo = $state<VersionDisponible | null>(null);
  progression = $state<number | null>(null);
  erreur = $state('');
  derniereVerif = $state<number | null>(instantStocke(lireStockage<unknown>(CLE_VERIF, null)));
  auto = $state(lireStockage<unknown>(CLE_AUTO, true) !== false);
  simulation = $state(false);
  ignoree = $state<string | null>(texteStocke(lireStockage<unknown>(CLE_IGNOREE, null)));

  miseAJourBureau: MiseAJourBureau | null = null;
  paquetAndroid: PaquetAndroid | null = null;
  minuteur: ReturnType<typeof setInterval> | null = null;

  readonly plateforme: Plateforme;
  readonly #hotes: Hotes;

  constructor(plateforme: Plateforme = plateformePage, hotes: Hotes = HOTES) {
    this.plateforme = plateforme;
    this.#hotes = hotes;
  }

  /** The home screen announces the version on offer unless the member ignored it. */
  get aAnnoncer(): boolean {
    return this.etat === 'disponible' && this.dispo !== null && this.dispo.version !== this.ignoree;
  }

  /** Starts the automatic checks, once per page life. */
  demarrer(): void {
    if (this.minuteur !== null) return;
    const tic = () => {
      if (this.auto) void this.verifier(true);
    };
    setTimeout(tic, PREMIERE_VERIF_MS);
    this.minuteur = setInterval(tic, PERIODE_VERIF_MS);
  }

  basculerAuto(actif: boolean): void {
    this.auto = actif;
    ecrireStockage(CLE_AUTO, actif);
  }

  ignorer(): void {
    if (!this.dispo) return;
    this.ignoree = this.dispo.version;
    ecrireStockage(CLE_IGNOREE, this.ignoree);
  }

  versionSimulee(): VersionDisponible {
    return versionSimulee();
  }

  /** One check; a silent (automatic) failure shows nothing and leaves the state `inconnu`. */
  async verifier(silencieux = false): Promise<void> {
    if (estOccupe(this.etat)) return;
    this.etat = 'verification';
    this.erreur = '';
    try {
      const candidat = this.simulation ? this.versionSimulee() : await this.chercher();
      // Only a valid answer counts as a check: one without a version number fails here.
      const plusRecente = estPlusRecente(candidat, VERSION_PROGRAMME);
      this.derniereVerif = Date.now();
      ecrireStockage(CLE_VERIF, this.derniereVerif);
      this.dispo = plusRecente ? candidat : null;
      this.etat = plusRecente ? 'disponible' : 'a-jour';
    } catch (e) {
      console.error('Mise à jour :', e);
      this.etat = silencieux ? 'inconnu' : 'erreur';
      this.erreur = ECHEC_VERIFICATION;
    }
  }

  /** The platform's check: a version, or null when there is nothing to offer. */
  async chercher(): Promise<VersionDisponible | null> {
    if (this.plateforme === 'bureau') {
      const trouvee = await this.#hotes.bureau.verifier();
      const ancienne = this.miseAJourBureau;
      this.miseAJourBureau = trouvee;
      // The handle of an earlier check is held natively until released.
      if (ancienne && ancienne !== trouvee) ancienne.fermer().catch(() => {});
      if (!trouvee) return null;
      return { version: trouvee.version, notes: trouvee.body ?? '', date: trouvee.date ?? null, taille: null };
    }
    if (this.plateforme === 'android') {
      const reponse = await this.#hotes.android.lire(`${FLUX_VERSIONS}?t=${Date.now()}`);
      if (reponse.status !== 200) throw new Error(`HTTP ${reponse.status}`);
      const offre = lireFluxAndroid(reponse.data);
      this.paquetAndroid = offre?.paquet ?? null;
      return offre?.version ?? null;
    }
    const reponse = await this.#hotes.web.lire(`./version.json?t=${Date.now()}`);
    if (!reponse.ok) throw new Error(`HTTP ${reponse.status}`);
    return lireVersionSite(await reponse.json());
  }

  /** Installs the version on offer; the screens keep the button disabled while busy. */
  async installer(): Promise<void> {
    if (!this.dispo) return;
    this.erreur = '';
    this.progression = 0;
    this.etat = 'telechargement';
    try {
      if (this.simulation) await this.installerSimulee();
      else if (this.plateforme === 'bureau') await this.installerBureau();
      else if (this.plateforme === 'android') await this.installerAndroid();
      else this.#hotes.web.recharger();
    } catch (e) {
      this.etat = 'erreur';
      this.erreur = messageDe(e) ?? String(e);
    }
  }

  async installerSimulee(): Promise<void> {
    for (let p = 0; p <= 100; p += 4) {
      this.progression = p;
      await attendre(70);
    }
    this.etat = 'installation';
    await attendre(1200);
    this.progression = null;
    throw new Error(FIN_DEMONSTRATION);
  }

  async installerBureau(): Promise<void> {
    if (!this.miseAJourBureau) await this.chercher();
    const maj = this.miseAJourBureau;
    if (!maj) throw new Error(PLUS_DISPONIBLE);
    let total = 0;
    let recus = 0;
    try {
      await maj.telechargerEtInstaller((e) => {
        if (e.event === 'Started') {
          total = e.data.contentLength;
        } else if (e.event === 'Progress') {
          recus += e.data.chunkLength;
          this.progression = total > 0 ? Math.round((recus * 100) / total) : null;
        } else if (e.event === 'Finished') {
          this.etat = 'installation';
        }
      });
    } catch (e) {
      const cause = messageDe(e) ?? String(e);
      if (NON_REMPLACABLE.test(cause)) {
        // Nothing was replaced: the member installs the new package from the release page.
        console.error('Mise à jour :', cause);
        await this.#hotes.bureau.ouvrirUrl(PAGE_VERSIONS);
        throw new Error(INSTALLE_PAR_PAQUET);
      }
      throw new Error(`La mise à jour a échoué : ${cause}`);
    }
    this.etat = 'installation';
    await this.#hotes.bureau.relancer();
  }

  async installerAndroid(): Promise<void> {
    if (!this.paquetAndroid) await this.chercher();
    const paquet = this.paquetAndroid;
    if (!paquet) throw new Error(PLUS_DISPONIBLE);
    const android = this.#hotes.android;
    let progression: Abonnement | null = null;
    try {
      progression = await android.suivreProgression((e) => {
        const p = e?.pourcentage;
        this.progression = typeof p === 'number' && p >= 0 ? Math.min(100, Math.round(p)) : null;
      });
      try {
        await android.installer({ url: paquet.url, sha256: paquet.sha256 });
      } catch (e) {
        throw new Error(messageDe(e) ?? ECHEC_ANDROID);
      }
      this.etat = 'installation';
    } finally {
      progression?.remove().catch(() => {});
    }
    // A successful install restarts the application; coming back to this page means the
    // member left the system installer without installing.
    let retour: Abonnement | null = null;
    retour = await android
      .auRetour(() => {
        retour?.remove().catch(() => {});
        if (this.etat === 'installation') {
          this.etat = 'disponible';
          this.progression = null;
        }
      })
      .catch(() => null);
  }
}

/** The page's one update store, created when the page loads. */
export const majApplication = new MajApplication();
