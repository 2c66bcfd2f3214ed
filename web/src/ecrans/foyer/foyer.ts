// Pure rules of the household screen: the permission summary, the shutter chips,
// what the member sheet compares and puts back, and the name field.
import type { NomIcone } from '../../kit/icones';
import { CODE_INVITATION_MASQUE, type Membre, type Permissions, type Role } from '../../serveur/enregistrements';

export type DroitBooleen = Exclude<keyof Permissions, 'commander'>;

/** The permissions the member sheet offers as switches, in this order. */
export const PERMISSIONS_FEUILLE: readonly { cle: DroitBooleen; libelle: string; icone: NomIcone }[] = Object.freeze([
  { cle: 'voirJournal', libelle: 'Voir le journal', icone: 'list' },
  { cle: 'modifierHoraires', libelle: 'Modifier les horaires', icone: 'cal' },
  { cle: 'gererCartes', libelle: 'Gérer les cartes', icone: 'chip' },
  { cle: 'gererMembres', libelle: 'Gérer les membres', icone: 'people' },
]);

export const LIBELLES_ROLE: Readonly<Record<Role, string>> = Object.freeze({ admin: 'Admin', membre: 'Membre' });

/** "Foyer Maison", or "Foyer" alone while the household has no name. */
export function titreFoyer(nom: string | undefined): string {
  return nom ? `Foyer ${nom}` : 'Foyer';
}

/** "4 membres · 1 carte": the words stay as they are whatever the numbers. */
export function sousTitreFoyer(membres: number, cartes: number): string {
  return `${membres} membres · ${cartes} carte`;
}

/** The small line of a member item. */
export function resumePermissions(m: Pick<Membre, 'role' | 'permissions'>): string {
  if (m.role === 'admin') return 'Toutes les permissions';
  const c = m.permissions.commander;
  const parties = [c === 'tous' ? 'Tous les volets' : `${c.length} volet${c.length > 1 ? 's' : ''}`];
  for (const p of PERMISSIONS_FEUILLE) if (m.permissions[p.cle]) parties.push(p.libelle.toLowerCase());
  return parties.join(' · ');
}

export function commandeVolet(commander: Permissions['commander'], volet: string): boolean {
  return commander === 'tous' || commander.includes(volet);
}

/**
 * One shutter chip pressed: the shutter leaves or joins the list, and a list
 * that holds every shutter of the household becomes `tous`.
 */
export function basculerVolet(
  commander: Permissions['commander'],
  volet: string,
  tousLesVolets: readonly string[],
): Permissions['commander'] {
  const liste = commander === 'tous' ? [...tousLesVolets] : [...commander];
  const i = liste.indexOf(volet);
  if (i >= 0) liste.splice(i, 1);
  else liste.push(volet);
  return liste.length === tousLesVolets.length ? 'tous' : liste;
}

/** The role and permissions of a member at one moment, kept apart from the record. */
export interface Droits {
  role: Role;
  permissions: Permissions;
}

export function droitsDe(m: Droits): Droits {
  const p = m.permissions;
  return { role: m.role, permissions: { ...p, commander: p.commander === 'tous' ? 'tous' : [...p.commander] } };
}

/** Same role and same rights (the order of the listed shutters does not count). */
export function memesDroits(a: Droits, b: Droits): boolean {
  if (a.role !== b.role) return false;
  if (PERMISSIONS_FEUILLE.some((p) => a.permissions[p.cle] !== b.permissions[p.cle])) return false;
  const [ca, cb] = [a.permissions.commander, b.permissions.commander];
  if (ca === 'tous' || cb === 'tous') return ca === cb;
  const trie = (l: readonly string[]) => [...l].sort();
  const [ta, tb] = [trie(ca), trie(cb)];
  return ta.length === tb.length && ta.every((v, i) => v === tb[i]);
}

/** Puts kept rights back into a member record. */
export function remettreDroits(m: Droits, d: Droits): void {
  const copie = droitsDe(d);
  m.role = copie.role;
  m.permissions = copie.permissions;
}

/** Whether an invitation's code is the masked text the page shows when the server does not give it. */
export function codeMasque(code: string): boolean {
  return code === CODE_INVITATION_MASQUE;
}

/** The household name to send for a committed field value, or null to put the current name back. */
export function nomASoumettre(saisie: string, actuel: string): string | null {
  const nom = saisie.trim();
  return nom !== '' && nom !== actuel ? nom : null;
}
