import { describe, expect, it } from 'vitest';
import { ClientPlanning } from './clientPlanning';
import { versPeriode, versRegle, versReglagesPlanning } from './enregistrementsPlanning';
import { seConnecter, serveurDesEssais } from '../../serveur-test/aides';

const serveur = serveurDesEssais();

const F = '/api/v1/foyers/f-maison';

async function client() {
  const { api } = await seConnecter(serveur.adresse);
  serveur.controle.viderRequetes();
  return new ClientPlanning(api, F);
}
const derniere = () => {
  const r = serveur.controle.requetes.at(-1)!;
  return { ligne: `${r.methode} ${r.chemin}`, corps: r.corps.length ? JSON.parse(r.corps.toString()) : undefined };
};

describe('ClientPlanning', () => {
  it('asks the day detail by its local date, zero-padded', async () => {
    const p = await client();
    const etat = serveur.controle.etat.foyers[0]!;
    const regles = etat.regles.map(versRegle);
    const detail = await p.jour(new Date(2027, 2, 5, 0, 30), regles, versReglagesPlanning(etat.reglages), etat.periodes.map(versPeriode));
    expect(derniere().ligne).toBe(`GET ${F}/planning/jour?date=2027-03-05`);
    expect(detail.regime).toEqual({ type: 'hebdo', libelle: 'planning hebdomadaire' });
    expect(detail.occurrences.map((o) => [o.regle.id, o.minutes])).toEqual([['r-matin', 450], ['r-soir', expect.any(Number)]]);
    expect(detail.occurrences[0]!.regle).toBe(regles[0]);
  });

  it('saves a new rule without its id and an update with the id in the path only', async () => {
    const p = await client();
    const regle = versRegle(serveur.controle.etat.foyers[0]!.regles[0]!);
    await p.sauverRegle({ ...regle, id: 'r1700000000000' }, true);
    expect(derniere().ligne).toBe(`POST ${F}/planning/regles`);
    expect(derniere().corps).not.toHaveProperty('id');
    await p.sauverRegle({ ...regle, nom: 'Renommée' }, false);
    expect(derniere().ligne).toBe(`PUT ${F}/planning/regles/r-matin`);
    expect(derniere().corps).not.toHaveProperty('id');
    expect(serveur.controle.etat.foyers[0]!.regles.map((r) => r['nom'])).toEqual(['Renommée', 'Coucher du soleil', 'Lever en semaine']);
    await p.supprimerRegle('r-matin');
    expect(derniere().ligne).toBe(`DELETE ${F}/planning/regles/r-matin`);
  });

  it('saves a scene with exactly its name, icon and steps', async () => {
    const p = await client();
    const scene = { id: 's-soiree', nom: 'Nuit', icone: 'soiree' as const, pas: [{ cible: { type: 'tous' as const }, action: 'descendre' as const }] };
    await p.sauverScene(scene, false);
    expect(derniere()).toEqual({ ligne: `PUT ${F}/planning/scenes/s-soiree`, corps: { nom: 'Nuit', icone: 'soiree', pas: scene.pas } });
  });

  it('creates a scene on its list, updates a period on its path, and removes both by id', async () => {
    const p = await client();
    const pas = [{ cible: { type: 'tous' as const }, action: 'monter' as const }];
    await p.sauverScene({ id: 's1700000000000', nom: 'Matin', icone: 'matin', pas }, true);
    expect(derniere()).toEqual({ ligne: `POST ${F}/planning/scenes`, corps: { nom: 'Matin', icone: 'matin', pas } });
    const ete = versPeriode(serveur.controle.etat.foyers[0]!.periodes[0]!);
    await p.sauverPeriode({ ...ete, nom: 'Été' }, false);
    expect(derniere().ligne).toBe(`PUT ${F}/planning/periodes/p-ete`);
    expect(derniere().corps).toMatchObject({ nom: 'Été' });
    await p.supprimerPeriode('p-ete');
    expect(derniere().ligne).toBe(`DELETE ${F}/planning/periodes/p-ete`);
    await p.supprimerScene('s-soiree');
    expect(derniere().ligne).toBe(`DELETE ${F}/planning/scenes/s-soiree`);
    const foyer = serveur.controle.etat.foyers[0]!;
    expect([foyer.periodes.length, foyer.scenes.some((x) => x['id'] === 's-soiree')]).toEqual([0, false]);
  });

  it('sends a period and a settings change in the server form', async () => {
    const p = await client();
    await p.sauverPeriode({ id: 'p9', nom: 'Ski', debut: '2027-02-01', fin: '2027-02-08', comportement: 'desactive', aleatoireMin: 30 }, true);
    expect(derniere()).toEqual({ ligne: `POST ${F}/planning/periodes`, corps: { nom: 'Ski', debut: '2027-02-01', fin: '2027-02-08', comportement: 'desactive', aleatoire_min: 0 } });
    await p.regler({ rattrapage_min: 0 });
    expect(derniere()).toEqual({ ligne: `PATCH ${F}/planning/reglages`, corps: { rattrapage_min: 0 } });
    expect(serveur.controle.etat.foyers[0]!.reglages['rattrapage_min']).toBe(0);
  });

  it('programs a timer on all shutters as only its type and keeps the target given', async () => {
    const p = await client();
    const cible = { type: 'tous' as const, id: 'reste' };
    const m = await p.programmerMinuterie(cible, 'monter', 15);
    expect(derniere().corps).toEqual({ cible: { type: 'tous' }, action: 'monter', minutes: 15 });
    expect(m.cible).toBe(cible);
    expect(m).toMatchObject({ action: 'monter', id: expect.any(String) });
    expect(m.echeance).toBeGreaterThan(Date.now());
    await p.annulerMinuterie(m.id);
    expect(derniere().ligne).toBe(`DELETE ${F}/planning/minuteries/${m.id}`);
  });

  it('starts a scene with {} and hands back its commands', async () => {
    const p = await client();
    const r = await p.lancerScene('s-soiree');
    expect(derniere()).toEqual({ ligne: `POST ${F}/planning/scenes/s-soiree/lancer`, corps: {} });
    expect(r.commandes.map((c) => c.canaux.map((k) => k.volet_id))).toEqual([['v-salon-1', 'v-salon-2'], ['v-cuisine']]);
  });

  it('escapes ids put into paths', async () => {
    const p = await client();
    await expect(p.supprimerRegle('../../cartes')).rejects.toMatchObject({ statut: 404 });
    expect(derniere().ligne).toBe(`DELETE ${F}/planning/regles/..%2F..%2Fcartes`);
    await expect(p.supprimerPeriode('..')).rejects.toMatchObject({ motif: 'identifiant' });
  });
});
