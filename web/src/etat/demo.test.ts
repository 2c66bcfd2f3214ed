// @vitest-environment jsdom
// Sous jsdom le magasin est compilé pour le navigateur, comme dans la page.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Plateforme } from '../kit/plateforme';

const plate = vi.hoisted(() => ({ p: 'web' as Plateforme, vibrations: [] as string[] }));
vi.mock('../kit/plateforme', async (importOriginal) => {
  const vrai = await importOriginal<typeof import('../kit/plateforme')>();
  return {
    ...vrai,
    get plateforme() {
      return plate.p;
    },
    vibrer: (genre: string = 'leger') => {
      plate.vibrations.push(genre);
    },
  };
});

import { EtatApplication, MESSAGE_CARTE_MUETTE, MESSAGE_SANS_SESSION } from './EtatApplication.svelte';
import { ALPHABET_INVITATION, donneesDemo } from './donneesDemo';
import { installerStockage, lu } from './outilsTest';

// Un lundi à 08:00, heure de Paris.
const LUNDI_8H = new Date(2027, 2, 1, 8, 0, 0).getTime();

function magasin(stocke: Record<string, unknown> = {}): EtatApplication {
  installerStockage(stocke);
  return new EtatApplication(donneesDemo());
}

beforeEach(() => {
  vi.useFakeTimers({ now: LUNDI_8H });
  plate.p = 'web';
  plate.vibrations = [];
  vi.spyOn(Math, 'random').mockReturnValue(0.5); // u = 160 + 0.5 × 140 = 230 ms
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('démarrage', () => {
  it('une page neuve est déconnectée, en démonstration, avec le foyer de démonstration', () => {
    const e = magasin();
    expect(e.connecte).toBe(false);
    expect(e.mode).toBe('demo');
    expect(e.ecran).toBe('accueil');
    expect(e.volets.map((v) => v.id)).toEqual(['s1', 's2', 's3', 'c1', 'c2']);
    expect(e.foyer).toEqual({ nom: 'Maison', totpObligatoire: false });
    expect(e.moi?.nom).toBe('Clément');
    expect(e.carte?.id).toBe('FE-A1B2C3');
    expect(e.jetons).toEqual([
      { id: 'j1', nom: 'Raccourci « Bonsoir »', cree: LUNDI_8H - 1_036_800_000, utilise: LUNDI_8H - 72_000_000 },
    ]);
  });

  it('un mode serveur stocké vide la démonstration mais garde les membres et le foyer', () => {
    const e = magasin({ 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': 'https://nas.exemple' });
    expect(e.connecte).toBe(true);
    expect(e.mode).toBe('serveur');
    expect(e.adresseServeur).toBe('https://nas.exemple');
    for (const liste of [e.cartes, e.volets, e.groupes, e.pieces, e.journal, e.invitations, e.sessions, e.regles, e.periodes, e.scenes, e.jetons, e.minuteries]) {
      expect(liste).toEqual([]);
    }
    expect(e.membres).toHaveLength(4);
    expect(e.foyer.nom).toBe('Maison');
  });

  it('des valeurs stockées d’un mauvais type donnent les valeurs par défaut', () => {
    const e = magasin({ 'fv.connecte': 'oui', 'fv.mode': 42, 'fv.serveur': { a: 1 } });
    expect([e.connecte, e.mode, e.adresseServeur]).toEqual([false, 'demo', '']);
  });

  it('l’horloge avance toutes les 20 secondes', () => {
    const e = magasin();
    vi.advanceTimersByTime(19_999);
    expect(e.maintenant).toBe(LUNDI_8H);
    vi.advanceTimersByTime(1);
    expect(e.maintenant).toBe(LUNDI_8H + 20_000);
  });

  it('l’entrée en démonstration écrit le mode et le drapeau de session', async () => {
    const s = installerStockage();
    const e = new EtatApplication(donneesDemo());
    await e.connecter();
    expect(e.connecte).toBe(true);
    expect(lu(s, 'fv.connecte')).toBe(true);
    expect(lu(s, 'fv.mode')).toBe('demo');
  });
});

describe('commande simulée', () => {
  it('suit le déroulé d’une commande de trois volets, carte en ligne', () => {
    const e = magasin();
    const journal = e.journal.length;
    e.commander({ type: 'groupe', id: 'g-salon' }, 'descendre');
    const etapes = (): (number | string | undefined)[] =>
      ['s1', 's2', 's3'].map((id) => (e.suivis[id] ? (e.suivis[id].erreur ? 'x' : e.suivis[id].etape) : undefined));

    expect(etapes()).toEqual([1, 1, 1]);
    expect(plate.vibrations).toEqual(['leger']);
    vi.advanceTimersByTime(229);
    expect(etapes()).toEqual([1, 1, 1]);
    vi.advanceTimersByTime(1); // u
    expect(etapes()).toEqual([2, 2, 2]);
    expect(e.volet('s1')?.derniere).toEqual({ action: 'descendre', le: LUNDI_8H + 230, source: 'web' });
    expect(e.animes['s1']).toBe(LUNDI_8H + 230);
    expect(e.animes['s2']).toBeUndefined();
    vi.advanceTimersByTime(400); // u + 400
    expect(e.animes['s2']).toBe(LUNDI_8H + 630);
    vi.advanceTimersByTime(100); // u + 500
    expect(etapes()).toEqual([3, 2, 2]);
    vi.advanceTimersByTime(300); // u + 800
    expect(e.animes['s3']).toBe(LUNDI_8H + 1030);
    vi.advanceTimersByTime(100); // u + 900
    expect(etapes()).toEqual([3, 3, 2]);
    vi.advanceTimersByTime(399);
    expect(e.journal).toHaveLength(journal);
    vi.advanceTimersByTime(1); // u + 1300
    expect(etapes()).toEqual([3, 3, 3]);
    expect(e.journal).toHaveLength(journal + 1);
    const entree = e.journal[0]!;
    expect(entree).toMatchObject({
      id: 1002, le: LUNDI_8H + 1530, source: 'web', qui: 'Clément', type: 'commande', texte: 'Salon groupé · descendre',
      cible: { type: 'groupe', id: 'g-salon' }, action: 'descendre', volets: ['s1', 's2', 's3'], etat: 'ok',
    });
    expect('detail' in entree).toBe(false);
    vi.advanceTimersByTime(2599); // u + 3899
    expect(etapes()).toEqual([3, 3, 3]);
    vi.advanceTimersByTime(1); // u + 3900
    expect(etapes()).toEqual([undefined, undefined, undefined]);
    expect(plate.vibrations).toEqual(['leger']);
  });

  it.each([
    { source: undefined, plateforme: 'bureau' as const, toast: true },
    { source: 'android' as const, plateforme: 'web' as const, toast: true },
    { source: 'automatisme' as const, plateforme: 'bureau' as const, toast: false },
    { source: 'bouton' as const, plateforme: 'web' as const, toast: false },
  ])('carte hors ligne, source $source sur $plateforme : échec à 1600 ms, toast $toast', ({ source, plateforme, toast }) => {
    plate.p = plateforme;
    const e = magasin();
    e.basculerCarte();
    e.commander({ type: 'tous' }, 'monter', source ? { source, libelle: 'Tous · monter (barre système)' } : {});
    vi.advanceTimersByTime(1599);
    expect(e.suivis['c2']).toMatchObject({ etape: 1, erreur: false });
    vi.advanceTimersByTime(1);
    expect(e.suivis['c2']).toMatchObject({ etape: 1, erreur: true });
    expect(e.journal[0]).toMatchObject({ etat: 'erreur', detail: 'carte injoignable', source: source ?? plateforme });
    expect(e.toasts.map((t) => t.texte)).toEqual(toast ? [MESSAGE_CARTE_MUETTE] : []);
    expect(plate.vibrations).toEqual(toast ? ['leger', 'erreur'] : []);
    expect(e.volet('c2')?.derniere?.le).not.toBe(LUNDI_8H + 230);
    vi.advanceTimersByTime(3199); // 4799
    expect(e.suivis['c2']).toBeDefined();
    vi.advanceTimersByTime(1); // 4800
    expect(e.suivis['c2']).toBeUndefined();
  });

  it('le même volet commandé deux fois ne montre que les étapes de la seconde', () => {
    const e = magasin();
    const journal = e.journal.length;
    e.commander({ type: 'volet', id: 's3' }, 'monter');
    const premier = e.suivis['s3']!.jeton;
    vi.advanceTimersByTime(200);
    e.commander({ type: 'volet', id: 's3' }, 'descendre');
    const second = e.suivis['s3']!.jeton;
    expect(second).toBeGreaterThan(premier);
    vi.advanceTimersByTime(30); // la première reçoit : le suivi appartient à la seconde
    expect(e.suivis['s3']).toEqual({ etape: 1, erreur: false, jeton: second });
    expect(e.volet('s3')?.derniere?.action).toBe('monter'); // le mouvement de la première a lieu
    vi.advanceTimersByTime(200); // 430 : la seconde reçoit et bouge
    expect(e.suivis['s3']).toEqual({ etape: 2, erreur: false, jeton: second });
    vi.advanceTimersByTime(300); // 730 : la première aurait fini
    expect(e.suivis['s3']!.etape).toBe(2);
    vi.advanceTimersByTime(200); // 930 : la seconde a fini
    expect(e.suivis['s3']).toEqual({ etape: 3, erreur: false, jeton: second });
    expect(e.volet('s3')?.derniere?.action).toBe('descendre');
    vi.advanceTimersByTime(2600); // 3530 : l’effacement de la première (3330) n’a rien touché
    expect(e.suivis['s3']).toBeUndefined();
    expect(e.journal.slice(0, 2).map((j) => j.action)).toEqual(['descendre', 'monter']);
    expect(e.journal).toHaveLength(journal + 2);
  });

  it('un volet inconnu est reçu mais jamais exécuté', () => {
    const e = magasin();
    e.commander({ type: 'volet', id: 'fantome' }, 'monter');
    vi.advanceTimersByTime(230);
    expect(e.suivis['fantome']?.etape).toBe(2);
    vi.advanceTimersByTime(1000);
    expect(e.suivis['fantome']?.etape).toBe(2);
    vi.advanceTimersByTime(2400);
    expect(e.suivis['fantome']).toBeUndefined();
  });

  it.each([
    { cible: { type: 'groupe' as const, id: 'inconnu' } },
    { cible: { type: 'piece' as const, id: 'grenier' } },
    { cible: { type: 'volet' as const } },
  ])('une cible sans volet ($cible.type) ne fait rien', ({ cible }) => {
    const e = magasin();
    const journal = e.journal.length;
    e.commander(cible, 'monter');
    vi.advanceTimersByTime(10_000);
    expect(e.suivis).toEqual({});
    expect(e.journal).toHaveLength(journal);
    expect(plate.vibrations).toEqual([]);
  });

  it('tous les volets sans volet ne font rien', () => {
    const e = magasin();
    e.volets = [];
    e.commander({ type: 'tous' }, 'monter');
    expect(e.suivis).toEqual({});
    expect(plate.vibrations).toEqual([]);
  });

  it('le bouton physique fait monter les cinq volets un par un et journalise sans vibration', () => {
    const e = magasin();
    e.demoBoutonPhysique();
    vi.advanceTimersByTime(230 + 4 * 400);
    expect(['s1', 's2', 's3', 'c1', 'c2'].map((id) => e.animes[id])).toEqual(
      [0, 1, 2, 3, 4].map((k) => LUNDI_8H + 230 + k * 400),
    );
    vi.advanceTimersByTime(500);
    expect(e.journal[0]).toMatchObject({ texte: 'Tous · monter', qui: 'Bouton physique', source: 'bouton', etat: 'ok' });
    expect(plate.vibrations).toEqual([]);
  });

  it('un autre membre fait descendre Salon 3 avec un toast', () => {
    const e = magasin();
    e.demoAutreMembre();
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([['Camille a fait descendre Salon 3', 'info']]);
    expect(plate.vibrations).toEqual(['leger']);
    vi.advanceTimersByTime(730);
    expect(e.journal[0]).toMatchObject({ qui: 'Camille', texte: 'Salon 3 · descendre', source: 'android' });
    expect(e.volet('s3')?.derniere?.source).toBe('android');
  });
});

describe('toasts', () => {
  it('quatre toasts laissent les trois derniers, chacun retiré 3,2 s après son arrivée', () => {
    const e = magasin();
    for (const [k, t] of ['un', 'deux', 'trois', 'quatre'].entries()) {
      if (k > 0) vi.advanceTimersByTime(100);
      e.toast(t);
    }
    expect(e.toasts.map((t) => t.texte)).toEqual(['deux', 'trois', 'quatre']);
    expect(e.toasts.map((t) => t.type)).toEqual(['info', 'info', 'info']);
    vi.advanceTimersByTime(2900); // 3200 après « un », 3100 après « deux »
    expect(e.toasts.map((t) => t.texte)).toEqual(['deux', 'trois', 'quatre']);
    vi.advanceTimersByTime(100);
    expect(e.toasts.map((t) => t.texte)).toEqual(['trois', 'quatre']);
    vi.advanceTimersByTime(200);
    expect(e.toasts).toEqual([]);
  });

  it('l’erreur d’une valeur qui n’est pas une erreur dit « Une erreur est survenue. »', () => {
    const e = magasin();
    e.erreur('quelque chose');
    e.erreur(new Error('Précis'));
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([
      ['Une erreur est survenue.', 'erreur'],
      ['Précis', 'erreur'],
    ]);
  });
});

describe('scènes et minuteries de démonstration', () => {
  it('une scène de deux pas lance le second 900 ms après le premier, toast immédiat', () => {
    const e = magasin();
    e.lancerScene('sc3');
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([['Scène « Cinéma » lancée', 'ok']]);
    expect(Object.keys(e.suivis).sort()).toEqual(['s1', 's2']);
    vi.advanceTimersByTime(899);
    expect(e.suivis['s3']).toBeUndefined();
    vi.advanceTimersByTime(1);
    expect(e.suivis['s3']?.etape).toBe(1);
    vi.advanceTimersByTime(3000);
    expect(e.journal.slice(0, 2).map((j) => j.texte)).toEqual([
      'Scène « Cinéma » · Salon 3 descend',
      'Scène « Cinéma » · Baies vitrées descend',
    ]);
  });

  it('une minuterie d’une minute est listée, puis commande avec l’auteur « Minuterie »', () => {
    const e = magasin();
    e.programmerMinuterie({ type: 'piece', id: 'cuisine' }, 'descendre', 1);
    expect(e.minuteries).toEqual([
      { id: 'mi1001', cible: { type: 'piece', id: 'cuisine' }, action: 'descendre', echeance: LUNDI_8H + 60_000 },
    ]);
    expect(e.toasts[0]?.texte).toBe('Cuisine descend dans 1 min');
    vi.advanceTimersByTime(59_999);
    expect(e.minuteries).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(e.minuteries).toEqual([]);
    vi.advanceTimersByTime(230 + 400 + 500);
    expect(e.journal[0]).toMatchObject({ qui: 'Minuterie', texte: 'Minuterie · Cuisine descend', source: 'automatisme' });
  });

  it('une minuterie annulée ne commande rien', () => {
    const e = magasin();
    const journal = e.journal.length;
    e.programmerMinuterie({ type: 'tous' }, 'monter', 2);
    e.annulerMinuterie(e.minuteries[0]!.id);
    expect(e.minuteries).toEqual([]);
    vi.advanceTimersByTime(200_000);
    expect(e.journal).toHaveLength(journal);
    expect(e.suivis).toEqual({});
  });

  it('vider la démonstration annule tout ce qui était en attente', () => {
    const e = magasin();
    e.lancerScene('sc3');
    e.programmerMinuterie({ type: 'tous' }, 'monter', 1);
    e.basculerCarte();
    e.basculerCarte(); // rattrapage de configuration en attente
    e.viderDemo();
    const apres = e.journal.length;
    e.volets.push({ id: 's3', carteId: 'x', canal: 0, nom: 'Serveur', pieceId: 'p', derniere: null });
    vi.advanceTimersByTime(120_000);
    expect(e.journal).toHaveLength(apres);
    expect(e.volets[0]!.derniere).toBeNull();
    expect(e.suivis).toEqual({});
  });
});

describe('configuration et carte de démonstration', () => {
  it('changer l’impulsion et renommer un volet écrit une entrée et applique la version 900 ms plus tard', async () => {
    const e = magasin();
    const ok = await e.reglerCarte('FE-A1B2C3', { impulsionMs: 600, delaiVoletsMs: 400 }, { s1: '  Baie ', s2: '   ', c1: 'Cuisine 1' });
    expect(ok).toBe(true);
    expect(e.journal[0]).toMatchObject({
      type: 'config', source: 'admin', qui: 'Clément', etat: 'ok',
      texte: 'Impulsion 600 ms, « Salon 1 » renommé « Baie »', detail: 'configuration v8',
    });
    expect(e.volets.map((v) => v.nom)).toEqual(['Baie', 'Salon 2', 'Salon 3', 'Cuisine 1', 'Cuisine 2']);
    expect(e.carte?.versionAppliquee).toBe(7);
    vi.advanceTimersByTime(900);
    expect(e.carte?.versionAppliquee).toBe(8);
  });

  it('un réglage sans changement n’écrit rien et réussit ; une carte inconnue ne rend rien', async () => {
    const e = magasin();
    const journal = e.journal.length;
    expect(await e.reglerCarte('FE-A1B2C3', { impulsionMs: 500, delaiVoletsMs: 400 }, { s1: 'Salon 1' })).toBe(true);
    expect(e.journal).toHaveLength(journal);
    expect(await e.reglerCarte('FE-XXXX', { impulsionMs: 1, delaiVoletsMs: 1 }, {})).toBeUndefined();
  });

  it('hors ligne, la version monte sans être appliquée ; de retour, la carte rattrape', () => {
    const e = magasin();
    e.basculerCarte();
    expect(e.journal[0]).toMatchObject({ texte: 'Carte hors ligne', etat: 'erreur', qui: 'Carte FE-A1B2C3', type: 'carte' });
    e.nouvelleConfig('Essai');
    vi.advanceTimersByTime(2000);
    expect([e.carte?.versionConfig, e.carte?.versionAppliquee]).toEqual([8, 7]);
    e.basculerCarte();
    expect(e.journal[0]).toMatchObject({ texte: 'Carte de retour en ligne', etat: 'ok' });
    vi.advanceTimersByTime(899);
    expect(e.carte?.versionAppliquee).toBe(7);
    vi.advanceTimersByTime(1);
    expect(e.carte?.versionAppliquee).toBe(8);
  });

  it('les actions de carte et de firmware ne font rien sans serveur', async () => {
    const e = magasin();
    expect(await e.importerFirmware(new Uint8Array([1, 2]))).toBeNull();
    expect(await e.installerFirmware('FE-A1B2C3', 'f1')).toBe(false);
    expect(await e.actionCarte('FE-A1B2C3', 'redemarrer')).toBe(false);
    expect(await e.adopter('FE-9F8E7D', 'Garage', 'ABC', false)).toBe(true);
    const [attente] = await e.cartesEnAttente();
    expect(attente).toEqual({
      id: 'FE-9F8E7D', modele: 'Arduino Nano ESP32', firmware: '0.1.0', ip: '192.168.1.57',
      preuve_presence: false, vu_le: new Date(LUNDI_8H).toISOString(),
    });
    expect(e.toasts).toEqual([]);
  });
});

describe('automatismes de démonstration', () => {
  it('une règle sans nom est journalisée par sa phrase et monte la version de configuration', async () => {
    const e = magasin();
    const r = { ...e.regles[0]!, id: 'r99', nom: '' , cible: { type: 'piece' as const, id: 'cuisine' }, action: 'descendre' as const };
    expect(await e.sauverRegle(r)).toBe(true);
    expect(e.regles.at(-1)?.id).toBe('r99');
    expect(e.journal[0]).toMatchObject({ texte: 'Règle « Cuisine descend » créée', detail: 'configuration v8' });
    e.supprimerRegle('r99');
    expect(e.journal[0]).toMatchObject({ texte: 'Règle « Cuisine descend » supprimée', detail: 'configuration v9' });
  });

  it('supprimer une période alternative supprime ses règles ; modifier une période garde l’ordre', async () => {
    const e = magasin();
    await e.sauverPeriode({ id: 'p3', nom: 'Garde', debut: '2027-01-10', fin: '2027-01-12', comportement: 'alternatif', aleatoireMin: 0 });
    expect(e.periodes.map((p) => p.id)).toEqual(['p3', 'p2', 'p1']);
    await e.sauverPeriode({ ...e.periodes[2]!, debut: '2026-01-01' });
    expect(e.periodes.map((p) => p.id)).toEqual(['p3', 'p2', 'p1']);
    await e.sauverRegle({ ...e.regles[0]!, id: 'r7', planning: 'periode', periodeId: 'p3' });
    await e.supprimerPeriode('p3');
    expect(e.periodes.map((p) => p.id)).toEqual(['p2', 'p1']);
    expect(e.regles.some((r) => r.id === 'r7')).toBe(false);
    expect(e.journal[0]?.texte).toBe('Période « Garde » supprimée');
  });

  it('suspendre aujourd’hui et réactiver montrent leur toast', async () => {
    const e = magasin();
    await e.suspendreAujourdhui(true);
    expect(e.reglages.suspenduJour).toBe('2027-03-01');
    expect(e.regime.type).toBe('suspendu');
    await e.suspendreAujourdhui(false);
    expect(e.reglages.suspenduJour).toBeNull();
    expect(e.toasts.map((t) => [t.texte, t.type])).toEqual([
      ['Automatismes suspendus pour aujourd’hui', 'info'],
      ['Automatismes réactivés', 'ok'],
    ]);
  });

  it('lever la suspension du jour n’annonce rien tant que les automatismes restent désactivés', async () => {
    const e = magasin();
    await e.desactiverJusqua(LUNDI_8H + 3 * 86_400_000);
    await e.suspendreAujourdhui(true);
    await e.suspendreAujourdhui(false);
    expect(e.reglages.suspenduJour).toBeNull();
    expect(e.regime.type).toBe('suspendu');
    expect(e.toasts.map((t) => t.texte)).toEqual(['Automatismes suspendus pour aujourd’hui']);
    await e.desactiverJusqua(null);
    await e.suspendreAujourdhui(false);
    expect(e.toasts.map((t) => t.texte)).toEqual(['Automatismes suspendus pour aujourd’hui', 'Automatismes réactivés']);
  });
});

describe('personnes de démonstration', () => {
  it('une invitation a un code FE-XXXX-XXXX de l’alphabet et vaut 48 heures', async () => {
    vi.mocked(Math.random).mockRestore();
    const e = magasin();
    const code = await e.creerInvitation('admin');
    expect(code).toMatch(new RegExp(`^FE-[${ALPHABET_INVITATION}]{4}-[${ALPHABET_INVITATION}]{4}$`));
    expect(e.invitations.at(-1)).toEqual({ id: `i${LUNDI_8H}`, code, role: 'admin', expireLe: LUNDI_8H + 172_800_000 });
  });

  it('retirer un membre le journalise comme information du membre connecté', async () => {
    const e = magasin();
    await e.retirerMembre('m3');
    expect(e.membres.map((m) => m.id)).toEqual(['m1', 'm2', 'm4']);
    expect(e.journal[0]).toMatchObject({ texte: 'Léo a été retiré du foyer', etat: 'info', qui: 'Clément', type: 'membre', source: 'admin' });
  });

  it('le second facteur de démonstration donne la configuration et les dix codes fixes', async () => {
    const e = magasin();
    const config = await e.totpInitier();
    expect(config?.uri).toBe(`otpauth://totp/Tarvane:demo?secret=${config?.secret}&issuer=Tarvane`);
    expect(config?.secret).toMatch(/^[A-Z0-9]{16}$/);
    expect(await e.totpInitier()).toEqual(config);
    expect(await e.totpDesactiver('000000')).toBe(true);
    expect(e.moi?.totp).toBe(false);
    const codes = await e.totpActiver('123456');
    expect(codes).toHaveLength(10);
    for (const c of codes ?? []) expect(c).toMatch(/^[A-Z0-9]{4}-[A-Z0-9]{4}$/);
    expect(await e.totpActiver('123456')).toEqual(codes);
    expect(e.moi?.totp).toBe(true);
  });
});

describe('foyer de démonstration chargé à l’entrée', () => {
  it('sans données, le magasin part vide avec les réglages et préférences de la démonstration, et l’entrée le remplit', async () => {
    const s = installerStockage();
    const e = new EtatApplication();
    const neuf = donneesDemo();
    expect([e.cartes, e.volets, e.membres, e.journal, e.jetons, e.moi]).toEqual([[], [], [], [], [], undefined]);
    expect([e.reglages, e.prefsNotif]).toEqual([neuf.reglages, neuf.prefsNotif]);
    await e.connecter();
    expect([e.connecte, lu(s, 'fv.connecte'), lu(s, 'fv.mode')]).toEqual([true, true, 'demo']);
    expect(e.volets).toEqual(neuf.volets);
    expect(e.membres).toEqual(neuf.membres);
    expect(e.jetons).toHaveLength(1);
  });

  it('une fois le foyer chargé, l’entrée est faite avant même que sa promesse ne se tienne', async () => {
    installerStockage();
    await new EtatApplication().chargerDemo();
    const e = new EtatApplication();
    void e.connecter();
    expect(e.connecte).toBe(true);
    expect(e.volets).toHaveLength(5);
  });
});

describe('retour en démonstration', () => {
  it('recharge tout le foyer de démonstration après une session serveur', async () => {
    const e = magasin({ 'fv.connecte': false, 'fv.mode': 'serveur' });
    e.membres = [];
    e.foyer.nom = 'Chez Martin';
    e.reglages.ville = 'Brest';
    e.doubleEnvoi = false;
    e.grasseMatinee = { jour: '2027-03-02', heure: '10:00' };
    e.firmwares = [{ id: 'f', version: '1', materiel: 'x', taille: 1 }];
    await e.connecter();
    const neuf = donneesDemo();
    expect(e.mode).toBe('demo');
    expect(e.volets).toEqual(neuf.volets);
    expect(e.membres).toEqual(neuf.membres);
    expect(e.journal).toEqual(neuf.journal);
    expect(e.regles).toEqual(neuf.regles);
    expect(e.scenes).toEqual(neuf.scenes);
    expect(e.reglages).toEqual(neuf.reglages);
    expect(e.foyer).toEqual({ nom: 'Maison', totpObligatoire: false });
    expect([e.doubleEnvoi, e.grasseMatinee, e.firmwares, e.jetons.length]).toEqual([true, null, [], 1]);
  });

  it('une démonstration vidée par une connexion échouée est rechargée à l’entrée suivante', async () => {
    const e = magasin();
    e.viderDemo();
    expect(e.mode).toBe('demo');
    await e.connecter();
    expect(e.volets).toHaveLength(5);
  });
});

describe('mode serveur sans session', () => {
  it('les actions échouent avec une erreur claire au lieu de simuler un succès', async () => {
    const e = magasin({ 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': 'https://nas.exemple' });
    e.volets.push({ id: 'v1', carteId: 'c', canal: 0, nom: 'V', pieceId: 'p', derniere: null });
    e.commander({ type: 'volet', id: 'v1' }, 'monter');
    expect(e.suivis['v1']).toMatchObject({ etape: 1, erreur: true });
    expect(await e.changerMotDePasse('a', 'b')).toBe(false);
    expect(await e.totpActiver('123456')).toBeNull();
    expect(await e.creerInvitation('membre')).toBeNull();
    expect(await e.reglerPlanif({ ville: 'Brest' })).toBe(false);
    expect(e.reglages.ville).not.toBe('Brest');
    expect(e.toasts.map((t) => t.texte)).toEqual([MESSAGE_SANS_SESSION, MESSAGE_SANS_SESSION, MESSAGE_SANS_SESSION]);
    expect(e.toasts.every((t) => t.type === 'erreur')).toBe(true);
    e.demoBoutonPhysique();
    e.basculerCarte();
    expect(plate.vibrations).toEqual(['leger', 'erreur']);
  });
});
