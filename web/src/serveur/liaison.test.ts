import { afterEach, describe, expect, it, vi } from 'vitest';
import { ClientApi, ErreurApi } from './api';
import { LiaisonServeur } from './liaison';
import type { Commande } from './journal';
import type { Utilisateur } from './enregistrements';
import { etatFactice, seConnecter, serveurDesEssais, SocketNode, type EtatFactice } from '../../serveur-test/aides';
import { PERMISSIONS_ADMIN } from '../../serveur-test/donnees';
import { regimeDuJour } from '../kit/calendrier';

const serveur = serveurDesEssais();
afterEach(() => {
  vi.useRealTimers();
});

const ouvertes: LiaisonServeur[] = [];
afterEach(() => {
  for (const l of ouvertes.splice(0)) l.fermer();
});

async function session(compte: 'admin' | 'membre' = 'admin') {
  const { api, utilisateur } = await seConnecter(serveur.adresse, compte);
  const m = etatFactice();
  const liaison = new LiaisonServeur(api, m, SocketNode);
  ouvertes.push(liaison);
  return { api, utilisateur, m, liaison };
}

function cheminsDemandes(): string[] {
  return serveur.controle.requetes.map((r) => `${r.methode} ${r.chemin}`);
}

describe('household load', () => {
  it('writes the household, its boards, people, journal, planning and preview', async () => {
    const { utilisateur, m, liaison } = await session();
    m.foyer.nom = 'avant';
    const foyer = m.foyer;
    serveur.controle.viderRequetes();
    await liaison.charger(utilisateur);

    expect(liaison.foyerId).toBe('f-maison');
    expect(liaison.base).toBe('/api/v1/foyers/f-maison');
    expect(liaison.planning?.base).toBe('/api/v1/foyers/f-maison');
    expect(m.foyer).toBe(foyer);
    expect(m.foyer).toEqual({ nom: 'Maison Test', totpObligatoire: false });
    expect(m.cartes.map((c) => c.id)).toEqual(['c-salon', 'c-etage']);
    // Equal order on two boards: by board id; then by channel on one board.
    expect(m.volets.map((v) => v.id)).toEqual(['v-chambre', 'v-salon-1', 'v-salon-2', 'v-cuisine', 'v-grenier']);
    expect(m.pieces.map((p) => p.nom)).toEqual(['Salon', 'Cuisine', 'Chambre', 'Autres']);
    expect(m.groupes.find((g) => g.id === 'g-baies')).not.toHaveProperty('bouton');
    expect(m.membres.filter((x) => x.moi).map((x) => x.id)).toEqual(['u-alice']);
    expect(m.sessions).toEqual([expect.objectContaining({ client: 'bureau', courante: true })]);
    expect(m.journal.map((e) => e.qui)).toEqual(['Automatisme', 'Alice']);
    expect(m.regles.map((r) => r.id)).toEqual(['r-matin', 'r-soir']);
    expect(m.reglages).toMatchObject({ ville: 'Lyon', rattrapage: true });
    expect(m.scenes[0]).toMatchObject({ id: 's-soiree', nom: 'Soirée' });
    expect(m.prochainesServeur?.length).toBeGreaterThan(0);
    expect(m.prochainesServeur!.every((o) => o.regle === m.regles.find((r) => r.id === o.regle.id))).toBe(true);
    // The server tells today's regime by the same calendar rules as the page.
    expect(m.regimeServeur?.type).toBe(regimeDuJour(new Date(), m.reglages, m.periodes).type);
    expect(cheminsDemandes().sort()).toEqual(
      [
        'GET /api/v1/foyers/f-maison/cartes',
        'GET /api/v1/foyers/f-maison/pieces',
        'GET /api/v1/foyers/f-maison/groupes',
        'GET /api/v1/foyers/f-maison/membres',
        'GET /api/v1/moi/sessions',
        'GET /api/v1/foyers/f-maison/invitations',
        'GET /api/v1/foyers/f-maison/journal?limite=200',
        'GET /api/v1/foyers/f-maison/planning',
        'GET /api/v1/foyers/f-maison/planning/prochaines?jours=3',
      ].sort(),
    );
  });

  it('asks a member without the rights for neither invitations nor journal', async () => {
    const { utilisateur, m, liaison } = await session('membre');
    m.journal = [{ id: 'x', le: 0, source: 'web', qui: '', type: 'config', texte: '', etat: 'ok' }];
    serveur.controle.viderRequetes();
    await liaison.charger(utilisateur);
    const foyer = cheminsDemandes().filter((c) => !c.includes('/planning'));
    expect(foyer.sort()).toEqual(
      [
        'GET /api/v1/foyers/f-maison/cartes',
        'GET /api/v1/foyers/f-maison/pieces',
        'GET /api/v1/foyers/f-maison/groupes',
        'GET /api/v1/foyers/f-maison/membres',
        'GET /api/v1/moi/sessions',
      ].sort(),
    );
    expect(m.invitations).toEqual([]);
    expect(m.journal).toEqual([]);
  });

  it('a failing request leaves the store untouched', async () => {
    const { utilisateur, m, liaison } = await session();
    const avant = JSON.stringify(m);
    serveur.controle.forcer({ chemin: '/api/v1/moi/sessions', statut: 503, corps: { detail: { motif: 'panne', message: 'En panne.' } } });
    const erreur = await liaison.charger(utilisateur).catch((e: unknown) => e);
    expect(erreur).toBeInstanceOf(ErreurApi);
    expect(erreur).toMatchObject({ statut: 503, motif: 'panne', message: 'En panne.' });
    expect(JSON.stringify(m)).toBe(avant);
    expect(liaison.planning).toBeNull();
    expect(liaison.foyerId).toBe('');
  });

  it('fails without writing when the user has no household', async () => {
    const { utilisateur, m, liaison } = await session('sansFoyer' as 'admin');
    expect(utilisateur.foyers).toEqual([]);
    const avant = JSON.stringify(m);
    await expect(liaison.charger(utilisateur)).rejects.toThrow('Votre compte ne fait partie d’aucun foyer.');
    await expect(liaison.charger(utilisateur)).rejects.not.toBeInstanceOf(ErreurApi);
    expect(JSON.stringify(m)).toBe(avant);
  });

  it('a load overtaken by a newer one writes nothing', async () => {
    const { utilisateur, m, liaison } = await session();
    const ancien: Utilisateur = { ...utilisateur, foyers: [{ ...utilisateur.foyers[0]!, nom: 'Ancien nom' }] };
    const nouveau: Utilisateur = { ...utilisateur, foyers: [{ ...utilisateur.foyers[0]!, nom: 'Nouveau nom' }] };
    serveur.controle.forcer({ chemin: '/api/v1/foyers/f-maison/cartes', delai: 250 });
    const lent = liaison.charger(ancien);
    await new Promise((r) => setTimeout(r, 30));
    await liaison.charger(nouveau);
    expect(m.foyer.nom).toBe('Nouveau nom');
    serveur.controle.etat.foyers[0]!.cartes[0]!['nom'] = 'Renommée entre-temps';
    await lent;
    expect(m.foyer.nom).toBe('Nouveau nom');
    expect(m.cartes[0]!.nom).toBe('Carte salon');
  });

  it('a failed preview keeps the previous one', async () => {
    const { utilisateur, m, liaison } = await session();
    await liaison.charger(utilisateur);
    const prochaines = m.prochainesServeur;
    const regime = m.regimeServeur;
    serveur.controle.forcer({ chemin: '/api/v1/foyers/f-maison/planning/prochaines', statut: 500 });
    await expect(liaison.rafraichirApercu()).resolves.toBeUndefined();
    expect(m.prochainesServeur).toBe(prochaines);
    expect(m.regimeServeur).toBe(regime);
  });

  it('the planning answer updates held boards only', async () => {
    const { utilisateur, m, liaison } = await session();
    await liaison.charger(utilisateur);
    serveur.controle.forcer({
      chemin: '/api/v1/foyers/f-maison/planning',
      statut: 200,
      corps: {
        reglages: { grasse_jour: '2027-03-05', grasse_minute: 600, double_envoi: false },
        regles: [],
        periodes: [],
        scenes: [],
        minuteries: [{ id: 't1', cible: { type: 'tous' }, action: 'monter', echeance: '2027-03-05T10:00:00Z' }],
        cartes: [
          { id: 'c-salon', version_planif: 9, version_planif_appliquee: 8 },
          { id: 'c-absente', version_planif: 4, version_planif_appliquee: 4 },
        ],
      },
    });
    await liaison.chargerPlanning();
    expect(m.cartes.map((c) => [c.id, c.versionPlanif, c.versionPlanifAppliquee])).toEqual([
      ['c-salon', 9, 8],
      ['c-etage', 7, 7],
    ]);
    expect(m.grasseMatinee).toEqual({ jour: '2027-03-05', heure: '10:00' });
    expect(m.doubleEnvoi).toBe(false);
    expect(m.minuteries).toEqual([{ id: 't1', cible: { type: 'tous' }, action: 'monter', echeance: Date.UTC(2027, 2, 5, 10) }]);
  });

  it('a second load for another household switches it and reopens the stream there', async () => {
    await serveur.controle.reinitialiser((etat) => {
      const f = etat.foyers[0]!;
      etat.foyers.push({
        ...f,
        id: 'f-chalet',
        nom: 'Chalet',
        membres: [{ utilisateurId: 'u-alice', role: 'admin', permissions: { ...PERMISSIONS_ADMIN } }],
        cartes: [{ ...f.cartes[0]!, id: 'c-chalet', nom: 'Carte chalet' }],
        volets: [],
        journal: [],
      });
    });
    const { utilisateur, m, liaison } = await session();
    const seul = (id: string): Utilisateur => ({ ...utilisateur, foyers: utilisateur.foyers.filter((f) => f.id === id) });
    await liaison.charger(seul('f-maison'));
    liaison.ouvrirTempsReel(() => {});
    await vi.waitFor(() => expect(serveur.controle.sockets()).toBe(1));

    await liaison.charger(seul('f-chalet'));
    expect(liaison.foyerId).toBe('f-chalet');
    expect(liaison.planning?.base).toBe('/api/v1/foyers/f-chalet');
    expect(m.foyer.nom).toBe('Chalet');
    expect(m.cartes.map((c) => c.id)).toEqual(['c-chalet']);
    await vi.waitFor(() => {
      serveur.controle.injecter({ type: 'carte', carte: { id: 'c-chalet', nom: 'Chalet renommé', en_ligne: true } }, 'f-chalet');
      expect(m.cartes[0]!.nom).toBe('Chalet renommé');
    });
    expect(serveur.controle.sockets()).toBe(1);
  });
});

/** Lets real I/O run while fake timers hold the session's clocks (without moving them). */
async function attendre(condition: () => void) {
  const fin = performance.now() + 3000;
  for (;;) {
    try {
      condition();
      return;
    } catch (e) {
      if (performance.now() > fin) throw e;
      await new Promise((r) => setImmediate(r));
    }
  }
}

describe('real-time stream', () => {
  it('sends the token first, gets pret, and answers the heartbeat', async () => {
    const { utilisateur, m, liaison, api } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const recharger = vi.fn();
    liaison.ouvrirTempsReel(recharger);
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    expect(serveur.controle.messagesRecus[0]).toBe(JSON.stringify({ jeton: api.jeton }));
    const avant = JSON.stringify(m);
    vi.advanceTimersByTime(25_000);
    await attendre(() => expect(serveur.controle.messagesRecus).toEqual([JSON.stringify({ jeton: api.jeton }), 'ping']));
    await new Promise((r) => setImmediate(r));
    expect(JSON.stringify(m)).toBe(avant);
    expect(recharger).not.toHaveBeenCalled();
  });

  it('reconnects after 1, 2, 4, 8, 16 then 30 s, and back to 1 s after pret with one reload', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const ctl = serveur.controle;
    ctl.refuserSockets(true);
    const recharger = vi.fn();
    liaison.ouvrirTempsReel(recharger);
    await attendre(() => expect(liaison.ws).toBeNull());
    for (const [n, delai] of [[2, 1000], [3, 2000], [4, 4000], [5, 8000], [6, 16000], [7, 30000], [8, 30000]] as const) {
      vi.advanceTimersByTime(delai - 1);
      await new Promise((r) => setImmediate(r));
      expect(ctl.tentativesSockets()).toBe(n - 1);
      vi.advanceTimersByTime(1);
      await attendre(() => expect(ctl.tentativesSockets()).toBe(n));
      await attendre(() => expect(liaison.ws).toBeNull());
    }
    ctl.refuserSockets(false);
    vi.advanceTimersByTime(30_000);
    await attendre(() => expect(ctl.sockets()).toBe(1));
    await attendre(() => expect(liaison.relance).toBe(1000));
    expect(recharger).toHaveBeenCalledTimes(1);

    ctl.couperSockets();
    await attendre(() => expect(liaison.ws).toBeNull());
    vi.advanceTimersByTime(999);
    expect(ctl.tentativesSockets()).toBe(9);
    vi.advanceTimersByTime(1);
    await attendre(() => expect(ctl.sockets()).toBe(1));
    await attendre(() => expect(recharger).toHaveBeenCalledTimes(2));
  }, 10_000);

  it('refreshes the preview every 5 minutes while the stream is open, and stops when closed', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    liaison.ouvrirTempsReel(() => {});
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    const apercus = () => serveur.controle.requetes.filter((r) => r.chemin.includes('/planning/prochaines')).length;
    const avant = apercus();
    vi.advanceTimersByTime(299_999);
    await new Promise((r) => setImmediate(r));
    expect(apercus()).toBe(avant);
    vi.advanceTimersByTime(1);
    await attendre(() => expect(apercus()).toBe(avant + 1));
    liaison.fermer();
    vi.advanceTimersByTime(600_000);
    vi.useRealTimers();
    await new Promise((r) => setTimeout(r, 50));
    expect(apercus()).toBe(avant + 1);
  });

  it('a stream asked for before the first load opens once the household is known', async () => {
    const { utilisateur, liaison } = await session();
    liaison.ouvrirTempsReel(() => {});
    expect(liaison.ws).toBeNull();
    await liaison.charger(utilisateur);
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    await liaison.charger(utilisateur);
    await new Promise((r) => setTimeout(r, 50));
    expect(serveur.controle.tentativesSockets()).toBe(1);
  });

  it('opening twice keeps one stream', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    liaison.ouvrirTempsReel(() => {});
    liaison.ouvrirTempsReel(() => {});
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    await new Promise((r) => setTimeout(r, 100));
    expect(serveur.controle.sockets()).toBe(1);
  });

  it('a pret on the first connection does not reload', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    const recharger = vi.fn();
    liaison.ouvrirTempsReel(recharger);
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    serveur.controle.injecter({ type: 'pret' });
    await new Promise((r) => setTimeout(r, 50));
    expect(recharger).not.toHaveBeenCalled();
  });

  it('after a single dropped connection the first pret reloads', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const ctl = serveur.controle;
    const recharger = vi.fn();
    liaison.ouvrirTempsReel(recharger);
    await attendre(() => expect(ctl.sockets()).toBe(1));
    ctl.couperSockets();
    await attendre(() => expect(liaison.ws).toBeNull());
    expect(recharger).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1000);
    await attendre(() => expect(ctl.sockets()).toBe(1));
    await attendre(() => expect(recharger).toHaveBeenCalledTimes(1));
  });

  it('after a reconnection the entries of a command not seen at its end go, those of a finished one stay', async () => {
    const { utilisateur, m, liaison } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const ctl = serveur.controle;
    liaison.ouvrirTempsReel(() => {});
    await attendre(() => expect(ctl.sockets()).toBe(1));
    const canal = (volet_id: string, etat: string) => ({ volet_id, etat, erreur: null });
    liaison.suivre({ id: 'en-cours', libelle: 'Salon · monter', etat: 'en_cours', canaux: [canal('v1', 'recue')] });
    liaison.suivre({ id: 'finie', libelle: 'Salon · monter', etat: 'executee', canaux: [canal('v2', 'executee')] });
    ctl.couperSockets();
    await attendre(() => expect(liaison.ws).toBeNull());
    expect(Object.keys(m.suivis).sort()).toEqual(['v1', 'v2']);
    vi.advanceTimersByTime(1000);
    await attendre(() => expect(m.suivis['v1']).toBeUndefined());
    expect(m.suivis['v2']).toEqual({ etape: 3, erreur: false, jeton: liaison.jetonCommande('finie') });
    // A later message of the command still tracks it.
    liaison.suivre({ id: 'en-cours', libelle: 'Salon · monter', etat: 'executee', canaux: [canal('v1', 'executee')] });
    expect(m.suivis['v1']).toEqual({ etape: 3, erreur: false, jeton: liaison.jetonCommande('en-cours') });
  });

  it('closing before the socket opened schedules nothing', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    liaison.ouvrirTempsReel(() => {});
    expect(liaison.ws).not.toBeNull();
    liaison.fermer();
    expect(liaison.ws).toBeNull();
    expect(liaison.ferme).toBe(true);
    vi.useRealTimers();
    await new Promise((r) => setTimeout(r, 100));
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    vi.advanceTimersByTime(60_000);
    vi.useRealTimers();
    await new Promise((r) => setTimeout(r, 50));
    expect(serveur.controle.tentativesSockets()).toBeLessThanOrEqual(1);
    expect(serveur.controle.sockets()).toBe(0);
  });

  it('reloads once, 400 ms after the last of a burst of administrative events', async () => {
    const { utilisateur, m, liaison } = await session();
    await liaison.charger(utilisateur);
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval'] });
    const recharger = vi.fn();
    liaison.ouvrirTempsReel(recharger);
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    const evenement = (id: string, type: string, source: string) => ({
      type: 'journal',
      evenement: { id, le: new Date().toISOString(), source, type, texte: id, details: null },
    });
    serveur.controle.injecter(evenement('a', 'config', 'admin'));
    await attendre(() => expect(m.journal[0]?.id).toBe('a'));
    vi.advanceTimersByTime(100);
    serveur.controle.injecter(evenement('b', 'securite', 'admin'));
    serveur.controle.injecter(evenement('b', 'securite', 'admin'));
    await attendre(() => expect(m.journal.filter((e) => e.id === 'b')).toHaveLength(1));
    vi.advanceTimersByTime(399);
    expect(recharger).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(recharger).toHaveBeenCalledTimes(1);

    serveur.controle.injecter(evenement('c', 'carte', 'carte'));
    serveur.controle.injecter(evenement('d', 'commande', 'web'));
    await attendre(() => expect(m.journal[0]?.id).toBe('d'));
    vi.advanceTimersByTime(1000);
    expect(recharger).toHaveBeenCalledTimes(1);
    serveur.controle.injecter(evenement('e', 'carte', 'admin'));
    await attendre(() => expect(m.journal[0]?.id).toBe('e'));
    vi.advanceTimersByTime(400);
    expect(recharger).toHaveBeenCalledTimes(2);
  });

  it('applies board, shutter and update messages and ignores the rest', async () => {
    const { utilisateur, m, liaison } = await session();
    await liaison.charger(utilisateur);
    liaison.ouvrirTempsReel(() => {});
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    const carte = m.cartes.find((c) => c.id === 'c-salon')!;
    const ctl = serveur.controle;
    ctl.injecter('pas du JSON');
    ctl.injecter({ type: 'inconnu', carte: { id: 'c-salon', nom: 'Non' } });
    ctl.injecter({ type: 'carte', carte: { id: 'c-absente', nom: 'Non' } });
    ctl.injecter({ type: 'volet', volet: { id: 'v-cuisine', derniere_action: null } });
    ctl.injecter({ type: 'carte', carte: { id: 'c-salon', nom: 'Salon neuf', en_ligne: false, impulsion_ms: 900, delai_volets_ms: 50 } });
    ctl.injecter({ type: 'volet', volet: { id: 'v-salon-1', derniere_action: 'descendre', derniere_source: 'bouton' } });
    ctl.injecter({ type: 'maj', maj: { etape: 'reussie' } });
    ctl.injecter({ type: 'maj', maj: { carte_id: 'c-salon', etape: 'telechargement', progression: 40, terminee: false } });
    const majs = m.majs;
    await attendre(() => expect(m.majs['c-salon']).toMatchObject({ progression: 40 }));
    expect(m.majs).not.toBe(majs);
    expect(Object.keys(m.majs)).toEqual(['c-salon']);
    expect(m.cartes.find((c) => c.id === 'c-salon')).toBe(carte);
    expect(carte).toMatchObject({ nom: 'Salon neuf', enLigne: false, impulsionMs: 500, delaiVoletsMs: 400 });
    expect(m.cartes).toHaveLength(2);
    const volet = m.volets.find((v) => v.id === 'v-salon-1')!;
    expect(volet.derniere).toMatchObject({ action: 'descendre', source: 'bouton' });
    expect(volet.derniere!.le).toBeGreaterThan(Date.now() - 5000);
    expect(m.animes['v-salon-1']).toBeGreaterThan(0);
    expect(m.animes['v-cuisine']).toBeUndefined();
    expect(m.volets.find((v) => v.id === 'v-cuisine')!.derniere).toBeNull();
  });
});

describe('commands against the boards', () => {
  it('follows a command to its execution on every shutter', async () => {
    const { utilisateur, m, liaison } = await session();
    await liaison.charger(utilisateur);
    liaison.ouvrirTempsReel(() => {});
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    const reponse = await liaison.commander({ type: 'piece', id: 'p-salon' }, 'monter');
    expect(serveur.controle.requetes.at(-1)).toMatchObject({ methode: 'POST', chemin: '/api/v1/foyers/f-maison/commandes' });
    expect(JSON.parse(serveur.controle.requetes.at(-1)!.corps.toString())).toEqual({ cible: { type: 'piece', id: 'p-salon' }, action: 'monter' });
    expect(liaison.miennes.has(String(reponse.id))).toBe(true);
    const jeton = liaison.jetonCommande(reponse.id);
    expect(jeton).toBe(1_000_001);
    expect(m.suivis['v-salon-1']).toEqual({ etape: 1, erreur: false, jeton });
    await attendre(() => {
      expect(m.suivis['v-salon-1']).toEqual({ etape: 3, erreur: false, jeton });
      expect(m.suivis['v-salon-2']).toEqual({ etape: 3, erreur: false, jeton });
    });
    await attendre(() => expect(m.journal[0]).toMatchObject({ type: 'commande', etat: 'ok', action: 'monter', qui: 'Alice' }));
    expect(m.volets.filter((v) => v.derniere?.action === 'monter').map((v) => v.id)).toEqual(['v-salon-1', 'v-salon-2']);
    expect(Object.keys(m.animes).sort()).toEqual(['v-salon-1', 'v-salon-2']);
    expect(m.toasts).toEqual([]);
  });

  it.each([
    ['an offline board', 'admin' as const, 'v-chambre', 'Chambre · descendre : non exécuté (carte hors ligne)'],
    ['a shutter the member may not command', 'membre' as const, 'v-cuisine', 'Cuisine · descendre : non exécuté (non autorisé)'],
  ])('follows a command to its failure on %s with one toast', async (_nom, compte, volet, toast) => {
    serveur.controle.carteHorsLigne('c-etage');
    const { utilisateur, m, liaison } = await session(compte);
    await liaison.charger(utilisateur);
    liaison.ouvrirTempsReel(() => {});
    await attendre(() => expect(serveur.controle.sockets()).toBe(1));
    const reponse = await liaison.commander({ type: 'volet', id: volet }, 'descendre');
    const jeton = liaison.jetonCommande(reponse.id);
    await attendre(() => expect(m.suivis[volet]).toEqual({ etape: 1, erreur: true, jeton }));
    await attendre(() => expect(m.toasts).toEqual([{ texte: toast, type: 'erreur' }]));
    await new Promise((r) => setTimeout(r, 150));
    expect(m.toasts).toHaveLength(1);
  });

  it('a refused command POST raises the error to the caller', async () => {
    const { utilisateur, liaison } = await session();
    await liaison.charger(utilisateur);
    await expect(liaison.commander({ type: 'volet', id: 'v-inconnu' }, 'monter')).rejects.toMatchObject({ statut: 404, motif: 'cible_inconnue' });
    expect(liaison.miennes.size).toBe(0);
  });
});

describe('command tracking', () => {
  function suivi(): { m: EtatFactice; l: LiaisonServeur } {
    const m = etatFactice();
    return { m, l: new LiaisonServeur(new ClientApi('https://nas.exemple.fr', 'j'), m) };
  }
  const commande = (id: string, etat: string, ...canaux: [string | null, string, (string | null)?][]): Commande => ({
    id,
    libelle: 'Salon · monter',
    etat,
    canaux: canaux.map(([volet_id, e, erreur]) => ({ volet_id, etat: e, erreur: erreur ?? null })),
  });

  it.each([
    ['a journal message without its entry', { type: 'journal' }],
    ['a journal message whose entry is a text', { type: 'journal', evenement: 'config' }],
    ['a command message without its record', { type: 'commande' }],
    ['a command message whose record is a list', { type: 'commande', commande: [] }],
  ])('%s changes nothing', (_nom, message) => {
    vi.useFakeTimers();
    const { m, l } = suivi();
    let recharges = 0;
    l.surReconnexion = () => recharges++;
    l.recevoir(message);
    vi.advanceTimersByTime(1000);
    expect(m.journal).toEqual([]);
    expect(m.suivis).toEqual({});
    expect(l.jetons.size).toBe(0);
    expect(recharges).toBe(0);
  });

  it('numbers commands from 1000001, one token per command id', () => {
    const { l } = suivi();
    expect([l.jetonCommande('a'), l.jetonCommande('b'), l.jetonCommande('a'), l.jetonCommande(7)]).toEqual([1_000_001, 1_000_002, 1_000_001, 1_000_003]);
  });

  it('a late received never moves an executed shutter back', () => {
    const { m, l } = suivi();
    l.suivre(commande('a', 'en_cours', ['v1', 'executee'], ['v2', 'envoyee']));
    l.suivre(commande('a', 'en_cours', ['v1', 'recue'], ['v2', 'recue']));
    expect(m.suivis).toEqual({ v1: { etape: 3, erreur: false, jeton: 1_000_001 }, v2: { etape: 2, erreur: false, jeton: 1_000_001 } });
  });

  it('each message of a command rewrites only the entries of the channels that moved', () => {
    const { m, l } = suivi();
    l.suivre(commande('a', 'en_cours', ['v1', 'recue'], ['v2', 'recue'], ['v3', 'erreur', 'carte hors ligne']));
    const [v1, v2, v3] = [m.suivis['v1'], m.suivis['v2'], m.suivis['v3']];
    l.suivre(commande('a', 'en_cours', ['v1', 'executee'], ['v2', 'recue'], ['v3', 'erreur', 'carte hors ligne']));
    expect(m.suivis['v1']).toEqual({ etape: 3, erreur: false, jeton: 1_000_001 });
    expect(m.suivis['v1']).not.toBe(v1);
    expect(m.suivis['v2']).toBe(v2);
    expect(m.suivis['v3']).toBe(v3);
  });

  it('a failure reported after Reçu replaces the entry and is kept until its clean-up', () => {
    vi.useFakeTimers();
    const { m, l } = suivi();
    l.suivre(commande('a', 'en_cours', ['v1', 'recue'], ['v2', 'recue']));
    expect(m.suivis['v1']).toEqual({ etape: 2, erreur: false, jeton: 1_000_001 });
    l.suivre(commande('a', 'partielle', ['v1', 'erreur', 'carte hors ligne'], ['v2', 'executee']));
    expect(m.suivis).toEqual({ v1: { etape: 1, erreur: true, jeton: 1_000_001 }, v2: { etape: 3, erreur: false, jeton: 1_000_001 } });
    vi.advanceTimersByTime(2599);
    expect(m.suivis['v1']).toEqual({ etape: 1, erreur: true, jeton: 1_000_001 });
    vi.advanceTimersByTime(1);
    expect(m.suivis).toEqual({});
  });

  it('a late running state after the clean-up brings no progress back', () => {
    vi.useFakeTimers();
    const { m, l } = suivi();
    l.suivre(commande('a', 'executee', ['v1', 'executee']));
    vi.advanceTimersByTime(2600);
    expect(m.suivis).toEqual({});
    l.suivre(commande('a', 'en_cours', ['v1', 'recue']));
    l.suivre(commande('a', 'envoyee', ['v1', 'envoyee']));
    expect(m.suivis).toEqual({});
    vi.advanceTimersByTime(60_000);
    expect(m.suivis).toEqual({});
  });

  it('a shutter that failed stays failed when an older state of the same command comes later', () => {
    const { m, l } = suivi();
    l.suivre(commande('a', 'en_cours', ['v1', 'erreur', 'carte hors ligne'], ['v2', 'recue']));
    l.suivre(commande('a', 'envoyee', ['v1', 'envoyee'], ['v2', 'envoyee']));
    expect(m.suivis).toEqual({ v1: { etape: 1, erreur: true, jeton: 1_000_001 }, v2: { etape: 2, erreur: false, jeton: 1_000_001 } });
  });

  it('a partial failure of my own command raises one toast and clears both entries 2600 ms later', () => {
    vi.useFakeTimers();
    const { m, l } = suivi();
    l.miennes.add('a');
    const finale = commande('a', 'partielle', [null, 'erreur', ''], ['v1', 'executee'], ['v2', 'erreur', 'carte hors ligne']);
    l.suivre(finale);
    l.suivre(finale);
    expect(m.suivis).toEqual({ v1: { etape: 3, erreur: false, jeton: 1_000_001 }, v2: { etape: 1, erreur: true, jeton: 1_000_001 } });
    expect(m.toasts).toEqual([{ texte: 'Salon · monter : non exécuté (carte hors ligne)', type: 'erreur' }]);
    vi.advanceTimersByTime(2599);
    expect(Object.keys(m.suivis)).toEqual(['v1', 'v2']);
    vi.advanceTimersByTime(1);
    expect(m.suivis).toEqual({});
  });

  it.each([
    ['a failure without reason', 'a', commande('a', 'erreur', ['v1', 'erreur']), ['Salon · monter : non exécuté']],
    ['a reason on a channel without shutter', 'a', commande('a', 'erreur', [null, 'erreur', 'secteur coupé'], ['v1', 'refusee']), ['Salon · monter : non exécuté (secteur coupé)']],
    ['a failure of another member', null, commande('a', 'erreur', ['v1', 'erreur', 'x']), []],
    ['an executed command', 'a', commande('a', 'executee', ['v1', 'executee']), []],
    ['a command still running', 'a', commande('a', 'erreur', ['v1', 'recue']), []],
  ])('%s', (_nom, mienne, c, toasts) => {
    const { m, l } = suivi();
    if (mienne) l.miennes.add(mienne);
    l.suivre(c);
    expect(m.toasts.map((t) => t.texte)).toEqual(toasts);
  });

  it('the same final state reported again after the clean-up is cleared in turn', () => {
    vi.useFakeTimers();
    const { m, l } = suivi();
    const finale = commande('a', 'executee', ['v1', 'executee']);
    l.suivre(finale);
    vi.advanceTimersByTime(2600);
    expect(m.suivis).toEqual({});
    l.suivre(finale);
    expect(m.suivis['v1']).toEqual({ etape: 3, erreur: false, jeton: 1_000_001 });
    vi.advanceTimersByTime(2600);
    expect(m.suivis).toEqual({});
  });

  it('a newer command takes the shutter over; the older clean-up leaves it', () => {
    vi.useFakeTimers();
    const { m, l } = suivi();
    l.suivre(commande('a', 'executee', ['v1', 'executee']));
    vi.advanceTimersByTime(1000);
    l.suivre(commande('b', 'envoyee', ['v1', 'envoyee']));
    vi.advanceTimersByTime(2000);
    expect(m.suivis['v1']).toEqual({ etape: 1, erreur: false, jeton: 1_000_002 });
  });

  it('a live failure before the POST answer stays a failure and raises its toast once', async () => {
    vi.useFakeTimers();
    const m = etatFactice();
    const ancienne = commande('k', 'envoyee', ['v1', 'envoyee'], ['v2', 'envoyee']);
    const api = new ClientApi('https://nas.exemple.fr', 'j', async () => new Response(JSON.stringify(ancienne), { status: 200 }));
    const l = new LiaisonServeur(api, m);
    l.foyerId = 'f-maison';
    l.recevoir({ type: 'commande', commande: commande('k', 'erreur', ['v1', 'erreur', 'carte hors ligne'], ['v2', 'erreur', 'carte hors ligne']) });
    expect(m.toasts).toEqual([]);
    await l.commander({ type: 'tous' }, 'monter');
    expect(m.suivis).toEqual({ v1: { etape: 1, erreur: true, jeton: 1_000_001 }, v2: { etape: 1, erreur: true, jeton: 1_000_001 } });
    expect(m.toasts).toEqual([{ texte: 'Salon · monter : non exécuté (carte hors ligne)', type: 'erreur' }]);
    l.recevoir({ type: 'commande', commande: ancienne });
    expect(m.toasts).toHaveLength(1);
    vi.advanceTimersByTime(2600);
    expect(m.suivis).toEqual({});
  });

  it('sends a command on all shutters as only its type', async () => {
    const corps: unknown[] = [];
    const api = new ClientApi('https://nas.exemple.fr', 'j', async (_u, init) => {
      corps.push(JSON.parse(String(init.body)));
      return new Response(JSON.stringify(commande('z', 'envoyee')), { status: 200 });
    });
    const l = new LiaisonServeur(api, etatFactice());
    l.foyerId = 'f/../x';
    await l.commander({ type: 'tous', id: 'ignoré' }, 'descendre');
    expect(corps).toEqual([{ cible: { type: 'tous' }, action: 'descendre' }]);
    expect(l.base).toBe('/api/v1/foyers/f%2F..%2Fx');
  });
});
