/** Prochaines actions automatiques : aperçu du serveur ou calcul local, grasse matinée comprise. */
import type { GrasseMatinee, Occurrence, Periode, Regle, ReglagesPlanning } from '../kit/typesPlanning';
import { cleJour, heureVersMinutes, prochainesOccurrences } from '../kit/calendrier';

/**
 * Instant d’une occurrence, construit depuis les parties de la date locale : minuit plus
 * des minutes tomberait une heure à côté les jours de changement d’heure.
 */
export function instantOccurrence(o: Pick<Occurrence, 'date' | 'minutes'>): number {
  const jour = new Date(o.date);
  const h = Math.floor(o.minutes / 60);
  return new Date(jour.getFullYear(), jour.getMonth(), jour.getDate(), h, o.minutes - h * 60).getTime();
}

/** L’heure (HH:MM) d’une grasse matinée en minutes après minuit. */
export function minutesGrasseMatinee(g: GrasseMatinee): number {
  return heureVersMinutes(g.heure);
}

/** Repousse à l’heure de la grasse matinée les montées de son jour prévues avant elle. */
export function appliquerGrasseMatinee(liste: Occurrence[], g: GrasseMatinee | null): Occurrence[] {
  if (!g) return liste;
  const limite = minutesGrasseMatinee(g);
  return liste.map((o) =>
    cleJour(o.date) === g.jour && o.regle.action === 'monter' && o.minutes < limite
      ? { ...o, minutes: limite, aleatoire: 0, detail: `grasse matinée, pas avant ${g.heure}` }
      : o,
  );
}

export interface SourcesProchaines {
  prochainesServeur: Occurrence[] | null;
  regles: readonly Regle[];
  reglages: ReglagesPlanning;
  periodes: readonly Periode[];
  grasseMatinee: GrasseMatinee | null;
  maintenant: number;
}

/** Les actions automatiques à venir, telles que les écrans les montrent. */
export function calculerProchaines(s: SourcesProchaines): Occurrence[] {
  if (s.prochainesServeur) {
    const seuil = s.maintenant - 60_000;
    return s.prochainesServeur.filter((o) => instantOccurrence(o) > seuil);
  }
  const locales = prochainesOccurrences(s.regles, s.reglages, s.periodes, new Date(s.maintenant), 3);
  return appliquerGrasseMatinee(locales, s.grasseMatinee);
}
