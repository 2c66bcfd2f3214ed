import { describe, expect, it } from 'vitest';
import { nouveauBloc } from '../../apparence/design';
import type { Groupe, Piece, Volet } from '../../serveur/enregistrements';
import { ICONES_BLOC, LARGEURS_BLOC, blocsApres, iconeScene, nomLargeur, ordreDeplace, pasLargeur, titreBloc, titreParDefaut, voletsDuBloc } from './blocs';

const pieces: Piece[] = [{ id: 'salon', nom: 'Salon' }];
const groupes: Groupe[] = [
  { id: 'g-salon', nom: 'Salon', volets: ['s1'], systeme: true },
  { id: 'g-baies', nom: 'Baies vitrées', volets: ['s1', 's2'], systeme: false },
];
const foyer = { pieces, groupes };

const volet = (id: string, pieceId: string): Volet => ({ id, carteId: 'c', canal: 0, nom: id, pieceId, derniere: null });

describe('block titles', () => {
  it.each([
    [{ type: 'scenes' }, 'Scènes'],
    [{ type: 'prochaines' }, 'Prochaines actions'],
    [{ type: 'journal' }, 'Journal en direct'],
    [{ type: 'tous' }, 'Tous'],
    [{ type: 'piece', ref: 'salon' }, 'Salon individuel'],
    [{ type: 'piece', ref: 'disparue' }, 'Pièce individuel'],
    [{ type: 'groupe', ref: 'g-salon' }, 'Salon groupé'],
    [{ type: 'groupe', ref: 'g-baies' }, 'Baies vitrées'],
    [{ type: 'groupe', ref: 'supprime' }, 'Groupe'],
    [{ type: 'inconnu' }, ''],
  ] as const)('default title of %o is %s', (bloc, titre) => {
    expect(titreParDefaut(bloc as never, foyer)).toBe(titre);
  });

  it('a title of its own wins, trimmed; only spaces gives the default', () => {
    expect(titreBloc(nouveauBloc({ id: 'x', type: 'tous', titre: '  Maison  ' }), foyer)).toBe('Maison');
    expect(titreBloc(nouveauBloc({ id: 'x', type: 'tous', titre: '   ' }), foyer)).toBe('Tous');
  });
});

describe('widths', () => {
  it('the table has no 10 or 11 and names its widths', () => {
    expect(LARGEURS_BLOC.map((l) => l.valeur)).toEqual([3, 4, 5, 6, 7, 8, 9, 12]);
    expect(LARGEURS_BLOC.map((l) => nomLargeur(l.valeur))).toEqual(['¼', '⅓', '5/12', '½', '7/12', '⅔', '¾', 'Pleine']);
    expect(nomLargeur(10)).toBe('10/12');
  });

  it.each([
    [7, -1, 6],
    [7, 1, 8],
    [12, 1, 12],
    [3, -1, 3],
    [10, -1, 9],
    [10, 1, 12],
    [9, 1, 12],
    [13, -1, 9],
  ])('width %i stepped by %i is %i', (largeur, pas, attendu) => {
    expect(pasLargeur(largeur, pas)).toBe(attendu);
  });
});

describe('icons', () => {
  it('each block type and scene has its icon', () => {
    expect(ICONES_BLOC).toEqual({ scenes: 'sparkle', prochaines: 'clock', piece: 'home', groupe: 'layers', tous: 'layers', journal: 'list' });
    expect(['soiree', 'matin', 'cinema', 'absence', 'fete'].map(iconeScene)).toEqual(['moon', 'sun', 'film', 'door', '']);
  });
});

describe('shutter order of a room block', () => {
  const volets = [volet('s1', 'salon'), volet('c1', 'cuisine'), volet('s2', 'salon'), volet('s3', 'salon')];
  it.each([
    [[], ['s1', 's2', 's3']],
    [['s2'], ['s2', 's1', 's3']],
    [['s3', 'x', 's1'], ['s3', 's1', 's2']],
  ])('order %o lists %o', (ordre, attendu) => {
    expect(voletsDuBloc({ ref: 'salon', ordre }, volets).map((v) => v.id)).toEqual(attendu);
  });

  it('moving a shutter swaps it with its neighbour, never past the ends', () => {
    expect(ordreDeplace(['a', 'b', 'c'], 'b', -1)).toEqual(['b', 'a', 'c']);
    expect(ordreDeplace(['a', 'b', 'c'], 'b', 1)).toEqual(['a', 'c', 'b']);
    expect(ordreDeplace(['a', 'b', 'c'], 'a', -1)).toBeNull();
    expect(ordreDeplace(['a', 'b', 'c'], 'c', 1)).toBeNull();
    expect(ordreDeplace(['a'], 'a', 1)).toBeNull();
  });
});

describe('blocks filled after the first frame', () => {
  const volets = ['a', 'a', 'a', 'b', 'b', 'c'].map((p, i) => volet('v' + i, p));
  const piece = (ref: string) => nouveauBloc({ id: 'piece:' + ref, type: 'piece', ref });
  const groupe = (ref: string) => nouveauBloc({ id: 'groupe:' + ref, type: 'groupe', ref });
  const blocs = [
    nouveauBloc({ id: 'scenes', type: 'scenes' }),
    piece('a'),
    nouveauBloc({ id: 'tous', type: 'tous' }),
    groupe('g1'),
    piece('b'),
    piece('vide'),
    groupe('g2'),
    piece('c'),
    nouveauBloc({ id: 'journal', type: 'journal' }),
  ];
  it.each([
    [0, ['piece:a', 'groupe:g1', 'piece:b', 'piece:vide', 'groupe:g2', 'piece:c']],
    [3, ['groupe:g1', 'piece:b', 'piece:vide', 'groupe:g2', 'piece:c']],
    [5, ['piece:b', 'piece:vide', 'groupe:g2', 'piece:c']],
    [6, ['groupe:g2', 'piece:c']],
    [7, ['piece:c']],
    [8, []],
  ])('with room for %i shutters, %o wait', (premiers, attendus) => {
    expect(blocsApres(blocs, volets, premiers)).toEqual(attendus);
  });
});
