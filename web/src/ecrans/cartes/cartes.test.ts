import { describe, expect, it } from 'vitest';
import type { Carte, Groupe, Volet } from '../../serveur/enregistrements';
import type { MajCarte, PaquetFirmware } from '../../serveur/journal';
import {
  boutonsFacade,
  codeAEnvoyer,
  codeValide,
  estPaquet,
  etapeMaj,
  marqueEtape,
  paireBouton,
  paquetParDefaut,
  paquetsDe,
  pourcent,
  sortieCanal,
  tailleMo,
  texteAnnonce,
  texteDerniere,
  texteEchec,
  texteSignal,
  vueDepuis,
} from './cartes';

const carte = (o: Partial<Carte> = {}): Carte => ({
  id: 'k1', nom: 'Carte', enLigne: true, vuLe: 0, firmware: '0.1.0', materiel: 'V2', ip: '', rssi: 0,
  impulsionMs: 500, delaiVoletsMs: 400, versionConfig: 1, versionAppliquee: 1, versionPlanif: 0,
  versionPlanifAppliquee: 0, demarreeLe: 0, ...o,
});
const paquet = (id: string, version: string, materiel = 'V2'): PaquetFirmware => ({ id, version, materiel, taille: 1 });
const maj = (etape: string, o: Partial<MajCarte> = {}): MajCarte => ({
  carte_id: 'k1', etape, terminee: false, progression: 0, erreur: null, version_cible: '0.3.0', ...o,
});

describe('board texts', () => {
  it.each([
    [0, '—'],
    [-59, '-59 dBm · excellent'],
    [-60, '-60 dBm · bon'],
    [-69, '-69 dBm · bon'],
    [-70, '-70 dBm · faible'],
    [-79, '-79 dBm · faible'],
    [-80, '-80 dBm · très faible'],
  ])('signal %i reads %s', (rssi, texte) => expect(texteSignal(rssi)).toBe(texte));

  it('names outputs and front-panel pairs, empty beyond the fifth channel, free text kept', () => {
    expect([0, 2, 4, 5].map(sortieCanal)).toEqual(['D9/D8', 'D5/D4', 'D1/D0', '']);
    expect(['salon', 'cuisine', 'Entrée'].map(paireBouton)).toEqual(['TTP11 / TTP12', 'TTP13 / TTP14', 'Entrée']);
  });

  it('counts the shutters of this board only, for each group with a button and for all', () => {
    const volets = [
      { id: 'a', carteId: 'k1' },
      { id: 'b', carteId: 'k1' },
      { id: 'c', carteId: 'k2' },
    ] as Volet[];
    const groupes = [
      { id: 'g1', nom: 'Cuisine', volets: ['a', 'c'], systeme: true, bouton: 'cuisine' },
      { id: 'g2', nom: 'Sans bouton', volets: ['a'], systeme: false },
    ] as Groupe[];
    expect(boutonsFacade(groupes, volets, 'k1')).toEqual([
      { id: 'g1', titre: 'Cuisine groupé', detail: 'TTP13 / TTP14 · 1 volets' },
      { id: '', titre: 'Tous', detail: 'TTP15 / TTP16 · 2 volets' },
    ]);
  });
});

describe('pairing code', () => {
  it.each([
    ['ABCD-EFGH', true, 'ABCD-EFGH'],
    ['abcd-efgh', true, 'ABCD-EFGH'],
    ['ab2d e7gh', true, 'AB2DE7GH'],
    [' ab cd - ef gh ', true, 'ABCD-EFGH'],
    ['ABCD--EFGH', false, 'ABCD--EFGH'],
    ['ABC-EFGH', false, 'ABC-EFGH'],
    ['ABCD-EFGHI', false, 'ABCD-EFGHI'],
    ['ABCD-EF0H', false, 'ABCD-EF0H'],
    ['ABCD-EF1H', false, 'ABCD-EF1H'],
    ['ABCD-EF8H', false, 'ABCD-EF8H'],
    ['ABCD-EF9H', false, 'ABCD-EF9H'],
    ['ÀBCD-EFGH', false, 'ÀBCD-EFGH'],
    ['', false, ''],
  ])('%j is valid: %s, sent as %j', (code, valide, envoye) => {
    expect(codeValide(code)).toBe(valide);
    expect(codeAEnvoyer(code)).toBe(envoye);
  });
});

describe('firmware packages', () => {
  it('writes sizes the French way with two decimals at most', () => {
    expect([1_153_434, 1_048_576, 2_621_440, 1_500_000].map(tailleMo)).toEqual(['1,1 Mo', '1 Mo', '2,5 Mo', '1,43 Mo']);
  });

  it('lists the board’s hardware only and selects another version first', () => {
    const liste = [paquet('a', '0.1.0'), paquet('x', '0.9.0', 'V3'), paquet('b', '0.3.0')];
    expect(paquetsDe(liste, carte()).map((p) => p.id)).toEqual(['a', 'b']);
    expect(paquetsDe(liste, carte({ materiel: '' }))).toEqual([]);
    expect(paquetParDefaut(paquetsDe(liste, carte()), carte())).toBe('b');
    expect(paquetParDefaut([paquet('a', '0.1.0')], carte())).toBe('a');
    expect(paquetParDefaut([], carte())).toBe(null);
  });

  it('takes for a stored package only an answer with an id and a version', () => {
    expect([paquet('a', '0.1.0'), null, {}, { id: 'a' }, { id: '', version: '1' }, { id: 'a', version: 3 }].map(estPaquet)).toEqual(
      [true, false, false, false, false, false],
    );
  });
});

describe('update follow-up', () => {
  it('marks steps done, current or nothing, and nothing at all during a failure', () => {
    const marques = (s: number, fin: number, echec = false) =>
      Array.from({ length: fin === 4 ? 4 : 3 }, (_, i) => marqueEtape(i + 1, s, fin, echec));
    expect(marques(1, 4)).toEqual(['encours', '', '', '']);
    expect(marques(3, 4)).toEqual(['fait', 'fait', 'encours', '']);
    expect(marques(4, 4)).toEqual(['fait', 'fait', 'fait', 'fait']);
    expect(marques(3, 4, true)).toEqual(['', '', '', '']);
    expect(marques(3, 3)).toEqual(['fait', 'fait', 'fait']);
    expect(marques(0, 4)).toEqual(['', '', '', '']);
  });

  it('reads the step of every status, an unknown one as downloading', () => {
    expect(['reussie', 'installee', 'verification', 'telechargement', 'inconnue'].map((e) => etapeMaj(maj(e)))).toEqual([
      4, 3, 2, 1, 1,
    ]);
  });

  it.each([
    ['reussie', null, 'Dernière mise à jour (0.3.0) : réussie.'],
    ['retablie', 'pas de réseau', 'Dernière mise à jour (0.3.0) : annulée, retour à la version précédente (pas de réseau).'],
    ['refusee', null, 'Dernière mise à jour (0.3.0) : refusée par la carte.'],
    ['sans_reponse', null, 'Dernière mise à jour (0.3.0) : échouée.'],
  ])('last update %s', (etape, erreur, texte) => expect(texteDerniere(maj(etape, { erreur }))).toBe(texte));

  it.each([
    ['retablie', 'pas de réseau', '0.1.0', 'Retour automatique à la version précédente : pas de réseau. La carte fonctionne avec sa version 0.1.0.'],
    ['refusee', null, '0.1.0', 'La carte a refusé la mise à jour. La carte fonctionne avec sa version 0.1.0.'],
    ['echec', 'écriture', '', 'La mise à jour a échoué : écriture. La carte fonctionne avec sa version précédente.'],
  ])('failure %s', (etape, erreur, firmware, texte) => expect(texteEchec(maj(etape, { erreur }), firmware)).toBe(texte));

  it('keeps a gauge between 0 and 100 whatever the server sends', () => {
    expect([40, -5, 250, '60', 'x', null].map(pourcent)).toEqual([40, 0, 100, 60, 0, 0]);
  });
});

describe('what a waiting board announces', () => {
  it('is shown as text only, an unreadable date as a dash', () => {
    expect(['FE-1', 42, { toString: () => 'x' }, null, Number.NaN].map(texteAnnonce)).toEqual(['FE-1', '42', '', '', '']);
    const maintenant = Date.parse('2026-12-31T12:00:00Z');
    expect(vueDepuis('2026-12-31T11:58:00Z', maintenant)).toBe('il y a 2 minutes');
    expect(['jamais', '', null, 12].map((d) => vueDepuis(d, maintenant))).toEqual(['—', '—', '—', '—']);
  });
});
