// A large household for measuring the page: as many shutters as asked, spread over twenty
// rooms and ten groups, on boards of eight channels. Built the same way every time.
import type { EtatServeurTest, Json } from './donnees';

const PIECES = [
  'Salon', 'Cuisine', 'Salle à manger', 'Bureau', 'Chambre 1', 'Chambre 2', 'Chambre 3', 'Chambre 4',
  'Salle de bain', 'Buanderie', 'Véranda', 'Entrée', 'Bibliothèque', 'Atelier', 'Mezzanine', 'Grenier',
  'Salle de jeux', 'Chambre d’amis', 'Cellier', 'Dressing',
];
const GROUPES = [
  'Façade sud', 'Façade nord', 'Façade est', 'Façade ouest', 'Rez-de-chaussée',
  'Étage', 'Baies', 'Fenêtres de toit', 'Côté rue', 'Côté jardin',
];
const VOIES_PAR_CARTE = 8;

/**
 * Replaces the shutters, rooms, groups and boards of the first household by `nombre` shutters:
 * shutter k in room k mod 20 and group k mod 10 (fewer rooms and groups when there are fewer
 * shutters), on board k div 8. The member restricted to two shutters keeps the first two, and the
 * scene and journal name only shutters that exist.
 */
export function semerFoyerNombreux(etat: EtatServeurTest, nombre: number): void {
  const foyer = etat.foyers[0]!;
  const modele = foyer.cartes[0]!;
  const nbPieces = Math.min(PIECES.length, nombre);
  const nbGroupes = Math.min(GROUPES.length, nombre);
  const id = (k: number) => `v-${k + 1}`;
  foyer.cartes = Array.from({ length: Math.ceil(nombre / VOIES_PAR_CARTE) }, (_, c) => ({
    ...modele,
    id: `c-${c + 1}`,
    nom: `Carte ${c + 1}`,
    ip: `192.168.${10 + Math.floor(c / 250)}.${(c % 250) + 1}`,
  }));
  foyer.pieces = PIECES.slice(0, nbPieces).map((nom, p) => ({ id: `p-${p + 1}`, nom }));
  const rang = new Map<number, number>();
  foyer.volets = Array.from({ length: nombre }, (_, k): Json => {
    const piece = k % nbPieces;
    const n = (rang.get(piece) ?? 0) + 1;
    rang.set(piece, n);
    return {
      id: id(k),
      carte_id: `c-${Math.floor(k / VOIES_PAR_CARTE) + 1}`,
      canal: k % VOIES_PAR_CARTE,
      nom: `${PIECES[piece]} ${n}`,
      piece_id: `p-${piece + 1}`,
      ordre: n,
      derniere_action: null,
      derniere_action_le: null,
      derniere_source: null,
    };
  });
  foyer.groupes = GROUPES.slice(0, nbGroupes).map((nom, g) => ({
    id: `g-${g + 1}`,
    nom,
    volets: foyer.volets.filter((_, k) => k % nbGroupes === g).map((v) => v['id']),
    systeme: false,
    bouton: null,
  }));
  const restreint = foyer.membres.find((m) => Array.isArray(m.permissions['commander']));
  if (restreint) restreint.permissions['commander'] = foyer.volets.slice(0, 2).map((v) => v['id']);
  foyer.scenes = [
    {
      id: 's-soiree',
      nom: 'Soirée',
      icone: 'soiree',
      pas: [
        { cible: { type: 'piece', id: 'p-1' }, action: 'descendre' },
        { cible: { type: 'volet', id: id(nombre - 1) }, action: 'descendre' },
      ],
    },
  ];
  for (const e of foyer.journal) {
    const details = e['details'] as Json | null;
    if (details && Array.isArray(details['volets'])) details['volets'] = foyer.volets.map((v) => v['id']);
  }
}
