// The settings screen's row texts and the making of access tokens.
import { describe, expect, it } from 'vitest';
import type { JetonAcces, SessionAppareil } from '../../serveur/enregistrements';
import {
  ALPHABET_JETON,
  PARTIES_AVATAR,
  badgeProfil,
  enregistrementJeton,
  ligneJeton,
  ligneMaj,
  lignePerso,
  ligneSession,
  optionsAvatar,
  texteConnexion,
  tirerJeton,
} from './reglages';

const MAINTENANT = Date.UTC(2026, 11, 31, 12, 0, 0);
const HEURE = 3_600_000;

function session(champs: Partial<SessionAppareil>): SessionAppareil {
  return { id: 's', appareil: 'Pixel 8', client: 'android', lieu: 'Lyon', derniereActivite: MAINTENANT, courante: false, ...champs };
}

describe('row texts', () => {
  it.each([
    ['the current device', session({ courante: true }), 'Lyon · cet appareil'],
    ['another device', session({ derniereActivite: MAINTENANT - 2 * HEURE }), 'Lyon · actif il y a 2 heures'],
    ['a device without a place', session({ lieu: '', derniereActivite: MAINTENANT - 2 * HEURE }), ' · actif il y a 2 heures'],
  ])('device session: %s', (_cas, s, attendu) => {
    expect(ligneSession(s, MAINTENANT)).toBe(attendu);
  });

  it.each([
    [{ cree: MAINTENANT - 12 * 24 * HEURE, utilise: MAINTENANT - 20 * HEURE }, 'Créé il y a 12 jours · utilisé il y a 20 heures'],
    [{ cree: MAINTENANT, utilise: 0 }, 'Créé à l’instant · jamais utilisé'],
  ])('access token %#', (temps, attendu) => {
    const j: JetonAcces = { id: 'j1', nom: 'x', ...temps };
    expect(ligneJeton(j, MAINTENANT)).toBe(attendu);
  });

  it.each([
    ['disponible', { version: '0.9.0' }, 'Version 0.9.0 disponible'],
    ['disponible', null, 'Rechercher une mise à jour'],
    ['a-jour', null, 'À jour'],
    ['erreur', { version: '0.9.0' }, 'Rechercher une mise à jour'],
    ['verification', null, 'Rechercher une mise à jour'],
    [undefined, undefined, 'Rechercher une mise à jour'],
  ] as const)('update row in state %s', (etat, dispo, attendu) => {
    expect(ligneMaj(etat, dispo)).toBe(attendu);
  });

  it('profile badge, personalisation line and connection line', () => {
    expect(badgeProfil('admin', 'Maison')).toBe('Admin · Foyer Maison');
    expect(badgeProfil('membre', 'Maison')).toBe('Membre · Foyer Maison');
    expect(lignePerso(null)).toBe('Couleurs, polices, tailles, disposition de l’accueil, onglets et préréglages');
    expect(lignePerso({ nom: 'Forêt' })).toBe(
      'Couleurs, polices, tailles, disposition de l’accueil, onglets et préréglages · Forêt',
    );
    expect(texteConnexion('https://maison.exemple:8443', 'page.exemple', 'Maison')).toBe(
      'Connecté au serveur https://maison.exemple:8443 · foyer Maison',
    );
    // On the web the session has no address of its own: the page's host is named.
    expect(texteConnexion('', 'page.exemple', 'Maison')).toBe('Connecté au serveur page.exemple · foyer Maison');
  });

  it('every option of a colour part has its colour', () => {
    for (const p of PARTIES_AVATAR.filter((x) => x.couleurs)) {
      for (const o of optionsAvatar(p.champ)) expect(p.couleurs![o.cle], `${p.champ}.${o.cle}`).toMatch(/^#[0-9A-Fa-f]{6}$/);
    }
  });
});

describe('access tokens', () => {
  it('are fev_ and 32 characters of the alphabet, from a secure source', () => {
    const vus = new Set<string>();
    for (let i = 0; i < 200; i++) {
      const j = tirerJeton();
      expect(j).toMatch(/^fev_[abcdefghijkmnpqrstuvwxyz23456789]{32}$/);
      vus.add(j);
    }
    expect(vus.size).toBe(200);
  });

  it('map each byte to the alphabet by its low five bits, so every character is equally likely', () => {
    const octets = (decalage: number) => (o: Uint8Array) => o.map((_, i) => i + decalage);
    for (const decalage of [0, 32, 96, 224]) expect(tirerJeton(octets(decalage))).toBe('fev_' + ALPHABET_JETON);
  });

  it('are listed by a record that holds no token text', () => {
    expect(enregistrementJeton('', 1000)).toEqual({ id: 'j1000', nom: 'Nouveau jeton', cree: 1000, utilise: 0 });
    expect(enregistrementJeton('  Raccourci ', 5).nom).toBe('  Raccourci ');
  });
});
