// The settings screen's fixed tables and the texts of its rows, and the
// making of an access token. No DOM here.
import type { Theme } from '../../apparence/design';
import {
  ACCENTS_AVATAR,
  CORPS_AVATAR,
  FONDS_AVATAR,
  LIBELLES_AVATAR,
  type ChampAvatar,
} from '../../kit/avatar';
import type { NomIcone } from '../../kit/icones';
import type { Plateforme } from '../../kit/plateforme';
import { tempsRelatif } from '../../kit/formatage';
import type { Client, JetonAcces, PrefsNotif, Role, SessionAppareil } from '../../serveur/enregistrements';

export const THEMES: readonly { valeur: Theme; libelle: string; icone: NomIcone }[] = [
  { valeur: 'auto', libelle: 'Automatique', icone: 'auto' },
  { valeur: 'light', libelle: 'Clair', icone: 'sun' },
  { valeur: 'dark', libelle: 'Sombre', icone: 'moon' },
];

export const PREFS_NOTIF: readonly { cle: keyof PrefsNotif; libelle: string; aide: string }[] = [
  { cle: 'autresMembres', libelle: 'Actions des autres membres', aide: 'Quand quelqu’un d’autre commande un volet' },
  { cle: 'automatismes', libelle: 'Actions automatiques', aide: 'À chaque exécution d’une règle horaire' },
  { cle: 'carteHorsLigne', libelle: 'Carte hors ligne', aide: 'Et quand elle revient' },
  { cle: 'rappelSoir', libelle: 'Rappel du soir', aide: 'Volet resté ouvert après la nuit tombée' },
  { cle: 'miseAJour', libelle: 'Mise à jour disponible', aide: 'Application ou firmware' },
  { cle: 'nouvelleConnexion', libelle: 'Connexion depuis un nouvel appareil', aide: 'Recommandé pour la sécurité' },
];

export const LIBELLES_PLATEFORME: Readonly<Record<Plateforme, string>> = {
  web: 'Site web',
  android: 'Application Android',
  bureau: 'Logiciel de bureau',
};

export const ICONES_CLIENT: Readonly<Record<Client, NomIcone>> = { android: 'phone', bureau: 'monitor', web: 'web' };

/** The parts the avatar editor offers, in order; the colour parts with their colour table. */
export const PARTIES_AVATAR: readonly { champ: ChampAvatar; titre: string; couleurs?: Readonly<Record<string, string>> }[] = [
  { champ: 'corps', titre: 'Couleur', couleurs: CORPS_AVATAR },
  { champ: 'fond', titre: 'Fond', couleurs: FONDS_AVATAR },
  { champ: 'yeux', titre: 'Yeux' },
  { champ: 'bouche', titre: 'Bouche' },
  { champ: 'motif', titre: 'Motif' },
  { champ: 'accessoire', titre: 'Accessoire' },
  { champ: 'accent', titre: 'Couleur de l’accessoire', couleurs: ACCENTS_AVATAR },
];

/** The options of one avatar part: the stored key and the label shown, in the label table's order. */
export function optionsAvatar(champ: ChampAvatar): { cle: string; libelle: string }[] {
  return Object.entries(LIBELLES_AVATAR[champ]).map(([cle, libelle]) => ({ cle, libelle }));
}

/** The shortest new password the page sends. */
export const MOT_DE_PASSE_MIN = 12;

/** The profile badge: the role, then the household. */
export function badgeProfil(role: Role, foyer: string): string {
  return `${role === 'admin' ? 'Admin' : 'Membre'} · Foyer ${foyer}`;
}

/** The small line of the personalisation card, naming the active preset when there is one. */
export function lignePerso(preset: { nom: string } | null): string {
  const base = 'Couleurs, polices, tailles, disposition de l’accueil, onglets et préréglages';
  return preset ? `${base} · ${preset.nom}` : base;
}

/** The small line of a signed-in device. */
export function ligneSession(s: SessionAppareil, maintenant: number): string {
  const quand = s.courante ? 'cet appareil' : 'actif ' + tempsRelatif(s.derniereActivite, maintenant);
  return `${s.lieu} · ${quand}`;
}

/** The small line of an access token. */
export function ligneJeton(j: JetonAcces, maintenant: number): string {
  const usage = j.utilise !== 0 ? ' · utilisé ' + tempsRelatif(j.utilise, maintenant) : ' · jamais utilisé';
  return 'Créé ' + tempsRelatif(j.cree, maintenant) + usage;
}

/** The small line of the update row, from the update store's state (none without a store). */
export function ligneMaj(etat: string | undefined, dispo: { version: string } | null | undefined): string {
  if (etat === 'disponible' && dispo) return `Version ${dispo.version} disponible`;
  if (etat === 'a-jour') return 'À jour';
  return 'Rechercher une mise à jour';
}

/** The connection line of a server session; on the web the address is empty and the page's host is named. */
export function texteConnexion(adresse: string, hotePage: string, foyer: string): string {
  return `Connecté au serveur ${adresse || hotePage} · foyer ${foyer}`;
}

/** The 24 lower-case letters other than l and o, then the digits 2 to 9. */
export const ALPHABET_JETON = 'abcdefghijkmnpqrstuvwxyz23456789';

/**
 * A new access token: "fev_" and 32 characters drawn uniformly from the
 * alphabet (32 divides 256, so the low five bits of a random byte are uniform).
 */
export function tirerJeton(hasard: (octets: Uint8Array<ArrayBuffer>) => Uint8Array = (o) => crypto.getRandomValues(o)): string {
  const octets = hasard(new Uint8Array(32));
  let texte = 'fev_';
  for (const o of octets) texte += ALPHABET_JETON[o & 31];
  return texte;
}

/** The record listed for a token just made: the token's text is not part of it. */
export function enregistrementJeton(nom: string, maintenant: number): JetonAcces {
  return { id: 'j' + maintenant, nom: nom === '' ? 'Nouveau jeton' : nom, cree: maintenant, utilise: 0 };
}
