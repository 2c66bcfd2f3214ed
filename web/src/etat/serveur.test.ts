import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { WebSocket as WsNode } from 'ws';
import type { Plateforme } from '../kit/plateforme';

const plate = vi.hoisted(() => ({ p: 'bureau' as Plateforme }));
vi.mock('../kit/plateforme', async (importOriginal) => {
  const vrai = await importOriginal<typeof import('../kit/plateforme')>();
  return {
    ...vrai,
    get plateforme() {
      return plate.p;
    },
    vibrer: () => {},
  };
});

import { serveurDesEssais } from '../../serveur-test/aides';
import { COMPTES_TEST } from '../../serveur-test/donnees';
import { codeTotp, empreinte } from '../../serveur-test/outils';
import { EtatApplication, MESSAGE_INJOIGNABLE_REPRISE } from './EtatApplication.svelte';
import { donneesDemo } from './donneesDemo';
import { installerStockage, lu, type StockageMemoire } from './outilsTest';

const { admin, membre, totp } = COMPTES_TEST;
const serveur = serveurDesEssais();
let stockage: StockageMemoire;
const ouverts: EtatApplication[] = [];

function magasin(stocke?: Record<string, unknown>): EtatApplication {
  if (stocke) stockage = installerStockage(stocke);
  const e = new EtatApplication(donneesDemo());
  ouverts.push(e);
  return e;
}

async function connecte(compte: { email: string; motDePasse: string } = admin): Promise<EtatApplication> {
  const e = magasin();
  expect(await e.connexionServeur(serveur.adresse, compte.email, compte.motDePasse)).toBe('complete');
  return e;
}

const copie = <T>(v: T): T => JSON.parse(JSON.stringify(v)) as T;
const attendre = (ms: number) => new Promise((r) => setTimeout(r, ms));
async function jusqua(condition: () => boolean, ms = 2000): Promise<void> {
  const fin = Date.now() + ms;
  while (!condition()) {
    if (Date.now() > fin) throw new Error('condition jamais remplie');
    await attendre(10);
  }
}
const requetes = (methode: string, fin: string) =>
  serveur.controle.requetes.filter((r) => r.methode === methode && r.chemin.split('?')[0]!.endsWith(fin));
const corps = (r: { corps: Buffer }) => JSON.parse(r.corps.toString('utf8')) as unknown;

beforeAll(() => {
  (globalThis as { WebSocket?: unknown }).WebSocket ??= WsNode;
});
beforeEach(() => {
  plate.p = 'bureau';
  stockage = installerStockage();
});
afterEach(() => {
  for (const e of ouverts.splice(0)) e.serveur?.fermer();
});

describe('connexion', () => {
  it('sans second facteur : la session s’ouvre, le foyer est chargé, la session est stockée', async () => {
    const e = await connecte();
    expect([e.connecte, e.mode, e.adresseServeur]).toEqual([true, 'serveur', serveur.adresse]);
    expect(e.serveur).not.toBeNull();
    expect(e.foyer.nom).toBe('Maison Test');
    expect(e.volets.map((v) => v.id)).toContain('v-grenier');
    expect(e.pieces.at(-1)).toEqual({ id: 'sans-piece', nom: 'Autres' });
    expect(e.moi?.nom).toBe('Alice');
    const jeton = lu(stockage, 'fv.jeton');
    expect(typeof jeton).toBe('string');
    expect(e.serveur?.api.jeton).toBe(jeton);
    expect([lu(stockage, 'fv.connecte'), lu(stockage, 'fv.mode'), lu(stockage, 'fv.serveur')]).toEqual([true, 'serveur', serveur.adresse]);
    const [connexion] = requetes('POST', '/auth/connexion');
    expect(corps(connexion!)).toEqual({
      email: admin.email, mot_de_passe: admin.motDePasse, client: 'bureau', appareil: 'Logiciel de bureau · Linux',
    });
    expect(requetes('GET', '/membres')[0]!.entetes['authorization']).toBe(`Bearer ${jeton}`);
    await jusqua(() => serveur.controle.sockets() === 1);
  });

  it('avec second facteur : un code faux garde le jeton en attente, le bon ouvre la session', async () => {
    const e = magasin();
    expect(await e.connexionServeur(serveur.adresse, totp.email, totp.motDePasse)).toBe('totp');
    expect(e.connecte).toBe(false);
    const attente = e.jetonEnAttente;
    expect(attente).toEqual(expect.any(String));
    expect(lu(stockage, 'fv.jeton')).toBeUndefined();
    await expect(e.validerTotp('000000')).rejects.toThrow('Code incorrect.');
    expect(e.jetonEnAttente).toBe(attente);
    expect(e.connecte).toBe(false);
    await e.validerTotp(codeTotp(totp.secret));
    expect(e.jetonEnAttente).toBeNull();
    expect([e.connecte, e.mode, e.moi?.nom]).toEqual([true, 'serveur', 'Chloé']);
    expect(requetes('POST', '/auth/totp').at(-1)!.entetes['authorization']).toBe(`Bearer ${attente}`);
  });

  it('un mauvais mot de passe et une adresse refusée remontent leur message sans rien stocker', async () => {
    const e = magasin();
    await expect(e.connexionServeur(serveur.adresse, admin.email, 'faux')).rejects.toThrow('E-mail ou mot de passe incorrect.');
    await expect(e.connexionServeur('http://192.168.1.20', admin.email, admin.motDePasse)).rejects.toMatchObject({ motif: 'adresse' });
    expect(e.connecte).toBe(false);
    expect(e.mode).toBe('demo');
    expect(e.volets).toHaveLength(5);
    expect(stockage.length).toBe(0);
  });

  it('sur le web, ni jeton stocké ni jeton sur le client, et l’adresse reste vide', async () => {
    plate.p = 'web';
    const e = magasin();
    // Hors navigateur la page n’a pas d’origine : la requête part sans réponse.
    await expect(e.connexionServeur(serveur.adresse, admin.email, admin.motDePasse)).rejects.toMatchObject({ statut: 0, motif: 'reseau' });
    expect(e.api(serveur.adresse, 'x')).toMatchObject({ base: '', jeton: null });
    expect(e.adresseServeur).toBe('');
    expect(lu(stockage, 'fv.jeton')).toBeUndefined();
    expect(await e.serveurMemeOrigine()).toBe(false);
  });

  it('rejoindre un foyer avec une invitation ouvre la session du nouveau membre', async () => {
    await serveur.controle.reinitialiser((etat) => {
      etat.foyers[0]!.invitations.push({ id: 'i-t', empreinteCode: empreinte('FE-TEST-2345'), role: 'membre', expireLe: Date.now() + 3_600_000, utilisee: false });
    });
    const e = magasin();
    await e.inscription(` ${serveur.adresse}/ `, 'FE-TEST-2345', 'Zoé', 'zoe@exemple.fr', 'zoe-motdepasse');
    expect([e.connecte, e.mode, e.adresseServeur]).toEqual([true, 'serveur', serveur.adresse]);
    expect(e.moi).toMatchObject({ nom: 'Zoé', moi: true });
    expect(corps(requetes('POST', '/auth/inscription')[0]!)).toMatchObject({ code_invitation: 'FE-TEST-2345', nom: 'Zoé', client: 'bureau' });
    await expect(magasin().inscription(serveur.adresse, 'FE-TEST-2345', 'Zoé', 'zoe2@exemple.fr', 'zoe-motdepasse')).rejects.toThrow(
      'Invitation invalide ou expirée.',
    );
  });

  it('un compte sans foyer : le message remonte et rien n’est stocké', async () => {
    const e = magasin();
    await expect(e.connexionServeur(serveur.adresse, COMPTES_TEST.sansFoyer.email, COMPTES_TEST.sansFoyer.motDePasse)).rejects.toThrow(
      'Votre compte ne fait partie d’aucun foyer.',
    );
    expect([e.connecte, e.serveur, lu(stockage, 'fv.connecte')]).toEqual([false, null, undefined]);
  });
});

describe('second facteur imposé', () => {
  it('rien n’est stocké avant la fin de l’inscription ; un échec laisse réessayer', async () => {
    await serveur.controle.reinitialiser((etat) => {
      etat.foyers[0]!.totp_obligatoire = true;
    });
    const e = magasin();
    expect(await e.connexionServeur(serveur.adresse, admin.email, admin.motDePasse)).toBe('complete');
    expect(e.a2fImposee).not.toBeNull();
    expect([e.connecte, e.serveur]).toEqual([false, null]);
    expect(stockage.length).toBe(0);

    const config = await e.totpInitier();
    expect(config?.uri).toMatch(/^otpauth:\/\/totp\//);
    const codes = await e.totpActiver(codeTotp(config!.secret));
    expect(codes).toHaveLength(8);
    expect(stockage.length).toBe(0);

    serveur.controle.forcer({ methode: 'GET', chemin: '/api/v1/moi', statut: 503 });
    await expect(e.a2fTerminer()).rejects.toThrow('Erreur 503');
    expect(e.a2fImposee).not.toBeNull();
    expect(e.connecte).toBe(false);

    serveur.controle.forcer({ methode: 'GET', chemin: /\/membres$/, statut: 500, corps: { detail: { motif: 'panne', message: 'Panne du serveur.' } } });
    await expect(e.a2fTerminer()).rejects.toThrow('Panne du serveur.');
    expect(e.a2fImposee).not.toBeNull();
    expect(stockage.length).toBe(0);

    await e.a2fTerminer();
    expect(e.a2fImposee).toBeNull();
    expect([e.connecte, e.mode, e.serveur !== null]).toEqual([true, 'serveur', true]);
    expect(lu(stockage, 'fv.jeton')).toEqual(expect.any(String));
    expect(lu(stockage, 'fv.connecte')).toBe(true);
  });

  it('se déconnecter pendant l’inscription imposée prévient le serveur et oublie l’attente', async () => {
    await serveur.controle.reinitialiser((etat) => {
      etat.foyers[0]!.totp_obligatoire = true;
    });
    const e = magasin();
    await e.connexionServeur(serveur.adresse, admin.email, admin.motDePasse);
    const jeton = e.a2fImposee?.jeton;
    await e.deconnecter();
    expect(e.a2fImposee).toBeNull();
    expect(requetes('POST', '/auth/deconnexion')[0]!.entetes['authorization']).toBe(`Bearer ${jeton}`);
    expect([lu(stockage, 'fv.jeton'), lu(stockage, 'fv.connecte')]).toEqual([null, false]);
  });

  it('un refus « totp_obligatoire » en cours de session passe à l’inscription sans toast', async () => {
    const e = await connecte();
    serveur.controle.etat.foyers[0]!.totp_obligatoire = true;
    expect(await e.creerInvitation('membre')).toBeNull();
    expect(e.a2fImposee).not.toBeNull();
    expect(e.serveur).toBeNull();
    expect([e.connecte, e.mode]).toEqual([true, 'serveur']);
    expect(e.toasts).toEqual([]);
  });
});

describe('reprise d’une session stockée', () => {
  async function jetonStocke(): Promise<string> {
    const e = await connecte();
    e.serveur?.fermer();
    return lu(stockage, 'fv.jeton') as string;
  }

  it('réussie : le foyer est rechargé sans rien réécrire', async () => {
    const jeton = await jetonStocke();
    const stocke = { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': jeton };
    const e = magasin(stocke);
    expect(e.volets).toEqual([]);
    const reprise = e.reprendreSession();
    expect(e.reprise).toBe(true);
    expect(await reprise).toBe(true);
    expect(e.reprise).toBe(false);
    expect(e.connecte).toBe(true);
    expect(e.volets).toHaveLength(5);
    expect(e.serveur?.api.jeton).toBe(jeton);
    for (const [cle, v] of Object.entries(stocke)) expect(lu(stockage, cle)).toEqual(v);
  });

  it('serveur injoignable : un seul toast, déconnecté, la session stockée reste', async () => {
    const e = magasin({ 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': 'http://127.0.0.1:9', 'fv.jeton': 'abc' });
    expect(await e.reprendreSession()).toBe(false);
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([[MESSAGE_INJOIGNABLE_REPRISE, 'erreur']]);
    expect([e.connecte, e.reprise, lu(stockage, 'fv.connecte')]).toEqual([false, false, false]);
    expect([lu(stockage, 'fv.mode'), lu(stockage, 'fv.serveur'), lu(stockage, 'fv.jeton')]).toEqual(['serveur', 'http://127.0.0.1:9', 'abc']);
  });

  it('jeton refusé : déconnecté sans message et le jeton n’est plus stocké', async () => {
    const e = magasin({ 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': 'perime' });
    expect(await e.reprendreSession()).toBe(false);
    expect(e.toasts).toEqual([]);
    expect([e.connecte, lu(stockage, 'fv.connecte'), lu(stockage, 'fv.jeton')]).toEqual([false, false, null]);
    expect([lu(stockage, 'fv.mode'), lu(stockage, 'fv.serveur')]).toEqual(['serveur', serveur.adresse]);
  });

  it('un second facteur désormais imposé laisse connecté avec l’inscription en attente', async () => {
    const jeton = await jetonStocke();
    serveur.controle.etat.foyers[0]!.totp_obligatoire = true;
    const e = magasin({ 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': jeton });
    expect(await e.reprendreSession()).toBe(true);
    expect(e.connecte).toBe(true);
    expect(e.a2fImposee?.jeton).toBe(jeton);
    expect(e.serveur).toBeNull();
  });
});

describe('déconnexion', () => {
  it('une requête de déconnexion qui échoue n’empêche pas la déconnexion locale', async () => {
    const e = await connecte();
    await jusqua(() => serveur.controle.sockets() === 1);
    e.aller('planning');
    serveur.controle.forcer({ methode: 'POST', chemin: '/api/v1/auth/deconnexion', statut: 500 });
    await e.deconnecter();
    expect(requetes('POST', '/auth/deconnexion')).toHaveLength(1);
    expect([e.connecte, e.serveur, e.ecran, e.prochainesServeur, e.regimeServeur]).toEqual([false, null, 'accueil', null, null]);
    expect([lu(stockage, 'fv.connecte'), lu(stockage, 'fv.jeton')]).toEqual([false, null]);
    expect([lu(stockage, 'fv.mode'), lu(stockage, 'fv.serveur')]).toEqual(['serveur', serveur.adresse]);
    expect(e.volets).toHaveLength(5);
    await jusqua(() => serveur.controle.sockets() === 0);
  });
});

describe('commandes', () => {
  it('le corps envoyé est exactement { cible, action }, quelles que soient les options', async () => {
    const e = await connecte();
    serveur.controle.viderRequetes();
    e.commander({ type: 'groupe', id: 'g-salon' }, 'monter', { libelle: 'Libellé local', source: 'bouton', qui: 'X', detail: 'd' });
    e.commander({ type: 'tous' }, 'descendre', { libelle: 'Tous · descendre (barre système)' });
    expect(e.suivis['v-grenier']).toMatchObject({ etape: 1, erreur: false });
    await jusqua(() => requetes('POST', '/commandes').length === 2);
    expect(requetes('POST', '/commandes').map(corps)).toEqual([
      { cible: { type: 'groupe', id: 'g-salon' }, action: 'monter' },
      { cible: { type: 'tous' }, action: 'descendre' },
    ]);
    await jusqua(() => (e.suivis['v-grenier']?.jeton ?? 0) > 1_000_000);
  });

  it('un envoi refusé marque l’échec sur les tuiles, montre le message, puis efface', async () => {
    const e = await connecte();
    serveur.controle.forcer({ methode: 'POST', chemin: /\/commandes$/, statut: 403, corps: { detail: { motif: 'interdit', message: 'Volet interdit.' } } });
    e.commander({ type: 'volet', id: 'v-cuisine' }, 'monter');
    await jusqua(() => e.suivis['v-cuisine']?.erreur === true);
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([['Volet interdit.', 'erreur']]);
    await attendre(3100);
    expect(e.suivis['v-cuisine']).toBeUndefined();
  });

  it('les volets que la réponse ne cite pas perdent leur marque après un moment', async () => {
    const e = await connecte();
    serveur.controle.forcer({
      methode: 'POST', chemin: /\/commandes$/, statut: 200,
      corps: { id: 'k-1', libelle: 'Salon · monter', etat: 'envoyee', canaux: [{ volet_id: 'v-salon-1', etat: 'recue', erreur: null }] },
    });
    e.commander({ type: 'piece', id: 'p-salon' }, 'monter');
    await jusqua(() => (e.suivis['v-salon-1']?.jeton ?? 0) > 1_000_000);
    expect(e.suivis['v-salon-2']).toMatchObject({ etape: 1, erreur: false });
    await attendre(3100);
    expect(e.suivis['v-salon-2']).toBeUndefined();
    expect(e.suivis['v-salon-1']).toMatchObject({ etape: 2 }); // la commande suivie par la session n’est pas finie
  });

  it('une scène de démonstration lancée juste avant une connexion n’envoie rien au serveur', async () => {
    const e = magasin();
    e.lancerScene('sc3'); // « Baies vitrées » puis « Salon 3 », 900 ms plus tard
    e.programmerMinuterie({ type: 'groupe', id: 'g-baies' }, 'descendre', 0.01);
    expect(await e.connexionServeur(serveur.adresse, admin.email, admin.motDePasse)).toBe('complete');
    expect(e.groupes.some((g) => g.id === 'g-baies')).toBe(true); // le serveur a lui aussi un groupe g-baies
    await attendre(1500);
    expect(requetes('POST', '/commandes')).toEqual([]);
    expect(e.suivis).toEqual({});
    expect(e.minuteries).toEqual([]);
  });
});

describe('changements refusés', () => {
  it('un réglage refusé revient, seulement pour ses clés et tant qu’elles gardent la valeur écrite', async () => {
    const e = await connecte();
    expect(e.reglages.ville).toBe('Lyon');
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/planning\/reglages$/, statut: 500, delai: 150 });
    const refuse = e.reglerPlanif({ ville: 'Brest', feries: 'normal' });
    expect(e.reglages).toMatchObject({ ville: 'Brest', feries: 'normal' });
    expect(await e.reglerPlanif({ rattrapage: false })).toBe(true);
    expect(await e.reglerPlanif({ feries: 'desactive' })).toBe(true);
    expect(await refuse).toBe(false);
    expect(e.reglages).toMatchObject({ ville: 'Lyon', feries: 'desactive', rattrapage: false });
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([['Erreur 500', 'erreur']]);
    expect(corps(requetes('PATCH', '/planning/reglages').at(-1)!)).toEqual({ feries: 'desactive' });
  });

  it('suspendre aujourd’hui sur un serveur injoignable remet le réglage sans toast de suspension', async () => {
    const e = await connecte();
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/planning\/reglages$/, statut: 502, brut: '<html>proxy</html>' });
    await e.suspendreAujourdhui(true);
    expect(e.reglages.suspenduJour).toBeNull();
    expect(e.toasts.map((t) => t.texte)).toEqual(['Erreur 502']);
  });

  it('le double envoi refusé reste à l’opposé de la demande', async () => {
    const e = await connecte();
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/planning\/reglages$/, statut: 500 });
    await e.definirDoubleEnvoi(false);
    expect(e.doubleEnvoi).toBe(true);
  });

  it('une règle ou une minuterie dont la suppression est refusée revient à sa place', async () => {
    const e = await connecte();
    e.programmerMinuterie({ type: 'tous' }, 'monter', 30);
    await jusqua(() => e.minuteries.length === 1);
    const minuterie = copie(e.minuteries[0]);
    serveur.controle.forcer({ methode: 'DELETE', chemin: /\/minuteries\//, statut: 500 });
    e.annulerMinuterie(minuterie!.id);
    expect(e.minuteries).toEqual([]);
    await jusqua(() => e.minuteries.length === 1);
    expect(e.minuteries[0]).toEqual(minuterie);

    const ids = e.regles.map((r) => r.id);
    serveur.controle.forcer({ methode: 'DELETE', chemin: /\/planning\/regles\//, statut: 403, corps: { detail: { motif: 'interdit', message: 'Non.' } } });
    const reponse = e.supprimerRegle(ids[0]!);
    expect(e.regles.map((r) => r.id)).toEqual(ids.slice(1));
    expect(await reponse).toBe(false);
    expect(e.regles.map((r) => r.id)).toEqual(ids);
    expect(e.toasts.map((t) => t.texte)).toContain('Non.');
  });

  it.each([
    ['une règle', 'PUT', /\/planning\/regles\//, (e: EtatApplication) => e.sauverRegle({ ...copie(e.regles[0]!), nom: 'Refusée' })],
    ['une période', 'PUT', /\/planning\/periodes\//, (e: EtatApplication) => e.sauverPeriode({ ...copie(e.periodes[0]!), nom: 'Refusée' })],
    ['une scène', 'PUT', /\/planning\/scenes\//, (e: EtatApplication) => e.sauverScene({ ...copie(e.scenes[0]!), nom: 'Refusée' })],
  ])('%s refusée par le serveur donne false, montre le message et garde le planning du serveur', async (_nom, methode, chemin, sauver) => {
    const e = await connecte();
    const avant = copie({ regles: e.regles, periodes: e.periodes, scenes: e.scenes });
    serveur.controle.forcer({ methode, chemin, statut: 403, corps: { detail: { motif: 'interdit', message: 'Non.' } } });
    expect(await sauver(e)).toBe(false);
    expect(e.toasts.map((t) => t.texte)).toEqual(['Non.']);
    expect({ regles: e.regles, periodes: e.periodes, scenes: e.scenes }).toEqual(avant);
  });

  it('un avatar refusé revient au précédent', async () => {
    const e = await connecte();
    const avant = copie(e.moi!.avatar);
    serveur.controle.forcer({ methode: 'PATCH', chemin: '/api/v1/moi', statut: 500 });
    expect(await e.modifierAvatar({ ...avant, corps: 'ciel' })).toBe(false);
    expect(e.moi!.avatar).toEqual(avant);
  });

  it('une permission refusée laisse le membre tel que le serveur le tient', async () => {
    const e = await connecte();
    const bruno = e.membres.find((m) => m.nom === 'Bruno')!;
    const roleAvant = bruno.role;
    bruno.role = 'admin';
    bruno.permissions.gererCartes = true;
    serveur.controle.forcer({ methode: 'PATCH', chemin: /\/membres\//, statut: 500 });
    expect(await e.enregistrerMembre(bruno, roleAvant)).toBe(false);
    expect(e.membres.find((m) => m.nom === 'Bruno')).toMatchObject({ role: 'membre', permissions: { gererCartes: false } });
    expect(corps(requetes('PATCH', `/membres/${membre.id}`)[0]!)).toMatchObject({ role: 'admin' });
  });
});

describe('actions réussies sur le serveur', () => {
  it('réglages, règles et invitations passent par le serveur et reviennent au rechargement', async () => {
    const e = await connecte();
    expect(await e.reglerPlanif({ ville: 'Brest' })).toBe(true);
    expect(corps(requetes('PATCH', '/planning/reglages').at(-1)!)).toEqual({ ville: 'Brest' });
    const nouvelle = { ...copie(e.regles[0]!), id: `r${Date.now()}`, nom: 'Nouvelle' };
    expect(await e.sauverRegle(nouvelle)).toBe(true);
    expect(e.regles.map((r) => r.nom)).toContain('Nouvelle');
    expect(e.regles.some((r) => r.id === nouvelle.id)).toBe(false); // le serveur donne son identifiant
    expect(await e.sauverPeriode({ ...copie(e.periodes[0]!), nom: 'Vacances d’automne' })).toBe(true);
    expect(e.periodes.map((x) => x.nom)).toEqual(['Vacances d’automne']);
    expect(await e.sauverScene({ ...copie(e.scenes[0]!), nom: 'Veillée' })).toBe(true);
    expect(e.scenes.map((x) => x.nom)).toContain('Veillée');
    await e.supprimerPeriode(e.periodes[0]!.id);
    expect(e.periodes).toEqual([]);
    expect(e.toasts).toEqual([]);
    const code = await e.creerInvitation('membre');
    expect(code).toMatch(/^FE-/);
    expect(e.invitations.at(-1)?.code).toBe(code);
    expect(await e.changerMotDePasse(admin.motDePasse, 'nouveau-motdepasse')).toBe(true);
    expect(e.sessions.every((s) => s.courante)).toBe(true);
  });

  it('une scène lancée sur le serveur est suivie sur les tuiles ; une minuterie est ajoutée', async () => {
    const e = await connecte();
    e.lancerScene('s-soiree');
    await jusqua(() => e.toasts.length === 1);
    expect(e.toasts[0]).toMatchObject({ texte: 'Scène « Soirée » lancée', type: 'ok' });
    expect(requetes('POST', '/planning/scenes/s-soiree/lancer')).toHaveLength(1);
    expect((e.suivis['v-cuisine']?.jeton ?? 0) > 1_000_000).toBe(true);
    e.programmerMinuterie({ type: 'piece', id: 'p-salon' }, 'descendre', 5);
    await jusqua(() => e.minuteries.length === 1);
    expect(e.minuteries[0]).toMatchObject({ cible: { type: 'piece', id: 'p-salon' }, action: 'descendre' });
    expect(e.minuteries[0]!.echeance).toBeGreaterThan(Date.now()); // le serveur de test accélère ses délais
    expect(e.toasts.at(-1)?.texte).toBe('Salon descend dans 5 min');
  });

  it('le foyer, les membres et les cartes n’envoient que ce qui change', async () => {
    const e = await connecte();
    expect(await e.modifierFoyer({ nom: 'Chez Alice' })).toBe(true);
    expect(corps(requetes('PATCH', '/foyers/f-maison').at(-1)!)).toEqual({ nom: 'Chez Alice' });
    expect(e.foyer).toEqual({ nom: 'Chez Alice', totpObligatoire: false });
    const bruno = e.membres.find((m) => m.nom === 'Bruno')!;
    bruno.permissions.voirJournal = true;
    expect(await e.enregistrerMembre(bruno, bruno.role)).toBe(true);
    expect(Object.keys(corps(requetes('PATCH', `/membres/${membre.id}`)[0]!) as object)).toEqual(['permissions']);
    expect(e.membres.find((m) => m.nom === 'Bruno')?.permissions.voirJournal).toBe(true);
    expect(await e.reglerCarte('c-salon', { impulsionMs: 650, delaiVoletsMs: 300 }, { 'v-cuisine': ' Cuisine sud ', 'v-salon-1': 'Baie salon' })).toBe(true);
    expect(corps(requetes('PATCH', '/cartes/c-salon')[0]!)).toEqual({ impulsion_ms: 650, delai_volets_ms: 300 });
    expect(requetes('PATCH', '/volets/v-cuisine').map(corps)).toEqual([{ nom: 'Cuisine sud' }]);
    expect(requetes('PATCH', '/volets/v-salon-1')).toEqual([]);
    expect(e.carte).toMatchObject({ impulsionMs: 650, delaiVoletsMs: 300 });
    expect(e.volet('v-cuisine')?.nom).toBe('Cuisine sud');
  });

  it('un renommage refusé laisse la page sur ce que le serveur tient : la carte et les renommages acceptés', async () => {
    const e = await connecte();
    const [premier, second] = e.volets.filter((v) => v.carteId === 'c-salon');
    serveur.controle.forcer({ methode: 'PATCH', chemin: `/api/v1/foyers/f-maison/volets/${second!.id}`, statut: 500 });
    expect(
      await e.reglerCarte('c-salon', { impulsionMs: 650, delaiVoletsMs: 300 }, { [premier!.id]: 'Premier', [second!.id]: 'Second' }),
    ).toBe(false);
    const tenue = serveur.controle.etat.foyers[0]!;
    expect(e.carte).toMatchObject({ impulsionMs: 650, delaiVoletsMs: 300 });
    expect(tenue.cartes.find((c) => c['id'] === 'c-salon')).toMatchObject({ impulsion_ms: 650, delai_volets_ms: 300 });
    expect(e.volet(premier!.id)?.nom).toBe('Premier');
    expect(e.volet(second!.id)?.nom).toBe(String(tenue.volets.find((v) => v['id'] === second!.id)!['nom']));
    expect(e.volet(second!.id)?.nom).not.toBe('Second');
  });

  it('le détail d’un jour vient du serveur, ou du calcul local quand il échoue', async () => {
    const e = await connecte();
    const jour = new Date(2027, 2, 5);
    const distant = await e.detailJour(jour);
    expect(requetes('GET', '/planning/jour').at(-1)!.chemin).toContain('date=2027-03-05');
    serveur.controle.forcer({ methode: 'GET', chemin: /\/planning\/jour/, statut: 500 });
    const local = await e.detailJour(jour);
    expect(local.regime).toEqual({ type: 'hebdo', libelle: 'planning hebdomadaire' });
    expect(local.occurrences.map((o) => o.regle.id)).toEqual(distant.occurrences.map((o) => o.regle.id));
    expect(e.toasts).toEqual([]);
  });

  it('l’installation d’un firmware plus ancien rend « version_anterieure » avec le message du serveur', async () => {
    const e = await connecte();
    serveur.controle.forcer({
      methode: 'POST', chemin: /\/mise-a-jour$/, statut: 409, corps: { detail: { motif: 'version_anterieure', message: 'Version plus ancienne.' } },
    });
    expect(await e.installerFirmware('c-salon', 'x')).toBe('version_anterieure');
    serveur.controle.forcer({ methode: 'POST', chemin: /\/mise-a-jour$/, statut: 404 });
    expect(await e.installerFirmware('c-salon', 'x')).toBe(false);
    expect(e.toasts.map((t) => t.texte)).toEqual(['Version plus ancienne.', 'Erreur 404']);
  });
});
