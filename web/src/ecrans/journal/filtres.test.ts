import { describe, expect, it } from 'vitest';
import type { EvenementJournal } from '../../serveur/journal';
import { basculerSource, filtrerJournal, grouperParJour, nombreFiltres, texteCompte, valeurMembre, type Filtres } from './filtres';

const maintenant = new Date(2027, 2, 10, 12, 0).getTime();
const e = (id: number, le: number, x: Partial<EvenementJournal> = {}) =>
  ({ id, le, source: 'web', qui: 'Clément', type: 'commande', texte: '', etat: 'ok', ...x }) as EvenementJournal;

const journal: EvenementJournal[] = [
  e(1, maintenant - 3_600_000, { source: 'android', qui: 'Camille', volets: ['s1'] }),
  e(2, maintenant - 2 * 86_400_000, { source: 'bureau', volets: ['s1', 's2'] }),
  e(3, maintenant - 60_000, { source: 'automatisme', qui: 'Minuterie', volets: ['s2'] }),
  e(4, maintenant - 10 * 86_400_000, { source: 'bouton', qui: 'Bouton physique', volets: ['s1'] }),
  e(5, maintenant - 40 * 86_400_000, { source: 'automatisme', qui: 'Automatisme', type: 'carte' }),
  e(6, maintenant - 7_200_000, { source: 'web', type: 'connexion' }),
];
const sans: Filtres = { periode: 'tout', volet: '', personne: '', sources: [] };
const ids = (f: Partial<Filtres>) => filtrerJournal(journal, { ...sans, ...f }, maintenant).map((x) => x.id);

describe('journal filters', () => {
  it.each([
    [{ periode: 'jour' }, [3, 1, 6]],
    [{ periode: 'semaine' }, [3, 1, 6, 2]],
    [{ periode: 'mois' }, [3, 1, 6, 2, 4]],
    [{ periode: 'tout' }, [3, 1, 6, 2, 4, 5]],
    [{ volet: 's1' }, [1, 2, 4]],
    [{ personne: valeurMembre('Camille') }, [1]],
    [{ personne: valeurMembre('Clément') }, [6, 2]],
    [{ personne: 'o:automatisme' }, [3, 5]],
    [{ personne: 'o:bouton' }, [4]],
    [{ sources: ['android', 'bureau'] }, [1, 2]],
    [{ sources: ['android', 'bureau'], volet: 's2' }, [2]],
  ] as [Partial<Filtres>, number[]][])('%o keeps %o', (f, attendu) => {
    expect(ids(f)).toEqual(attendu);
  });

  it.each([
    ['jour', 86_400_000],
    ['semaine', 604_800_000],
    ['mois', 2_592_000_000],
  ] as const)('the %s period keeps an entry exactly on its cut-off and drops one a millisecond older', (periode, duree) => {
    const bords = [e(1, maintenant - duree), e(2, maintenant - duree - 1)];
    expect(filtrerJournal(bords, { ...sans, periode }, maintenant).map((x) => x.id)).toEqual([1]);
  });

  it('counts active filters, not the period', () => {
    expect(nombreFiltres(sans)).toBe(0);
    expect(nombreFiltres({ volet: '', personne: '', sources: ['android', 'bureau'] })).toBe(2);
    expect(nombreFiltres({ volet: 's1', personne: 'o:bouton', sources: ['web'] })).toBe(3);
  });

  it('toggles a source at the end of the list', () => {
    expect(basculerSource(['web'], 'android')).toEqual(['web', 'android']);
    expect(basculerSource(['web', 'android'], 'web')).toEqual(['android']);
  });

  it('count text', () => {
    expect([0, 1, 2].map(texteCompte)).toEqual(['0 événement', '1 événement', '2 événements']);
  });
});

describe('grouping by day', () => {
  it('23:59 yesterday and 00:01 today fall on two days, newest first', () => {
    const hier = new Date(2027, 2, 9, 23, 59).getTime();
    const auj = new Date(2027, 2, 10, 0, 1).getTime();
    const tri = filtrerJournal([e(1, hier), e(2, auj), e(3, auj + 60_000)], sans, maintenant);
    const jours = grouperParJour(tri);
    expect(jours.map((j) => j.entrees.map((x) => x.id))).toEqual([[3, 2], [1]]);
    expect(jours.map((j) => j.cle)).toEqual(['2027-03-10', '2027-03-09']);
    expect(jours[0]?.le).toBe(auj + 60_000);
  });
});
