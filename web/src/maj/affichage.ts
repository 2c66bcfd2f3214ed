// What the update sheet shows, worked out without a DOM: the platform's name
// and security note, the release notes' items, the size and date line, and
// the progress text.
import { dateLongue } from '../kit/formatage';
import type { Plateforme } from '../kit/plateforme';
import type { VersionDisponible } from './versions';

export type EtatMaj = 'inconnu' | 'verification' | 'disponible' | 'a-jour' | 'telechargement' | 'installation' | 'erreur';

/** A check or an install is under way: the sheet's buttons wait. */
export function estOccupe(etat: EtatMaj): boolean {
  return etat === 'verification' || etat === 'telechargement' || etat === 'installation';
}

export const NOMS_PLATEFORME: Readonly<Record<Plateforme, string>> = Object.freeze({
  web: 'Site web',
  android: 'Application Android',
  bureau: 'Logiciel de bureau',
});

export const NOTES_SECURITE: Readonly<Record<Plateforme, string>> = Object.freeze({
  web: 'Le site est servi par votre serveur : il est toujours à jour, il suffit de recharger la page après un déploiement.',
  android: 'Le fichier est vérifié (empreinte SHA-256 et signature Tarvane) avant d’être confié à l’installateur d’Android.',
  bureau: 'La mise à jour est signée : sa signature est vérifiée avant l’installation, puis le logiciel redémarre.',
});

/** The release notes, one item a line, without bullet marks or blank lines. */
export function lignesNotes(notes: string | null | undefined): string[] {
  return (notes ?? '')
    .split(/\r?\n/)
    .map((l) => l.replace(/^\s*[-*•]\s*/, '').trim())
    .filter((l) => l !== '');
}

const FORMAT_MO = new Intl.NumberFormat('fr-FR', { maximumFractionDigits: 1 });

/** A download size: "4,6 Mo" above a million bytes, else whole kilobytes ("850 Ko"). */
export function texteTaille(octets: number): string {
  if (octets > 1_000_000) return `${FORMAT_MO.format(octets / 1_000_000)} Mo`;
  return `${Math.round(octets / 1000)} Ko`;
}

/** "Publiée le …" and the size, as far as they are known; empty when neither is. */
export function ligneVersion(v: Pick<VersionDisponible, 'date' | 'taille'>): string {
  const instant = v.date ? Date.parse(v.date) : NaN;
  const morceaux: string[] = [];
  if (Number.isFinite(instant)) morceaux.push(`Publiée le ${dateLongue(instant)}`);
  if (v.taille !== null && v.taille !== undefined) morceaux.push(texteTaille(v.taille));
  return morceaux.join(' · ');
}

/** The line under the progress bar. */
export function texteProgression(etat: EtatMaj, progression: number | null): string {
  if (etat === 'installation') return 'Installation…';
  if (progression === null) return 'Téléchargement…';
  return `Téléchargement… ${progression} %`;
}
