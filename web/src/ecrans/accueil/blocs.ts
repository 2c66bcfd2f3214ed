// What every home block needs whatever its place: its title, its icon, the
// widths it may take and the order of a room's shutters.
import type { BlocAccueil, Largeur, TypeBloc } from '../../apparence/design';
import type { Groupe, Piece, Volet } from '../../serveur/enregistrements';
import type { NomIcone } from '../../kit/icones';
import { etat } from '../../etat/etat';

/** Icon of each block type. */
export const ICONES_BLOC: Readonly<Record<TypeBloc, NomIcone>> = Object.freeze({
  scenes: 'sparkle',
  prochaines: 'clock',
  piece: 'home',
  groupe: 'layers',
  tous: 'layers',
  journal: 'list',
});

export interface LargeurBloc {
  valeur: Largeur;
  libelle: string;
}

/** The widths a block may take in the main column, in twelfths, narrowest first. */
export const LARGEURS_BLOC: readonly Readonly<LargeurBloc>[] = Object.freeze([
  { valeur: 3, libelle: '¼' },
  { valeur: 4, libelle: '⅓' },
  { valeur: 5, libelle: '5/12' },
  { valeur: 6, libelle: '½' },
  { valeur: 7, libelle: '7/12' },
  { valeur: 8, libelle: '⅔' },
  { valeur: 9, libelle: '¾' },
  { valeur: 12, libelle: 'Pleine' },
] satisfies LargeurBloc[]);

/** Icon of a scene by its `icone`; an unknown value has none. */
const ICONES_SCENE: Readonly<Record<string, NomIcone>> = Object.freeze({
  soiree: 'moon',
  matin: 'sun',
  cinema: 'film',
  absence: 'door',
});

export function iconeScene(icone: string): NomIcone | '' {
  return Object.hasOwn(ICONES_SCENE, icone) ? (ICONES_SCENE[icone] as NomIcone) : '';
}

/** The household lists a title is read from. */
export interface FoyerBlocs {
  pieces: readonly Piece[];
  groupes: readonly Groupe[];
}

/** Default title of a block by its type. */
export function titreParDefaut(bloc: Pick<BlocAccueil, 'type' | 'ref'>, foyer: FoyerBlocs = etat): string {
  switch (bloc.type) {
    case 'scenes':
      return 'Scènes';
    case 'prochaines':
      return 'Prochaines actions';
    case 'journal':
      return 'Journal en direct';
    case 'tous':
      return 'Tous';
    case 'piece':
      return (foyer.pieces.find((p) => p.id === bloc.ref)?.nom ?? 'Pièce') + ' individuel';
    case 'groupe': {
      const g = foyer.groupes.find((x) => x.id === bloc.ref);
      if (!g) return 'Groupe';
      return g.systeme ? g.nom + ' groupé' : g.nom;
    }
    default:
      return '';
  }
}

/** The block's own title without its surrounding spaces, else its default title. */
export function titreBloc(bloc: Pick<BlocAccueil, 'type' | 'ref' | 'titre'>, foyer: FoyerBlocs = etat): string {
  const propre = typeof bloc.titre === 'string' ? bloc.titre.trim() : '';
  return propre !== '' ? propre : titreParDefaut(bloc, foyer);
}

/** Label of a width: the table's, else the number over twelve. */
export function nomLargeur(largeur: number): string {
  return LARGEURS_BLOC.find((l) => l.valeur === largeur)?.libelle ?? `${largeur}/12`;
}

/**
 * The width one step narrower (−1) or wider (+1) than `largeur` in the table,
 * staying within it; a width the table lacks counts as the next one up.
 */
export function pasLargeur(largeur: number, pas: number): Largeur {
  let i = LARGEURS_BLOC.findIndex((l) => l.valeur >= largeur);
  if (i < 0) i = LARGEURS_BLOC.length - 1;
  const j = Math.min(LARGEURS_BLOC.length - 1, Math.max(0, i + Math.sign(pas)));
  return (LARGEURS_BLOC[j] as LargeurBloc).valeur;
}

/**
 * The rooms and groups a home screen can fill after its first frame: in list order, those after
 * the first `premiers` shutters' worth of rooms and groups (a room counts its shutters, a group
 * one). The first block to go beyond waits, and every room and group after it.
 */
export function blocsApres(blocs: readonly BlocAccueil[], volets: readonly Volet[], premiers: number): string[] {
  const apres: string[] = [];
  let places = 0;
  for (const bloc of blocs) {
    if (bloc.type !== 'piece' && bloc.type !== 'groupe') continue;
    places += bloc.type === 'piece' ? voletsDuBloc(bloc, volets).length : 1;
    if (places > premiers) apres.push(bloc.id);
  }
  return apres;
}

/**
 * A room block's shutters: those of the room in the household's order, the ones
 * named in the block's `ordre` first and in that order.
 */
export function voletsDuBloc(
  bloc: Pick<BlocAccueil, 'ref' | 'ordre'>,
  volets: readonly Volet[] = etat.volets,
): Volet[] {
  const ordre = Array.isArray(bloc.ordre) ? bloc.ordre : [];
  return volets
    .filter((v) => v.pieceId === bloc.ref)
    .map((v, i) => {
      const p = ordre.indexOf(v.id);
      return { v, cle: p >= 0 ? p : 1000 + i };
    })
    .sort((a, b) => a.cle - b.cle)
    .map((x) => x.v);
}

/**
 * The block order after moving shutter `id` one step (−1 up, +1 down) among the
 * ids in their current order; null when it cannot move.
 */
export function ordreDeplace(ids: readonly string[], id: string, pas: number): string[] | null {
  const p = ids.indexOf(id);
  const q = p + pas;
  if (p < 0 || q < 0 || q >= ids.length) return null;
  const nouvel = [...ids];
  nouvel[p] = ids[q] as string;
  nouvel[q] = id;
  return nouvel;
}
