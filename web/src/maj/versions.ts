// Versions and the release feed as the page reads them: comparing version
// numbers, the feed's and the release page's addresses, the Android entry of
// the feed, and the demonstration's fictitious version.

/** The project's source repository; the release feed and the release page live on its branch "versions". */
export const DEPOT = 'https://code.tarvane.fr/tarvane/tarvane';
export const FLUX_VERSIONS = `${DEPOT}/raw/branch/versions/latest.json`;
/** The release download page, opened when the desktop program cannot replace itself. */
export const PAGE_VERSIONS = `${DEPOT}/src/branch/versions`;

/** A newer version on offer. */
export interface VersionDisponible {
  version: string;
  /** One item a line; lines may start with a bullet mark. */
  notes: string;
  /** Publication date and time (ISO 8601), or null. */
  date: string | null;
  /** Download size in bytes, or null. */
  taille: number | null;
}

/** The Android package the feed offers, handed to the host to install. */
export interface PaquetAndroid {
  url: string;
  sha256: string;
}

function parties(version: string): number[] {
  const sans = version.startsWith('v') ? version.slice(1) : version;
  return sans.split(/[.-]/).map((p) => {
    const chiffres = /^\d+/.exec(p);
    return chiffres ? Number.parseInt(chiffres[0], 10) : 0;
  });
}

/**
 * Positive when `a` is newer than `b`, negative when older, 0 when equal. One
 * leading "v" is dropped; parts split at "." and "-" are read from their
 * leading digits (0 without any), a missing part counts as 0: so 0.7.10 is
 * newer than 0.7.9 and 0.7.5-rc1 equals 0.7.5.
 */
export function comparerVersions(a: string, b: string): number {
  const pa = parties(a);
  const pb = parties(b);
  for (let i = 0; i < Math.max(pa.length, pb.length); i++) {
    const d = (pa[i] ?? 0) - (pb[i] ?? 0);
    if (d !== 0) return d;
  }
  return 0;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

function texteOuNull(v: unknown): string | null {
  return typeof v === 'string' ? v : null;
}

function tailleOuNull(v: unknown): number | null {
  return typeof v === 'number' && Number.isFinite(v) && v >= 0 ? v : null;
}

const SHA256 = /^[0-9a-f]{64}$/i;

/** What the feed offers Android: nothing (no package), or the version with its package. */
export type OffreAndroid = null | { version: VersionDisponible; paquet: PaquetAndroid };

/**
 * Reads the release feed for Android. A feed whose `android` entry has no
 * `url` or no `sha256` offers nothing. The feed itself is not signed: a
 * package that is not fetched over https, or whose digest is not a SHA-256,
 * is refused (an error) rather than handed to the host.
 */
export function lireFluxAndroid(corps: unknown): OffreAndroid {
  const flux = typeof corps === 'string' ? (JSON.parse(corps) as unknown) : corps;
  if (!estObjet(flux)) throw new Error('le flux des versions n’est pas un objet JSON');
  const plateformes = flux['platforms'];
  const entree = estObjet(plateformes) ? plateformes['android'] : undefined;
  if (!estObjet(entree)) return null;
  const url = entree['url'];
  const sha256 = entree['sha256'];
  if (url === undefined || url === null || url === '' || sha256 === undefined || sha256 === null || sha256 === '')
    return null;
  if (typeof url !== 'string' || !url.toLowerCase().startsWith('https://'))
    throw new Error('le paquet Android n’est pas servi en https');
  if (typeof sha256 !== 'string' || !SHA256.test(sha256))
    throw new Error('l’empreinte du paquet Android n’est pas un SHA-256');
  return {
    version: {
      version: flux['version'] as string,
      notes: texteOuNull(flux['notes']) ?? '',
      date: texteOuNull(flux['pub_date']),
      taille: tailleOuNull(entree['taille']),
    },
    paquet: { url, sha256: sha256.toLowerCase() },
  };
}

/** The web build's `version.json`, as a version on offer. */
export function lireVersionSite(corps: unknown): VersionDisponible {
  return {
    version: (estObjet(corps) ? corps['version'] : undefined) as string,
    notes: 'Une nouvelle version du site a été déployée sur le serveur.',
    date: null,
    taille: null,
  };
}

/** The demonstration's fictitious version, published now. */
export function versionSimulee(maintenant: number = Date.now()): VersionDisponible {
  return {
    version: '0.9.0',
    notes: [
      '- Démonstration : cette version n’existe pas.',
      '- Les vraies notes de version s’afficheront ici.',
      '- Rien n’est téléchargé ni installé.',
    ].join('\n'),
    date: new Date(maintenant).toISOString(),
    taille: 4_600_000,
  };
}

/** Whether a candidate is newer than `actuelle`; a candidate without a version text is an error. */
export function estPlusRecente(candidat: VersionDisponible | null, actuelle: string): boolean {
  if (candidat === null) return false;
  if (typeof candidat.version !== 'string' || candidat.version.trim() === '')
    throw new Error('la réponse ne donne pas de numéro de version');
  return comparerVersions(candidat.version, actuelle) > 0;
}
