import { describe, expect, it } from 'vitest';
import { nomAppareilDepuis } from './nomAppareil';
import { appliquerGrasseMatinee, calculerProchaines, instantOccurrence } from './prochaines';
import { donneesDemo, jourA } from './donneesDemo';
import type { Action, Occurrence, Regle } from '../kit/typesPlanning';

describe('nom de l’appareil', () => {
  it.each([
    ['android', 'Mozilla/5.0 (Linux; Android 14; Pixel 8 Build/AP1A.240305.019; wv)', 'Pixel 8'],
    ['android', 'Mozilla/5.0 (Linux; Android 14)', 'Téléphone Android'],
    ['bureau', 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit', 'Logiciel de bureau · Windows'],
    ['bureau', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15', 'Logiciel de bureau · Linux'],
    ['web', 'Mozilla/5.0 (Windows NT 10.0; rv:128.0) Gecko/20100101 Firefox/128.0', 'Firefox sur Windows'],
    ['web', 'Mozilla/5.0 (Windows NT 10.0) AppleWebKit/537.36 Chrome/126.0 Safari/537.36 Edg/126.0', 'Edge sur Windows'],
    ['web', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_5) AppleWebKit/605.1.15 Version/17.5 Safari/605.1.15', 'Safari sur macOS'],
    ['web', 'Mozilla/5.0 (iPhone; CPU iPhone OS 17_5 like Mac OS X) Safari', 'Safari sur iOS'],
    ['web', 'Mozilla/5.0 (Linux; Android 14) Chrome/126.0 Mobile Safari', 'Chrome sur Android'],
    ['web', 'curl/8.0', 'Navigateur sur Linux'],
  ] as const)('%s « %s » donne %s', (plateforme, ua, nom) => {
    expect(nomAppareilDepuis(plateforme, ua)).toBe(nom);
  });
});

const regle = (id: string, action: Action): Regle => ({
  id, nom: id, cible: { type: 'tous' }, action, jours: Array(7).fill(true) as boolean[], declencheur: 'heure', heure: '08:00',
  decalageMin: 0, pasAvant: null, pasApres: null, aleatoireMin: 5, active: true, planning: 'hebdo', periodeId: null,
});
const occ = (r: Regle, date: Date, minutes: number): Occurrence => ({
  regle: r, date: date.getTime(), minutes, aleatoire: 5, borne: null, detail: 'heure fixe',
});

describe('prochaines actions', () => {
  it('l’instant d’une occurrence vient des parties de la date, même un jour de changement d’heure', () => {
    // 28 mars 2027 : passage à l’heure d’été à 2 h ; 10:00 locale n’est pas minuit + 600 min.
    const jour = new Date(2027, 2, 28);
    expect(instantOccurrence({ date: jour.getTime(), minutes: 600 })).toBe(new Date(2027, 2, 28, 10, 0).getTime());
    expect(instantOccurrence({ date: jour.getTime(), minutes: 600 })).not.toBe(jour.getTime() + 600 * 60_000);
  });

  it('l’aperçu du serveur garde une occurrence due il y a 59 s, pas celle due il y a 61 s', () => {
    const r = regle('r', 'monter');
    const jour = new Date(2027, 2, 28);
    const maintenant = new Date(2027, 2, 28, 10, 1, 0).getTime();
    const base = { regles: [], reglages: donneesDemo().reglages, periodes: [], grasseMatinee: null };
    const a = occ(r, jour, 600); // 10:00, il y a 60 s pile
    const liste = [a, occ(r, jour, 601)];
    expect(calculerProchaines({ ...base, prochainesServeur: liste, maintenant: maintenant - 1000 })).toHaveLength(2);
    expect(calculerProchaines({ ...base, prochainesServeur: liste, maintenant: maintenant + 1000 })).toEqual([liste[1]]);
    expect(calculerProchaines({ ...base, prochainesServeur: [], maintenant, grasseMatinee: { jour: '2027-03-28', heure: '12:00' } })).toEqual([]);
  });

  it('la grasse matinée repousse les montées de son jour prévues avant son heure', () => {
    const monte = regle('m', 'monter');
    const descend = regle('d', 'descendre');
    const demain = new Date(2027, 2, 2);
    const apres = new Date(2027, 2, 3);
    const liste = [occ(monte, demain, 450), occ(descend, demain, 450), occ(monte, demain, 600), occ(monte, demain, 660), occ(monte, apres, 450)];
    const r = appliquerGrasseMatinee(liste, { jour: '2027-03-02', heure: '10:00' });
    expect(r[0]).toEqual({ ...liste[0], minutes: 600, aleatoire: 0, detail: 'grasse matinée, pas avant 10:00' });
    expect(r.slice(1)).toEqual(liste.slice(1));
  });

  it('sans aperçu du serveur, le calcul local applique la grasse matinée', () => {
    const d = donneesDemo(new Date(2027, 2, 1, 6, 0).getTime()); // lundi 6 h
    const sans = calculerProchaines({ prochainesServeur: null, regles: d.regles, reglages: d.reglages, periodes: d.periodes, grasseMatinee: null, maintenant: new Date(2027, 2, 1, 6, 0).getTime() });
    const avec = calculerProchaines({ prochainesServeur: null, regles: d.regles, reglages: d.reglages, periodes: d.periodes, grasseMatinee: { jour: '2027-03-02', heure: '10:00' }, maintenant: new Date(2027, 2, 1, 6, 0).getTime() });
    const reveilMardi = (l: Occurrence[]) => l.find((o) => o.regle.id === 'r1' && new Date(o.date).getDate() === 2);
    expect(reveilMardi(sans)!.minutes).toBeLessThan(600);
    expect(reveilMardi(avec)).toMatchObject({ minutes: 600, aleatoire: 0, detail: 'grasse matinée, pas avant 10:00' });
  });
});

describe('foyer de démonstration', () => {
  it('construit un lundi à 08:00, le jour 0 à 08:05 est dimanche et le jour 0 à 07:40 lundi', () => {
    const lundi = new Date(2027, 2, 1, 8, 0).getTime();
    expect(new Date(jourA(lundi, 0, '08:05'))).toEqual(new Date(2027, 1, 28, 8, 5));
    expect(new Date(jourA(lundi, 0, '07:40'))).toEqual(new Date(2027, 2, 1, 7, 40));
    const d = donneesDemo(lundi);
    expect(d.volets.find((v) => v.id === 'c1')?.derniere?.le).toBe(new Date(2027, 1, 28, 8, 5).getTime());
  });

  it.each([new Date(2027, 0, 2), new Date(2027, 11, 31, 23, 59)])('« Vacances de Noël » enjambe le passage d’année (%s)', (quand) => {
    const p1 = donneesDemo(quand.getTime()).periodes[0]!;
    const an = quand.getFullYear();
    expect([p1.nom, p1.debut, p1.fin]).toEqual(['Vacances de Noël', `${an}-12-20`, `${an + 1}-01-04`]);
  });

  it('chaque appel construit des enregistrements neufs', () => {
    const a = donneesDemo();
    const b = donneesDemo();
    a.volets[0]!.nom = 'changé';
    a.regles[0]!.jours[0] = false;
    expect(b.volets[0]!.nom).toBe('Salon 1');
    expect(b.regles[0]!.jours[0]).toBe(true);
    expect(a.journal.map((e) => e.id)).toEqual([1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13]);
    expect(a.membres.find((m) => m.moi)).toMatchObject({ id: 'm1', role: 'admin', totp: true });
  });
});
