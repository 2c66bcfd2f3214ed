/**
 * Logique de l’écran des cartes, sans DOM : textes du signal et des sorties,
 * code d’appairage, paquets de firmware et étapes d’une mise à jour.
 */
import type { Carte, Groupe, Volet } from '../../serveur/enregistrements';
import type { MajCarte, PaquetFirmware } from '../../serveur/journal';
import { tempsRelatif } from '../../kit/formatage';

export const MODELE_CARTE = 'Arduino Nano ESP32';
export const RESEAU_CONFIG = 'FerrowConfig';
/** Version que la démonstration propose d’installer. */
export const VERSION_DEMO = '0.2.0';

const SORTIES: readonly string[] = ['D9/D8', 'D7/D6', 'D5/D4', 'D3/D2', 'D1/D0'];
const PAIRES: Readonly<Record<string, string>> = { salon: 'TTP11 / TTP12', cuisine: 'TTP13 / TTP14' };
export const PAIRE_TOUS = 'TTP15 / TTP16';

/** "TV1" à "TV5" pour les canaux 0 à 4. */
export function libelleCanal(canal: number): string {
  return `TV${canal + 1}`;
}

/** Les deux sorties d’un canal ; vide au-delà du cinquième. */
export function sortieCanal(canal: number): string {
  return SORTIES[canal] ?? '';
}

/** La paire de boutons de façade d’un groupe, ou le texte de son bouton. */
export function paireBouton(bouton: string): string {
  return PAIRES[bouton] ?? bouton;
}

/** Le signal WiFi en clair : "—" sans mesure, sinon la valeur et sa qualité. */
export function texteSignal(rssi: number): string {
  if (rssi === 0) return '—';
  const mot = rssi > -60 ? 'excellent' : rssi > -70 ? 'bon' : rssi > -80 ? 'faible' : 'très faible';
  return `${rssi} dBm · ${mot}`;
}

/** Une durée de réglage : "simultané" pour un délai nul, sinon la valeur en ms. */
export function texteDelai(ms: number): string {
  return ms === 0 ? 'simultané' : `${ms} ms`;
}

export interface LigneBouton {
  id: string;
  titre: string;
  detail: string;
}

/** Les boutons de groupe de la façade pour une carte, puis la ligne « Tous ». */
export function boutonsFacade(groupes: readonly Groupe[], volets: readonly Volet[], carteId: string): LigneBouton[] {
  const ici = new Set(volets.filter((v) => v.carteId === carteId).map((v) => v.id));
  const lignes: LigneBouton[] = groupes
    .filter((g) => g.bouton)
    .map((g) => ({
      id: g.id,
      titre: `${g.nom} groupé`,
      detail: `${paireBouton(g.bouton!)} · ${g.volets.filter((id) => ici.has(id)).length} volets`,
    }));
  lignes.push({ id: '', titre: 'Tous', detail: `${PAIRE_TOUS} · ${ici.size} volets` });
  return lignes;
}

const CODE = /^[A-Za-z2-7]{4}-?[A-Za-z2-7]{4}$/;

/** Le code tel que la carte l’attend : sans blancs, en majuscules, le tiret gardé. */
export function codeAEnvoyer(code: string): string {
  return code.replace(/\s+/g, '').toUpperCase();
}

/** Quatre caractères de A à Z ou de 2 à 7, un tiret facultatif, quatre autres. */
export function codeValide(code: string): boolean {
  return CODE.test(code.replace(/\s+/g, ''));
}

/** Taille d’un paquet en Mo, à la française, deux décimales au plus. */
export function tailleMo(taille: number): string {
  const mo = taille / 1_048_576;
  return `${mo.toLocaleString('fr-FR', { maximumFractionDigits: 2 })} Mo`;
}

/** Un paquet tel que le serveur l’a accepté : un id et une version au moins. */
export function estPaquet(p: unknown): p is PaquetFirmware {
  if (typeof p !== 'object' || p === null) return false;
  const o = p as Record<string, unknown>;
  return typeof o['id'] === 'string' && o['id'] !== '' && typeof o['version'] === 'string' && o['version'] !== '';
}

/** Les paquets faits pour le matériel de la carte (aucun si elle ne l’annonce pas). */
export function paquetsDe(firmwares: readonly PaquetFirmware[], carte: Carte): PaquetFirmware[] {
  if (!carte.materiel) return [];
  return firmwares.filter((p) => p.materiel === carte.materiel);
}

/** Le paquet choisi d’office : le premier d’une autre version que la carte, sinon le premier. */
export function paquetParDefaut(paquets: readonly PaquetFirmware[], carte: Carte): string | null {
  return (paquets.find((p) => p.version !== carte.firmware) ?? paquets[0])?.id ?? null;
}

const ECHECS: readonly string[] = ['refusee', 'echec', 'retablie', 'sans_reponse'];

export function estEchec(maj: MajCarte): boolean {
  return ECHECS.includes(maj.etape);
}

/** Étape atteinte, de 1 (téléchargement) à 4 (réussie). */
export function etapeMaj(maj: MajCarte): number {
  switch (maj.etape) {
    case 'reussie':
      return 4;
    case 'installee':
      return 3;
    case 'verification':
      return 2;
    default:
      return 1;
  }
}

/** Une mise à jour lisible : une étape en texte et un état « terminée » booléen. */
export function estMaj(m: unknown): m is MajCarte {
  if (typeof m !== 'object' || m === null) return false;
  const o = m as Record<string, unknown>;
  return typeof o['etape'] === 'string' && typeof o['terminee'] === 'boolean';
}

export type Marque = 'fait' | 'encours' | '';

/**
 * Marque de l’étape `i` (à partir de 1) quand l’étape atteinte est `s` sur `fin` :
 * faite au-delà ou à la fin, en cours quand elle est atteinte, rien pendant un échec.
 */
export function marqueEtape(i: number, s: number, fin: number, echec = false): Marque {
  if (echec) return '';
  if (s > i || s === fin) return 'fait';
  return s === i ? 'encours' : '';
}

/** La ligne de la dernière mise à jour terminée. */
export function texteDerniere(maj: MajCarte): string {
  const issue =
    maj.etape === 'reussie'
      ? 'réussie'
      : maj.etape === 'retablie'
        ? 'annulée, retour à la version précédente'
        : maj.etape === 'refusee'
          ? 'refusée par la carte'
          : 'échouée';
  return `Dernière mise à jour (${maj.version_cible}) : ${issue}${maj.erreur ? ` (${maj.erreur})` : ''}.`;
}

/** La ligne d’échec du suivi. */
export function texteEchec(maj: MajCarte, firmware: string): string {
  const debut =
    maj.etape === 'retablie'
      ? 'Retour automatique à la version précédente'
      : maj.etape === 'refusee'
        ? 'La carte a refusé la mise à jour'
        : 'La mise à jour a échoué';
  return `${debut}${maj.erreur ? ` : ${maj.erreur}` : ''}. La carte fonctionne avec sa version ${firmware || 'précédente'}.`;
}

/** Depuis quand une date annoncée (ISO) a été vue ; "—" quand elle est illisible. */
export function vueDepuis(date: unknown, maintenant: number): string {
  const t = typeof date === 'string' && date !== '' ? Date.parse(date) : Number.NaN;
  return Number.isFinite(t) ? tempsRelatif(t, maintenant) : '—';
}

/** Un champ annoncé par une carte, en texte : ce qui n’est ni texte ni nombre ne s’affiche pas. */
export function texteAnnonce(v: unknown): string {
  return typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '';
}

/** Un pourcentage du serveur, borné, pour la jauge. */
export function pourcent(v: unknown): number {
  const n = Number(v);
  return Number.isFinite(n) ? Math.min(100, Math.max(0, n)) : 0;
}
