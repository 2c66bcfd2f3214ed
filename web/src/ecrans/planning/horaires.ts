// Pure rules of the planning screen's frame and schedules tab: the upload
// banner, the regime priorities, the upcoming actions by day, the rule rows'
// texts and the "off until" day.
import type { Carte } from '../../serveur/enregistrements';
import type { Occurrence, Regle, ReglagesPlanning, TypeRegime } from '../../kit/typesPlanning';
import { ajouterJours, cleJour, desactiveAvant, jourDeCle } from '../../kit/calendrier';
import type { NomIcone } from '../../kit/icones';

export type OngletPlanning = 'horaires' | 'calendrier' | 'automatismes';

export const ONGLETS_PLANNING: readonly { id: OngletPlanning; nom: string }[] = Object.freeze([
  { id: 'horaires', nom: 'Horaires' },
  { id: 'calendrier', nom: 'Calendrier' },
  { id: 'automatismes', nom: 'Automatismes' },
]);

/** The four regimes in the order the calendar tests them. */
export const PRIORITES_REGIME: readonly { type: TypeRegime; nom: string; aide: string }[] = Object.freeze([
  { type: 'suspendu', nom: 'Suspension', aide: '« Suspendre aujourd’hui » ou désactivation temporaire' },
  { type: 'periode', nom: 'Période exceptionnelle', aide: 'Vacances, travaux… (calendrier)' },
  { type: 'ferie', nom: 'Jour férié', aide: 'Selon le réglage des jours fériés' },
  { type: 'hebdo', nom: 'Planning hebdomadaire', aide: 'Les règles ci-dessous' },
]);

/** A text with its first character in upper case. */
export function majuscule(texte: string): string {
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

type CartePlanif = Pick<Carte, 'enLigne' | 'versionPlanif' | 'versionPlanifAppliquee'>;

/** What the upload banner says, or null when it is not shown. */
export type BandeauEnvoi = { attente: true; texte: string } | { attente: false; texte: string } | null;

/**
 * The upload banner: only with a server household that has a board; boards that
 * have not applied the latest planning version keep it waiting.
 */
export function bandeauEnvoi(mode: string, cartes: readonly CartePlanif[]): BandeauEnvoi {
  if (mode !== 'serveur' || cartes.length === 0) return null;
  const enAttente = cartes.filter((c) => (c.versionPlanifAppliquee || 0) < (c.versionPlanif || 0));
  if (enAttente.length > 0) {
    const horsLigne = enAttente.some((c) => !c.enLigne);
    return {
      attente: true,
      texte: 'Envoi à la carte en cours' + (horsLigne ? ' (carte hors ligne : elle le recevra à son retour)' : '…'),
    };
  }
  return {
    attente: false,
    texte: `Planning à jour sur ${cartes.length > 1 ? 'les cartes' : 'la carte'} : il s’exécute même sans serveur ni Internet.`,
  };
}

export interface GroupeJour {
  jour: number;
  occ: Occurrence[];
}

/** Occurrences grouped by day, days in the order of their first occurrence. */
export function grouperParJour(occurrences: readonly Occurrence[]): GroupeJour[] {
  const groupes = new Map<number, GroupeJour>();
  for (const o of occurrences) {
    let g = groupes.get(o.date);
    if (!g) {
      g = { jour: o.date, occ: [] };
      groupes.set(o.date, g);
    }
    g.occ.push(o);
  }
  return [...groupes.values()];
}

/** "+ 15 min", "− 30 min" (minus sign U+2212), or "" for no offset. */
export function texteDecalage(decalage: number): string {
  if (!decalage) return '';
  return `${decalage > 0 ? '+' : '−'} ${Math.abs(decalage)} min`;
}

/** The trigger of a rule in the rule list: its icon and its words. */
export function resumeDeclencheur(regle: Pick<Regle, 'declencheur' | 'heure' | 'decalageMin'>): {
  icone: NomIcone;
  texte: string;
} {
  if (regle.declencheur === 'heure') return { icone: 'clock', texte: `à ${regle.heure}` };
  const lever = regle.declencheur === 'lever';
  const decalage = texteDecalage(regle.decalageMin);
  return {
    icone: lever ? 'sunrise' : 'sunset',
    texte: (lever ? 'lever du soleil' : 'coucher du soleil') + (decalage ? ` ${decalage}` : ''),
  };
}

/** The bounds and spread of a rule that apply, joined by " · ". */
export function resumeBornes(regle: Pick<Regle, 'pasAvant' | 'pasApres' | 'aleatoireMin'>): string {
  const parts: string[] = [];
  if (regle.pasAvant) parts.push(`pas avant ${regle.pasAvant}`);
  if (regle.pasApres) parts.push(`pas après ${regle.pasApres}`);
  if (regle.aleatoireMin) parts.push(`± ${regle.aleatoireMin} min`);
  return parts.join(' · ');
}

/**
 * The small line of a rule row: for a named rule its phrase, then the bounds;
 * for an unnamed one (whose title is the phrase) the bounds alone.
 */
export function ligneRegle(regle: Pick<Regle, 'nom' | 'pasAvant' | 'pasApres' | 'aleatoireMin'>, phrase: string): string {
  const bornes = resumeBornes(regle);
  if (!regle.nom) return bornes;
  return bornes ? `${phrase} · ${bornes}` : phrase;
}

/**
 * The last day automations are off, while the "off until" instant is still to
 * come: the day that holds the millisecond before it (the day before a stored
 * midnight). Null when automations are not off at `maintenant`.
 */
export function dernierJourDesactive(reglages: Pick<ReglagesPlanning, 'desactiveJusqua'>, maintenant: number): Date | null {
  if (!desactiveAvant(reglages, maintenant)) return null;
  return ajouterJours((reglages.desactiveJusqua as number) - 1, 0);
}

/** The disable sheet's first day: three days after `maintenant`. */
export function jourDesactivationInitial(maintenant: number): string {
  return cleJour(ajouterJours(maintenant, 3));
}

/**
 * The chosen last day of the disable sheet and the instant sent for it (the
 * next local midnight, so that the chosen day is off as a whole); null for a
 * field that names no day.
 */
export function desactivationJusquau(cle: string): { jour: Date; instant: number } | null {
  const jour = jourDeCle(cle);
  return jour ? { jour, instant: ajouterJours(jour, 1).getTime() } : null;
}
