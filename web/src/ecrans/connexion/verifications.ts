// Checks of the sign-in, join and second-factor forms, and small text helpers
// of the sign-in screen. No DOM here.
import type { Plateforme } from '../../kit/plateforme';

export const MESSAGES = Object.freeze({
  adresse: 'Indiquez l’adresse de votre serveur Tarvane.',
  email: 'Adresse e-mail invalide.',
  motDePasse: 'Saisissez votre mot de passe.',
  invitation: 'Saisissez le code d’invitation reçu.',
  prenom: 'Indiquez votre prénom.',
  motDePasseCourt: 'Le mot de passe doit faire au moins 12 caractères.',
  codeSecours: 'Un code de secours compte 8 caractères.',
  codeChiffres: 'Le code compte 6 chiffres.',
  activationRefusee: 'Code incorrect : vérifiez l’heure du téléphone et réessayez.',
  inconnue: 'Une erreur est survenue.',
});

/** The apps ask for the server's address; the web build talks to its own origin. */
export function demandeAdresse(plateforme: Plateforme): boolean {
  return plateforme !== 'web';
}

export interface ChampsConnexion {
  adresse: string;
  email: string;
  motDePasse: string;
}

export interface ChampsInscription extends ChampsConnexion {
  code: string;
  prenom: string;
}

/** The first failing check of the sign-in fields, or the empty text. */
export function verifierConnexion(plateforme: Plateforme, c: ChampsConnexion): string {
  if (demandeAdresse(plateforme) && c.adresse.trim() === '') return MESSAGES.adresse;
  if (!c.email.includes('@')) return MESSAGES.email;
  if (c.motDePasse === '') return MESSAGES.motDePasse;
  return '';
}

/** The first failing check of the join form, or the empty text. */
export function verifierInscription(plateforme: Plateforme, c: ChampsInscription): string {
  const connexion = verifierConnexion(plateforme, c);
  if (connexion !== '') return connexion;
  if (c.code.trim().length < 6) return MESSAGES.invitation;
  if (c.prenom.trim() === '') return MESSAGES.prenom;
  if (c.motDePasse.length < 12) return MESSAGES.motDePasseCourt;
  return '';
}

/** What the digit entry keeps of a typed text: its digits, six at most. */
export function chiffresCode(saisie: string): string {
  return saisie.replace(/\D/g, '').slice(0, 6);
}

export function estSixChiffres(code: string): boolean {
  return /^\d{6}$/.test(code);
}

/**
 * The check of a second-factor code: six characters for an authenticator
 * code, eight for a recovery code; only letters, digits and "_" count.
 */
export function verifierCode(code: string, secours: boolean): string {
  const utiles = (code.match(/\w/g) ?? []).length;
  if (secours) return utiles < 8 ? MESSAGES.codeSecours : '';
  return utiles < 6 ? MESSAGES.codeChiffres : '';
}

/** The enrolment secret in groups of four characters from the start. */
export function groupesSecret(secret: string): string[] {
  const groupes: string[] = [];
  for (let i = 0; i < secret.length; i += 4) groupes.push(secret.slice(i, i + 4));
  return groupes;
}

/** The text shown for a failed store call. */
export function messageEchec(e: unknown): string {
  if (e instanceof Error && typeof e.message === 'string' && e.message !== '') return e.message;
  return MESSAGES.inconnue;
}
