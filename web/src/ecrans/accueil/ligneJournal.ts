// What a journal row shows: who acted, the badge icon and the result.
import type { Membre } from '../../serveur/enregistrements';
import type { EvenementJournal } from '../../serveur/journal';
import type { NomIcone } from '../../kit/icones';

const ICONES_SOURCE: Readonly<Record<string, NomIcone>> = Object.freeze({
  web: 'web',
  android: 'phone',
  bureau: 'monitor',
  bouton: 'touch',
  automatisme: 'clock',
  admin: 'gear',
  carte: 'chip',
});

const ICONES_TYPE: Readonly<Record<string, NomIcone>> = Object.freeze({
  carte: 'chip',
  connexion: 'key',
  membre: 'people',
});

/** Sources whose author is a member, found by name when the entry carries no member id. */
const SOURCES_PAR_NOM: readonly string[] = ['web', 'android', 'bureau', 'admin'];

type Entree = Pick<EvenementJournal, 'auteurId' | 'source' | 'qui' | 'type' | 'etat'>;

/** The member who made the entry, when the household still has one. */
export function auteurEntree(e: Entree, membres: readonly Membre[]): Membre | undefined {
  if (e.auteurId) return membres.find((m) => m.id === e.auteurId);
  if (SOURCES_PAR_NOM.includes(e.source)) return membres.find((m) => m.nom === e.qui);
  return undefined;
}

/** Badge icon: by the entry's type for boards, sign-ins and members, else by its source. */
export function iconeEntree(e: Entree): NomIcone | '' {
  if (Object.hasOwn(ICONES_TYPE, e.type)) return ICONES_TYPE[e.type] as NomIcone;
  return Object.hasOwn(ICONES_SOURCE, e.source) ? (ICONES_SOURCE[e.source] as NomIcone) : '';
}

export interface ResultatEntree {
  texte: string;
  classe: 'ok' | 'err';
}

/** The result shown at the end of the small line, or null. */
export function resultatEntree(e: Entree): ResultatEntree | null {
  if (e.type === 'commande') return e.etat === 'ok' ? { texte: 'exécuté', classe: 'ok' } : { texte: 'non exécuté', classe: 'err' };
  if (e.etat === 'erreur') return { texte: 'alerte', classe: 'err' };
  return null;
}
