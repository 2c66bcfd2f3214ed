// Pure rules of the automations tab and the scene editor.
import type { NomIcone } from '../../kit/icones';
import type { Cible, GrasseMatinee, IconeScene, Scene } from '../../kit/typesPlanning';
import { ajouterJours, cleJour } from '../../kit/calendrier';

/** The lie-in times offered (there is no 11:30). */
export const HEURES_GRASSE_MATINEE: readonly string[] = Object.freeze(['09:00', '09:30', '10:00', '10:30', '11:00', '12:00']);

/** The day key of the day after the store clock's day. */
export function demain(maintenant: number): string {
  return cleJour(ajouterJours(maintenant, 1));
}

/** The lie-in counts as on only for tomorrow. */
export function grasseMatineeDemain(g: GrasseMatinee | null, maintenant: number): boolean {
  return g !== null && g.jour === demain(maintenant);
}

/** The time the select shows: the stored lie-in's, whatever its day, else 10:00. */
export function heureGrasseMatinee(g: GrasseMatinee | null): string {
  return g?.heure ?? '10:00';
}

export const ICONES_SCENE: readonly { id: IconeScene; icone: NomIcone; nom: string }[] = Object.freeze([
  { id: 'soiree', icone: 'moon', nom: 'Soirée' },
  { id: 'matin', icone: 'sun', nom: 'Matin' },
  { id: 'cinema', icone: 'film', nom: 'Cinéma' },
  { id: 'absence', icone: 'door', nom: 'Absence' },
]);

export const PAS_MAX = 10;
export const NOM_SCENE_MAX = 40;

/** A new scene of one step lowering `cible`. */
export function nouvelleScene(cible: Cible, maintenant: number): Scene {
  return { id: `s${maintenant}`, nom: '', icone: 'soiree', pas: [{ cible: { ...cible }, action: 'descendre' }] };
}

/** A scene may be saved with a name that is not blank and one to ten steps. */
export function sceneEnregistrable(s: Pick<Scene, 'nom' | 'pas'>): boolean {
  return s.nom.trim() !== '' && s.pas.length >= 1 && s.pas.length <= PAS_MAX;
}
