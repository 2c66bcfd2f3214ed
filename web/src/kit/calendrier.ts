// Calendar computations that decide when automations run: the regime of a day
// and the occurrences of the rules over the coming days. Everything is computed
// on local calendar days of the device's time zone.

import type { Occurrence, Periode, Regime, Regle, ReglagesPlanning } from './typesPlanning';
import { ajouterJours, cleJour, heureVersMinutes, jourSemaine, type DateLocale } from './calendrierDates';
import { ferieDuJour } from './calendrierFeries';
import { leverCoucher } from './calendrierSoleil';

export { ajouterJours, cleJour, heureVersMinutes, jourDeCle, jourSemaine, minutesVersHeure } from './calendrierDates';
export type { DateLocale } from './calendrierDates';
export { leverCoucher, type LeverCoucher } from './calendrierSoleil';
export { datePaques, ferieDuJour, joursFeries } from './calendrierFeries';

/** The settings the calendar computations read. */
export type ReglagesCalendrier = Pick<
  ReglagesPlanning,
  'suspenduJour' | 'desactiveJusqua' | 'alsaceMoselle' | 'feries' | 'latitude' | 'longitude' | 'reference'
>;

function instant(date: DateLocale): number {
  return typeof date === 'number' ? date : date.getTime();
}

/** Automations are switched off until an instant later than `moment`. */
export function desactiveAvant(reglages: Pick<ReglagesPlanning, 'desactiveJusqua'>, moment: number): boolean {
  const limite = reglages.desactiveJusqua;
  return limite !== null && limite !== undefined && limite !== 0 && moment < limite;
}

/** The regime of the day of `date`, ignoring the "off until" instant. */
function regimeCalendaire(date: DateLocale, reglages: ReglagesCalendrier, periodes: readonly Periode[]): Regime {
  const cle = cleJour(date);
  if (reglages.suspenduJour === cle) return { type: 'suspendu', libelle: 'suspendu aujourd’hui' };
  return regimeSansSuspension(cle, date, reglages, periodes);
}

function regimeSansSuspension(
  cle: string,
  date: DateLocale,
  reglages: ReglagesCalendrier,
  periodes: readonly Periode[],
): Regime {
  const periode = periodes.find((p) => p.debut <= cle && cle <= p.fin);
  if (periode) return { type: 'periode', libelle: periode.nom, periode };
  const ferie = ferieDuJour(date, reglages.alsaceMoselle);
  if (ferie !== null && reglages.feries !== 'normal') {
    return { type: 'ferie', libelle: `jour férié (${ferie})`, nom: ferie };
  }
  return { type: 'hebdo', libelle: 'planning hebdomadaire' };
}

/**
 * The regime of a day, first match wins: suspended for the day, automations off
 * until an instant later than `date`, a period (the first of the list), a public
 * holiday (unless holidays count as ordinary days), else the weekly planning.
 * Pass the current time for today and local midnight for a listed day.
 */
export function regimeDuJour(date: DateLocale, reglages: ReglagesCalendrier, periodes: readonly Periode[]): Regime {
  const cle = cleJour(date);
  if (reglages.suspenduJour === cle) return { type: 'suspendu', libelle: 'suspendu aujourd’hui' };
  if (desactiveAvant(reglages, instant(date))) return { type: 'suspendu', libelle: 'automatismes désactivés' };
  return regimeSansSuspension(cle, date, reglages, periodes);
}

function texteDecalage(decalage: number): string {
  if (!decalage) return '';
  return ` ${decalage > 0 ? '+' : '−'} ${Math.abs(decalage)} min`;
}

/**
 * When `regle` runs on the local day `jour`, or null when it does not run that
 * day. Automations switched off until an instant drop only the occurrences
 * planned before that instant, not the whole day.
 */
export function occurrenceRegle(
  regle: Regle,
  jour: DateLocale,
  reglages: ReglagesCalendrier,
  periodes: readonly Periode[],
): Occurrence | null {
  if (!regle.active) return null;

  const regime = regimeCalendaire(jour, reglages, periodes);
  if (regime.type === 'suspendu') return null;
  const periode = regime.type === 'periode' ? regime.periode : undefined;
  if (periode?.comportement === 'desactive') return null;
  const ferie = regime.type === 'ferie';
  if (ferie && reglages.feries === 'desactive') return null;

  const planning = regle.planning || 'hebdo';
  if (periode?.comportement === 'alternatif') {
    if (planning !== 'periode' || regle.periodeId !== periode.id) return null;
  } else if (ferie && reglages.feries === 'dedie') {
    if (planning !== 'feries') return null;
  } else if (planning !== 'hebdo') {
    return null;
  }

  if (!(ferie && reglages.feries === 'dedie')) {
    const jourRegle = ferie && reglages.feries === 'dimanche' ? 6 : jourSemaine(jour);
    if (regle.jours[jourRegle] !== true) return null;
  }

  let t: number;
  let detail: string;
  if (regle.declencheur === 'heure') {
    t = heureVersMinutes(regle.heure);
    detail = 'heure fixe';
  } else {
    const soleil = leverCoucher(jour, reglages.latitude, reglages.longitude, reglages.reference);
    const lever = regle.declencheur === 'lever';
    t = (lever ? soleil.lever : soleil.coucher) + (regle.decalageMin || 0);
    detail = (lever ? 'lever' : 'coucher') + texteDecalage(regle.decalageMin);
  }

  let borne: Occurrence['borne'] = null;
  if (regle.pasAvant && t < heureVersMinutes(regle.pasAvant)) {
    t = heureVersMinutes(regle.pasAvant);
    borne = 'avant';
    detail += `, pas avant ${regle.pasAvant}`;
  }
  if (regle.pasApres && t > heureVersMinutes(regle.pasApres)) {
    t = heureVersMinutes(regle.pasApres);
    borne = 'apres';
    detail += `, pas après ${regle.pasApres}`;
  }

  let aleatoire = regle.aleatoireMin;
  if (periode?.comportement === 'vacances') aleatoire = Math.max(aleatoire, periode.aleatoireMin);

  const minutes = Math.round(t);
  const minuit = typeof jour === 'number' ? new Date(jour) : jour;
  const moment = new Date(minuit.getFullYear(), minuit.getMonth(), minuit.getDate(), 0, minutes).getTime();
  if (desactiveAvant(reglages, moment)) return null;

  return { regle, date: instant(jour), minutes, aleatoire, borne, detail };
}

/**
 * The occurrences of `regles` over `jours` days starting today, in time order
 * (rules in list order for equal times). Today keeps only what comes after the
 * current minute.
 */
export function prochainesOccurrences(
  regles: readonly Regle[],
  reglages: ReglagesCalendrier,
  periodes: readonly Periode[],
  maintenant: DateLocale = new Date(),
  jours = 3,
): Occurrence[] {
  const now = typeof maintenant === 'number' ? new Date(maintenant) : maintenant;
  const minuteCourante = now.getHours() * 60 + now.getMinutes();
  const liste: Occurrence[] = [];
  for (let k = 0; k < jours; k++) {
    const jour = ajouterJours(now, k);
    for (const regle of regles) {
      const occurrence = occurrenceRegle(regle, jour, reglages, periodes);
      if (occurrence && (k > 0 || occurrence.minutes > minuteCourante)) liste.push(occurrence);
    }
  }
  return liste.sort((a, b) => a.date - b.date || a.minutes - b.minutes);
}
