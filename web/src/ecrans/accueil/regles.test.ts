import { describe, expect, it } from 'vitest';
import type { Membre } from '../../serveur/enregistrements';
import type { EvenementJournal, Suivi } from '../../serveur/journal';
import { bandeauAccueil, cibleMinuterieParDefaut, etatCarteAccueil, heureDans, libelleDuree, salutation, texteEdition } from './accueil';
import { auteurEntree, iconeEntree, resultatEntree } from './ligneJournal';
import { libelleSuivi, nombreCartes, segmentsSuivi, textePied, voletsParId } from './suivi';

const heure = (h: number, m: number) => new Date(2027, 2, 1, h, m).getTime();

describe('greeting', () => {
  it.each([
    [4, 59, 'Bonne nuit'],
    [5, 0, 'Bonjour'],
    [11, 59, 'Bonjour'],
    [12, 0, 'Bon après-midi'],
    [17, 59, 'Bon après-midi'],
    [18, 0, 'Bonsoir'],
  ])('%i:%i is %s', (h, m, texte) => expect(salutation(heure(h, m))).toBe(texte));
});

describe('status banner', () => {
  const hebdo = { type: 'hebdo' as const };
  const suspendu = { type: 'suspendu' as const };
  const rien = { desactiveJusqua: null };
  const maintenant = heure(10, 0);
  it.each([
    [{ edition: true, carte: null, regime: suspendu, reglages: rien }, 'edition'],
    [{ edition: false, carte: null, regime: hebdo, reglages: rien }, 'sans-carte'],
    [{ edition: false, carte: { enLigne: false }, regime: suspendu, reglages: rien }, 'hors-ligne'],
    [{ edition: false, carte: { enLigne: true }, regime: suspendu, reglages: rien }, 'suspendu'],
    [{ edition: false, carte: { enLigne: true }, regime: suspendu, reglages: { desactiveJusqua: maintenant + 86_400_000 } }, 'desactive'],
    [{ edition: false, carte: { enLigne: true }, regime: suspendu, reglages: { desactiveJusqua: maintenant } }, 'suspendu'],
    [{ edition: false, carte: { enLigne: true }, regime: suspendu, reglages: { desactiveJusqua: maintenant - 1 } }, 'suspendu'],
    [{ edition: false, carte: { enLigne: true }, regime: hebdo, reglages: rien }, null],
  ])('%o shows %s', (e, attendu) => expect(bandeauAccueil({ ...e, maintenant })).toBe(attendu));

  it('board chip text', () => {
    expect([null, { enLigne: true }, { enLigne: false }].map(etatCarteAccueil)).toEqual([
      'Aucune carte',
      'Carte en ligne',
      'Carte hors ligne',
    ]);
  });

  it('edit bar counts hidden blocks', () => {
    expect(texteEdition(0)).toBe('Glissez un bloc par sa poignée, ou utilisez les flèches. ');
    expect(texteEdition(1).endsWith('flèches. 1 bloc masqué.')).toBe(true);
    expect(texteEdition(3).endsWith('flèches. 3 blocs masqués.')).toBe(true);
  });
});

describe('timer sheet', () => {
  const g = (id: string) => ({ id, nom: id, volets: [], systeme: false });
  it.each([
    [{ groupes: [g('a'), g('g-salon')], pieces: [{ id: 'p', nom: 'P' }] }, { type: 'groupe', id: 'g-salon' }],
    [{ groupes: [g('a'), g('b')], pieces: [] }, { type: 'groupe', id: 'a' }],
    [{ groupes: [], pieces: [{ id: 'sans-piece', nom: 'Autres' }, { id: 'p', nom: 'P' }] }, { type: 'piece', id: 'p' }],
    [{ groupes: [], pieces: [] }, { type: 'tous' }],
  ])('first target of %o is %o', (foyer, cible) => expect(cibleMinuterieParDefaut(foyer)).toEqual(cible));

  it('durations and due time', () => {
    expect([1, 15, 30, 60, 120].map(libelleDuree)).toEqual(['1 min', '15 min', '30 min', '1 h', '2 h']);
    expect(heureDans(30, heure(23, 45))).toBe('00:15');
    expect(heureDans(120, heure(9, 5))).toBe('11:05');
  });
});

describe('progress strip', () => {
  const s = (etape: 1 | 2 | 3, erreur = false): Suivi => ({ etape, erreur, jeton: 1 });
  it.each([
    [undefined, '', [false, false, false]],
    [s(1), 'Envoyé', [true, false, false]],
    [s(2), 'Reçu', [true, true, false]],
    [s(3), 'Exécuté', [true, true, true]],
    [s(1, true), 'Carte injoignable', [true, false, false]],
    [s(3, true), 'Carte injoignable', [true, false, false]],
  ])('%o reads %s', (suivi, texte, segments) => {
    expect(libelleSuivi(suivi)).toBe(texte);
    expect(segmentsSuivi(suivi)).toEqual(segments);
  });

  it('panel footer counts shutters and boards', () => {
    const cartes: Record<string, string> = { a: 'c1', b: 'c2', c: 'c1' };
    expect(textePied(1, nombreCartes(['a'], (id) => cartes[id]), false)).toBe('1 volets · 1 carte');
    expect(textePied(3, nombreCartes(['a', 'b', 'c'], (id) => cartes[id]), false)).toBe('3 volets · 2 cartes');
    expect(nombreCartes(['a', 'x', 'y'], (id) => cartes[id])).toBe(2);
    expect(textePied(5, 1, true)).toBe('5 volets · 1 carte · maintenir appuyé pour confirmer');
  });

  it('panel lookup finds each shutter by id, the first one for an id held twice', () => {
    const index = voletsParId([
      { id: 'a', nom: 'Salon' },
      { id: 'b', nom: 'Cuisine' },
      { id: 'a', nom: 'Doublon' },
    ]);
    expect([...index].map(([id, v]) => [id, v.nom])).toEqual([
      ['a', 'Salon'],
      ['b', 'Cuisine'],
    ]);
  });
});

describe('journal row', () => {
  const membre = (id: string, nom: string) => ({ id, nom }) as Membre;
  const membres = [membre('m1', 'Clément'), membre('m2', 'Camille')];
  const e = (x: Partial<EvenementJournal>) =>
    ({ id: 1, le: 0, source: 'web', qui: '', type: 'commande', texte: '', etat: 'ok', ...x }) as EvenementJournal;

  it('finds the author by id, else by name for member sources only', () => {
    expect(auteurEntree(e({ auteurId: 'm2', qui: 'Clément' }), membres)?.nom).toBe('Camille');
    expect(auteurEntree(e({ auteurId: 'parti', qui: 'Clément' }), membres)).toBeUndefined();
    expect(auteurEntree(e({ source: 'admin', qui: 'Clément' }), membres)?.id).toBe('m1');
    expect(auteurEntree(e({ source: 'bouton', qui: 'Clément' }), membres)).toBeUndefined();
  });

  it.each([
    [{ type: 'carte', source: 'web' }, 'chip'],
    [{ type: 'connexion', source: 'android' }, 'key'],
    [{ type: 'membre', source: 'admin' }, 'people'],
    [{ type: 'commande', source: 'bouton' }, 'touch'],
    [{ type: 'commande', source: 'bureau' }, 'monitor'],
    [{ type: 'config', source: 'automatisme' }, 'clock'],
    [{ type: 'commande', source: 'inconnue' }, ''],
  ])('%o has the icon %s', (x, icone) => expect(iconeEntree(e(x as Partial<EvenementJournal>))).toBe(icone));

  it.each([
    [{ type: 'commande', etat: 'ok' }, { texte: 'exécuté', classe: 'ok' }],
    [{ type: 'commande', etat: 'erreur' }, { texte: 'non exécuté', classe: 'err' }],
    [{ type: 'carte', etat: 'erreur' }, { texte: 'alerte', classe: 'err' }],
    [{ type: 'connexion', etat: 'info' }, null],
  ])('%o ends with %o', (x, r) => expect(resultatEntree(e(x as Partial<EvenementJournal>))).toEqual(r));
});
