// The desktop program's signed self-update, through the bridge.
import { Canal, Ressource, invoquer } from './noyau';

/** What the download reports on its channel. */
export type EvenementTelechargement =
  | { event: 'Started'; data: { contentLength: number } }
  | { event: 'Progress'; data: { chunkLength: number } }
  | { event: 'Finished' };

/** The native answer of a check that found a newer version. */
interface ReponseVerification {
  rid: number;
  version: string;
  body: string;
  date: string | null;
  currentVersion: string;
}

// Messages sent just before the answer may still be on their way when it arrives.
const DELAI_FERMETURE_CANAL = 1000;

async function avecCanal(
  commande: string,
  rid: number,
  surEvenement: ((e: EvenementTelechargement) => void) | undefined,
): Promise<void> {
  const canal = new Canal<EvenementTelechargement>();
  canal.onmessage = (e) => surEvenement?.(e);
  try {
    await invoquer<void>(commande, { rid, onEvent: canal });
  } finally {
    setTimeout(() => canal.fermer(), DELAI_FERMETURE_CANAL);
  }
}

/** A newer version the release feed offers, held natively until `fermer`. */
export class MiseAJour extends Ressource {
  readonly version: string;
  readonly body: string;
  readonly date: string | null;
  readonly versionActuelle: string;

  constructor(reponse: ReponseVerification) {
    super(reponse.rid);
    this.version = reponse.version;
    this.body = reponse.body;
    this.date = reponse.date;
    this.versionActuelle = reponse.currentVersion;
  }

  /** Downloads the package and checks its signature; nothing is installed yet. */
  telecharger(surEvenement?: (e: EvenementTelechargement) => void): Promise<void> {
    return avecCanal('plugin:updater|download', this.rid, surEvenement);
  }

  /** Installs the package that `telecharger` downloaded and checked. */
  async installer(): Promise<void> {
    await invoquer<void>('plugin:updater|install', { rid: this.rid });
  }

  /** Downloads, checks and installs in one call. */
  telechargerEtInstaller(surEvenement?: (e: EvenementTelechargement) => void): Promise<void> {
    return avecCanal('plugin:updater|download_and_install', this.rid, surEvenement);
  }
}

/** Looks for a newer version: null when the feed offers none for this platform. */
export async function verifier(): Promise<MiseAJour | null> {
  const reponse = await invoquer<ReponseVerification | null>('plugin:updater|check');
  return reponse ? new MiseAJour(reponse) : null;
}
