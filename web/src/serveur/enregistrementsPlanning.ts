// Planning records to and from the server's JSON: rules, periods, settings, the lie-in,
// timers, upcoming occurrences and the regime of a day.
import type {
  Action,
  Cible,
  GrasseMatinee,
  Minuterie,
  Occurrence,
  Periode,
  Regime,
  Regle,
  ReglagesPlanning,
} from '../kit/typesPlanning';
import { cleJour, heureVersMinutes, minutesVersHeure, type DateLocale } from '../kit/calendrier';
import { cibleVersServeur, dateVersMs, entier, liste, objet, texte, type Json } from './enregistrements';

function minutesOuNull(v: unknown): string | null {
  return typeof v === 'number' && Number.isFinite(v) ? minutesVersHeure(v) : null;
}

function heureOuNull(h: string | null | undefined): number | null {
  if (!h) return null;
  const m = heureVersMinutes(h);
  return Number.isFinite(m) ? m : null;
}

function versCible(v: unknown): Cible {
  const j = objet(v);
  const type = j['type'];
  if (type === 'piece' || type === 'groupe' || type === 'volet') return { type, id: texte(j['id']) };
  return { type: 'tous' };
}

export function versRegle(j: Json): Regle {
  const masque = entier(j['jours'], 0);
  const planning = j['planning'];
  const declencheur = j['declencheur'];
  return {
    id: texte(j['id']),
    nom: texte(j['nom']),
    cible: versCible(j['cible']),
    action: j['action'] === 'descendre' ? 'descendre' : 'monter',
    jours: Array.from({ length: 7 }, (_, n) => (masque & (1 << n)) !== 0),
    declencheur: declencheur === 'lever' || declencheur === 'coucher' ? declencheur : 'heure',
    heure: minutesOuNull(j['heure']) ?? '20:00',
    decalageMin: entier(j['decalage_min'], 0),
    pasAvant: minutesOuNull(j['pas_avant']),
    pasApres: minutesOuNull(j['pas_apres']),
    aleatoireMin: entier(j['aleatoire_min'], 0),
    active: j['active'] === true,
    planning: planning === 'periode' || planning === 'feries' ? planning : 'hebdo',
    periodeId: typeof j['periode_id'] === 'string' ? j['periode_id'] : null,
  };
}

export function regleVersServeur(r: Regle): Json {
  const planning = r.planning || 'hebdo';
  const fixe = r.declencheur === 'heure';
  return {
    nom: r.nom ?? '',
    cible: cibleVersServeur(r.cible),
    action: r.action,
    jours: r.jours.reduce((masque, actif, n) => (actif ? masque | (1 << n) : masque), 0),
    declencheur: r.declencheur,
    heure: fixe ? heureOuNull(r.heure) : null,
    decalage_min: fixe ? 0 : r.decalageMin,
    pas_avant: heureOuNull(r.pasAvant),
    pas_apres: heureOuNull(r.pasApres),
    aleatoire_min: r.aleatoireMin,
    active: r.active,
    planning,
    periode_id: planning === 'periode' ? (r.periodeId ?? null) : null,
  };
}

export function versPeriode(j: Json): Periode {
  const c = j['comportement'];
  return {
    id: texte(j['id']),
    nom: texte(j['nom']),
    debut: texte(j['debut']),
    fin: texte(j['fin']),
    comportement: c === 'desactive' || c === 'alternatif' ? c : 'vacances',
    aleatoireMin: entier(j['aleatoire_min'], 0),
  };
}

export function periodeVersServeur(p: Periode): Json {
  return {
    nom: p.nom,
    debut: p.debut,
    fin: p.fin,
    comportement: p.comportement,
    aleatoire_min: p.comportement === 'vacances' ? p.aleatoireMin : 0,
  };
}

export function versReglagesPlanning(j: Json): ReglagesPlanning {
  const desactive = dateVersMs(j['desactive_jusqua']);
  const feries = j['feries'];
  return {
    ville: texte(j['ville']),
    latitude: entier(j['latitude'], 0),
    longitude: entier(j['longitude'], 0),
    reference: j['reference'] === 'civil' ? 'civil' : 'officiel',
    alsaceMoselle: j['alsace_moselle'] === true,
    feries: feries === 'dedie' || feries === 'desactive' || feries === 'normal' ? feries : 'dimanche',
    suspenduJour: typeof j['suspendu_jour'] === 'string' && j['suspendu_jour'] ? j['suspendu_jour'] : null,
    desactiveJusqua: desactive || null,
    rattrapage: entier(j['rattrapage_min'], 0) > 0,
  };
}

/** The changed settings in the server's form: one key per field present, null kept. */
export function reglagesVersServeur(r: Partial<ReglagesPlanning>): Json {
  const j: Json = {};
  if ('ville' in r) j['ville'] = r.ville;
  if ('latitude' in r) j['latitude'] = r.latitude;
  if ('longitude' in r) j['longitude'] = r.longitude;
  if ('reference' in r) j['reference'] = r.reference;
  if ('alsaceMoselle' in r) j['alsace_moselle'] = r.alsaceMoselle;
  if ('feries' in r) j['feries'] = r.feries;
  if ('suspenduJour' in r) j['suspendu_jour'] = r.suspenduJour;
  if ('desactiveJusqua' in r) {
    j['desactive_jusqua'] = r.desactiveJusqua ? new Date(r.desactiveJusqua).toISOString() : null;
  }
  if ('rattrapage' in r) j['rattrapage_min'] = r.rattrapage ? 60 : 0;
  return j;
}

/** The lie-in from the settings JSON, or null. */
export function versGrasseMatinee(j: Json): GrasseMatinee | null {
  const jour = j['grasse_jour'];
  const minute = j['grasse_minute'];
  if (typeof jour !== 'string' || !jour || typeof minute !== 'number') return null;
  const deux = (n: number) => String(n).padStart(2, '0');
  return { jour, heure: `${deux(Math.floor(minute / 60))}:${deux(minute % 60)}` };
}

export function grasseMatineeVersServeur(g: GrasseMatinee | null): Json {
  if (!g) return { grasse_jour: null, grasse_minute: null };
  return { grasse_jour: g.jour, grasse_minute: heureOuNull(g.heure) };
}

export function versMinuterie(j: Json): Minuterie {
  return {
    id: texte(j['id']),
    cible: versCible(j['cible']),
    action: (j['action'] === 'descendre' ? 'descendre' : 'monter') as Action,
    echeance: dateVersMs(j['echeance']),
  };
}

/** The detail text of an occurrence from the rule and the server's bound. */
export function detailOccurrence(regle: Regle, occ: Json): string {
  if (occ['borne'] === 'grasse_matinee') {
    return 'grasse matinée, pas avant ' + minutesVersHeure(entier(occ['minute'], 0));
  }
  let detail: string;
  if (regle.declencheur === 'heure') detail = 'heure fixe';
  else {
    detail = regle.declencheur === 'lever' ? 'lever' : 'coucher';
    if (regle.decalageMin !== 0) {
      detail += ' ' + (regle.decalageMin > 0 ? '+' : '−') + ' ' + Math.abs(regle.decalageMin) + ' min';
    }
  }
  if (occ['borne'] === 'avant') detail += ', pas avant ' + regle.pasAvant;
  else if (occ['borne'] === 'apres') detail += ', pas après ' + regle.pasApres;
  return detail;
}

/** The server's upcoming occurrences; those of rules not held are dropped. */
export function versOccurrences(items: unknown, regles: readonly Regle[]): Occurrence[] {
  const resultat: Occurrence[] = [];
  for (const brut of liste(items)) {
    const o = objet(brut);
    const regle = regles.find((r) => r.id === texte(o['regle_id']));
    if (!regle) continue;
    const date = entier(o['date'], 0);
    const borne = o['borne'];
    resultat.push({
      regle,
      date: new Date(Math.floor(date / 10000), (Math.floor(date / 100) % 100) - 1, date % 100).getTime(),
      minutes: entier(o['minute'], 0),
      aleatoire: entier(o['alea'], 0),
      borne: borne === 'avant' || borne === 'apres' ? borne : null,
      detail: detailOccurrence(regle, o),
    });
  }
  return resultat;
}

/** The server's regime of a day, against the held settings and periods. */
export function versRegime(
  j: unknown,
  jour: DateLocale,
  reglages: Pick<ReglagesPlanning, 'suspenduJour'>,
  periodes: readonly Periode[],
): Regime {
  const o = objet(j);
  const cle = cleJour(jour);
  if (o['regime'] === 'suspendu') {
    return {
      type: 'suspendu',
      libelle: reglages.suspenduJour === cle ? 'suspendu aujourd’hui' : 'automatismes désactivés',
    };
  }
  if (o['regime'] === 'periode') {
    const periode = periodes.find((p) => p.debut <= cle && cle <= p.fin);
    if (periode) return { type: 'periode', libelle: periode.nom, periode };
  }
  if (o['regime'] === 'ferie' || o['regime'] === 'periode') {
    const nom = o['ferie'];
    if (typeof nom === 'string' && nom) return { type: 'ferie', libelle: 'jour férié (' + nom + ')', nom };
  }
  return { type: 'hebdo', libelle: 'planning hebdomadaire' };
}
