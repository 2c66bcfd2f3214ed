// The planning endpoints of one household.
import type {
  Action,
  Cible,
  DetailJour,
  Minuterie,
  Occurrence,
  Periode,
  Regime,
  Regle,
  ReglagesPlanning,
  Scene,
} from '../kit/typesPlanning';
import { cleJour } from '../kit/calendrier';
import { segment, type ClientApi } from './api';
import { dateVersMs, objet, texte, type Json } from './enregistrements';
import { periodeVersServeur, regleVersServeur, versOccurrences, versRegime } from './enregistrementsPlanning';
import type { Commande } from './journal';

export interface ApercuServeur {
  occurrences: Occurrence[];
  regime: Regime;
}

/** The planning lists whose records are written and removed one by one. */
type ListePlanning = 'regles' | 'periodes' | 'scenes';

export class ClientPlanning {
  readonly api: ClientApi;
  readonly base: string;

  constructor(api: ClientApi, base: string) {
    this.api = api;
    this.base = base;
  }

  lire(): Promise<Json> {
    return this.api.get<Json>(this.base + '/planning');
  }

  async prochaines(
    regles: readonly Regle[],
    reglages: ReglagesPlanning,
    periodes: readonly Periode[],
  ): Promise<ApercuServeur> {
    const r = objet(await this.api.get(this.base + '/planning/prochaines?jours=3'));
    return {
      occurrences: versOccurrences(r['occurrences'], regles),
      regime: versRegime(r['regime'], Date.now(), reglages, periodes),
    };
  }

  async jour(
    date: Date,
    regles: readonly Regle[],
    reglages: ReglagesPlanning,
    periodes: readonly Periode[],
  ): Promise<DetailJour> {
    const r = objet(await this.api.get(this.base + '/planning/jour?date=' + cleJour(date)));
    return {
      regime: versRegime(r, date, reglages, periodes),
      occurrences: versOccurrences(r['occurrences'], regles),
    };
  }

  /** Creates a record of a planning list (POST on the list) or replaces one (PUT on the record). */
  #ecrire(liste: ListePlanning, id: string, nouvelle: boolean, corps: Json): Promise<unknown> {
    const chemin = `${this.base}/planning/${liste}`;
    return nouvelle ? this.api.post(chemin, corps) : this.api.put(`${chemin}/${segment(id)}`, corps);
  }

  async #supprimer(liste: ListePlanning, id: string): Promise<void> {
    await this.api.supprimer(`${this.base}/planning/${liste}/${segment(id)}`);
  }

  sauverRegle(regle: Regle, nouvelle: boolean): Promise<unknown> {
    return this.#ecrire('regles', regle.id, nouvelle, regleVersServeur(regle));
  }

  supprimerRegle(id: string): Promise<void> {
    return this.#supprimer('regles', id);
  }

  sauverPeriode(periode: Periode, nouvelle: boolean): Promise<unknown> {
    return this.#ecrire('periodes', periode.id, nouvelle, periodeVersServeur(periode));
  }

  supprimerPeriode(id: string): Promise<void> {
    return this.#supprimer('periodes', id);
  }

  /** Changes settings; the body is already in the server's form. */
  regler(corps: Json): Promise<unknown> {
    return this.api.patch(this.base + '/planning/reglages', corps);
  }

  sauverScene(scene: Scene, nouvelle: boolean): Promise<unknown> {
    return this.#ecrire('scenes', scene.id, nouvelle, { nom: scene.nom, icone: scene.icone, pas: scene.pas });
  }

  supprimerScene(id: string): Promise<void> {
    return this.#supprimer('scenes', id);
  }

  async lancerScene(id: string): Promise<{ commandes: Commande[] }> {
    const r = objet(await this.api.post(this.base + '/planning/scenes/' + segment(id) + '/lancer', {}));
    return { commandes: Array.isArray(r['commandes']) ? (r['commandes'] as Commande[]) : [] };
  }

  async programmerMinuterie(cible: Cible, action: Action, minutes: number): Promise<Minuterie> {
    const r = objet(
      await this.api.post(this.base + '/planning/minuteries', {
        cible: cible.type === 'tous' ? { type: 'tous' } : cible,
        action,
        minutes,
      }),
    );
    return { id: texte(r['id']), cible, action, echeance: dateVersMs(r['echeance']) };
  }

  async annulerMinuterie(id: string): Promise<void> {
    await this.api.supprimer(this.base + '/planning/minuteries/' + segment(id));
  }
}
