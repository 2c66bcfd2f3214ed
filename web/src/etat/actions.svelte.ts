/**
 * Les actions du magasin principal que seuls les écrans du planning, des cartes, du foyer et
 * des réglages demandent : un script à part, que le premier affichage n’attend pas. Le
 * magasin garde leur interface publique (`EtatApplication`) et les appelle avec son `Interne`.
 */
import { ErreurApi, segment } from '../serveur/api';
import { estObjet, permissionsVersServeur, versCarte, type Json, type Membre } from '../serveur/enregistrements';
import type { CarteEnAttente, MajCarte, PaquetFirmware } from '../serveur/journal';
import type { GrasseMatinee, Periode, ReglagesPlanning, Regle, Scene } from '../kit/typesPlanning';
import type { DescriptionAvatar } from '../kit/avatar';
import { cleJour, desactiveAvant, heureVersMinutes } from '../kit/calendrier';
import type { LiaisonServeur } from '../serveur/liaison';
import { chargerDonneesDemo, type ActionCarte, type Interne } from './EtatApplication.svelte';

export async function reglerPlanif(magasin: Interne, changements: Partial<ReglagesPlanning>): Promise<boolean> {
  const etat = magasin.etat;
  const avant = $state.snapshot(etat.reglages) as ReglagesPlanning;
  const donnes = Object.fromEntries(
    Object.entries(changements).filter(([, v]) => v !== undefined),
  ) as Partial<ReglagesPlanning>;
  const cles = Object.keys(donnes) as (keyof ReglagesPlanning)[];
  Object.assign(etat.reglages, donnes);
  if (magasin.demo()) return true;
  try {
    const { s, p } = magasin.planning();
    const { reglagesVersServeur } = await import('../serveur/enregistrementsPlanning');
    await p.regler(reglagesVersServeur(donnes));
    await s.rafraichirApercu();
    return true;
  } catch (e) {
    // Ne reviennent que les clés de ce changement, et seulement si personne ne les a changées depuis.
    const r = etat.reglages as unknown as Record<string, unknown>;
    for (const k of cles) {
      if (Object.is(r[k], donnes[k])) r[k] = avant[k];
    }
    etat.erreur(e);
    return false;
  }
}

export async function suspendreAujourdhui(magasin: Interne, oui: boolean): Promise<void> {
  const etat = magasin.etat;
  const ok = await etat.reglerPlanif({ suspenduJour: oui ? cleJour(new Date()) : null });
  if (!ok) return;
  if (oui) etat.toast('Automatismes suspendus pour aujourd’hui', 'info');
  // Lifting today's suspension reactivates nothing while automations stay off
  // until a later instant: the suspension goes without an announcement.
  else if (!desactiveAvant(etat.reglages, Date.now())) etat.toast('Automatismes réactivés', 'ok');
}

export async function definirGrasseMatinee(magasin: Interne, g: GrasseMatinee | null): Promise<void> {
  const etat = magasin.etat;
  const avant = etat.grasseMatinee ? $state.snapshot(etat.grasseMatinee) : null;
  etat.grasseMatinee = g ? { jour: g.jour, heure: g.heure } : null;
  const ecrite = etat.grasseMatinee;
  if (magasin.demo()) return;
  try {
    const { s, p } = magasin.planning();
    await p.regler({ grasse_jour: g ? g.jour : null, grasse_minute: g ? heureVersMinutes(g.heure) : null });
    await s.rafraichirApercu();
  } catch (e) {
    if (etat.grasseMatinee === ecrite) etat.grasseMatinee = avant;
    etat.erreur(e);
  }
}

export async function definirDoubleEnvoi(magasin: Interne, valeur: boolean): Promise<void> {
  const etat = magasin.etat;
  etat.doubleEnvoi = valeur;
  if (magasin.demo()) return;
  try {
    await magasin.planning().p.regler({ double_envoi: valeur });
  } catch (e) {
    if (etat.doubleEnvoi === valeur) etat.doubleEnvoi = !valeur;
    etat.erreur(e);
  }
}

/** Sends one planning change, then reloads the planning; a failure is shown and gives false. */
async function changerPlanning(
  magasin: Interne,
  changer: (p: NonNullable<LiaisonServeur['planning']>) => Promise<unknown>,
): Promise<boolean> {
  const etat = magasin.etat;
  try {
    const { s, p } = magasin.planning();
    await changer(p);
    await s.chargerPlanning();
    return true;
  } catch (e) {
    etat.erreur(e);
    return false;
  }
}

function nomRegle(magasin: Interne, r: Regle): string {
  const etat = magasin.etat;
  return r.nom || etat.phrase(r.cible, r.action);
}

export async function sauverRegle(magasin: Interne, regle: Regle): Promise<boolean> {
  const etat = magasin.etat;
  const i = etat.regles.findIndex((r) => r.id === regle.id);
  if (magasin.demo()) {
    if (i >= 0) etat.regles[i] = regle;
    else etat.regles.push(regle);
    etat.nouvelleConfig(`Règle « ${nomRegle(magasin, regle)} » ${i >= 0 ? 'modifiée' : 'créée'}`);
    return true;
  }
  return changerPlanning(magasin, (p) => p.sauverRegle(regle, i < 0));
}

/** Removes the rule at once; true once the server (or the demonstration) has deleted it. */
export async function supprimerRegle(magasin: Interne, id: string): Promise<boolean> {
  const etat = magasin.etat;
  const i = etat.regles.findIndex((r) => r.id === id);
  const retiree = i >= 0 ? $state.snapshot(etat.regles[i]) : undefined;
  if (i >= 0) etat.regles.splice(i, 1);
  if (magasin.demo()) {
    if (retiree) etat.nouvelleConfig(`Règle « ${nomRegle(magasin, retiree as Regle)} » supprimée`);
    return true;
  }
  let s: LiaisonServeur;
  try {
    const planning = magasin.planning();
    s = planning.s;
    await planning.p.supprimerRegle(id);
  } catch (e) {
    // Refusée : la règle existe toujours, elle revient à sa place.
    if (retiree && !etat.regles.some((r) => r.id === id)) {
      etat.regles.splice(Math.min(i, etat.regles.length), 0, retiree as Regle);
    }
    etat.erreur(e);
    return false;
  }
  try {
    await s.chargerPlanning();
  } catch (e) {
    etat.erreur(e);
  }
  return true;
}

export async function sauverPeriode(magasin: Interne, periode: Periode): Promise<boolean> {
  const etat = magasin.etat;
  const i = etat.periodes.findIndex((p) => p.id === periode.id);
  if (magasin.demo()) {
    if (i >= 0) etat.periodes[i] = periode;
    else {
      etat.periodes.push(periode);
      etat.periodes.sort((a, b) => (a.debut < b.debut ? -1 : a.debut > b.debut ? 1 : 0));
    }
    etat.nouvelleConfig(`Période « ${periode.nom} » ${i >= 0 ? 'modifiée' : 'créée'}`);
    return true;
  }
  return changerPlanning(magasin, (p) => p.sauverPeriode(periode, i < 0));
}

export async function supprimerPeriode(magasin: Interne, id: string): Promise<void> {
  const etat = magasin.etat;
  if (magasin.demo()) {
    const periode = etat.periodes.find((p) => p.id === id);
    etat.periodes = etat.periodes.filter((p) => p.id !== id);
    etat.regles = etat.regles.filter((r) => !(r.planning === 'periode' && r.periodeId === id));
    if (periode) etat.nouvelleConfig(`Période « ${periode.nom} » supprimée`);
    return;
  }
  await changerPlanning(magasin, (p) => p.supprimerPeriode(id));
}

export async function sauverScene(magasin: Interne, scene: Scene): Promise<boolean> {
  const etat = magasin.etat;
  const i = etat.scenes.findIndex((s) => s.id === scene.id);
  if (magasin.demo()) {
    if (i >= 0) etat.scenes[i] = scene;
    else etat.scenes.push(scene);
    return true;
  }
  return changerPlanning(magasin, (p) => p.sauverScene(scene, i < 0));
}

export async function supprimerScene(magasin: Interne, id: string): Promise<void> {
  const etat = magasin.etat;
  if (!magasin.demo()) {
    try {
      await magasin.planning().p.supprimerScene(id);
    } catch (e) {
      etat.erreur(e);
      return;
    }
  }
  etat.scenes = etat.scenes.filter((s) => s.id !== id);
}

export async function reglerCarte(
  magasin: Interne,
  id: string,
  reglage: { impulsionMs: number; delaiVoletsMs: number },
  noms: Record<string, string>,
): Promise<boolean | undefined> {
  const etat = magasin.etat;
  const c = etat.cartes.find((x) => x.id === id);
  if (!c) return undefined;
  const aRenommer = etat.volets
    .filter((v) => v.carteId === id)
    .map((v) => ({ v, nom: (noms[v.id] ?? '').trim() }))
    .filter((x) => x.nom !== '' && x.nom !== x.v.nom);

  if (magasin.demo()) {
    const changements: string[] = [];
    if (reglage.impulsionMs !== c.impulsionMs) changements.push(`impulsion ${reglage.impulsionMs} ms`);
    if (reglage.delaiVoletsMs !== c.delaiVoletsMs) changements.push(`délai entre volets ${reglage.delaiVoletsMs} ms`);
    c.impulsionMs = reglage.impulsionMs;
    c.delaiVoletsMs = reglage.delaiVoletsMs;
    for (const { v, nom } of aRenommer) {
      changements.push(`« ${v.nom} » renommé « ${nom} »`);
      v.nom = nom;
    }
    if (changements.length > 0) {
      const texte = changements.join(', ');
      etat.nouvelleConfig(texte.charAt(0).toUpperCase() + texte.slice(1));
    }
    return true;
  }
  try {
    const s = magasin.session();
    const r = await s.api.patch(`${s.base}/cartes/${segment(id)}`, {
      impulsion_ms: reglage.impulsionMs,
      delai_volets_ms: reglage.delaiVoletsMs,
    });
    // Each accepted change is held at once: when a later rename is refused, the
    // board and the shutters show what the server holds.
    if (estObjet(r)) Object.assign(c, versCarte(r));
    for (const { v, nom } of aRenommer) {
      await s.api.patch(`${s.base}/volets/${segment(v.id)}`, { nom });
      v.nom = nom;
    }
    return true;
  } catch (e) {
    etat.erreur(e);
    return false;
  }
}

export async function chargerFirmwares(magasin: Interne, carteId?: string): Promise<void> {
  const etat = magasin.etat;
  if (magasin.demo()) return;
  try {
    const s = magasin.session();
    const liste: unknown = await s.api.get(`${s.base}/firmwares`);
    etat.firmwares = Array.isArray(liste) ? (liste as PaquetFirmware[]) : [];
    if (carteId !== undefined) {
      const maj: unknown = await s.api.get(`${s.base}/cartes/${segment(carteId)}/mise-a-jour`);
      if (estObjet(maj) && Object.keys(maj).length > 0) etat.majs = { ...etat.majs, [carteId]: maj as MajCarte };
    }
  } catch (e) {
    etat.erreur(e);
  }
}

export async function importerFirmware(
  magasin: Interne,
  fichier: Blob | ArrayBuffer | Uint8Array,
): Promise<PaquetFirmware | null> {
  const etat = magasin.etat;
  if (magasin.demo()) return null;
  try {
    const s = magasin.session();
    const paquet = await s.api.post<PaquetFirmware>(`${s.base}/firmwares`, fichier);
    await etat.chargerFirmwares();
    return paquet;
  } catch (e) {
    etat.erreur(e);
    return null;
  }
}

export async function supprimerFirmware(magasin: Interne, id: string): Promise<void> {
  const etat = magasin.etat;
  if (magasin.demo()) return;
  try {
    const s = magasin.session();
    await s.api.supprimer(`${s.base}/firmwares/${segment(id)}`);
    etat.firmwares = etat.firmwares.filter((f) => f.id !== id);
  } catch (e) {
    etat.erreur(e);
  }
}

export async function installerFirmware(
  magasin: Interne,
  carteId: string,
  paquetId: string,
  autoriserAnterieure = false,
): Promise<boolean | 'version_anterieure'> {
  const etat = magasin.etat;
  if (magasin.demo()) return false;
  try {
    const s = magasin.session();
    const maj = await s.api.post<MajCarte>(`${s.base}/cartes/${segment(carteId)}/mise-a-jour`, {
      firmware_id: paquetId,
      autoriser_version_anterieure: autoriserAnterieure,
    });
    etat.majs = { ...etat.majs, [carteId]: maj };
    return true;
  } catch (e) {
    etat.erreur(e);
    return e instanceof ErreurApi && e.motif === 'version_anterieure' ? 'version_anterieure' : false;
  }
}

export async function actionCarte(magasin: Interne, carteId: string, action: ActionCarte): Promise<boolean> {
  const etat = magasin.etat;
  if (magasin.demo()) return false;
  try {
    const s = magasin.session();
    await s.api.post(`${s.base}/cartes/${segment(carteId)}/actions`, { action });
    return true;
  } catch (e) {
    etat.erreur(e);
    return false;
  }
}

export async function cartesEnAttente(magasin: Interne): Promise<CarteEnAttente[]> {
  const etat = magasin.etat;
  if (magasin.demo()) return [(await chargerDonneesDemo()).carteEnAttenteDemo()];
  try {
    const s = magasin.session();
    const liste: unknown = await s.api.get(`${s.base}/cartes/en-attente`);
    return Array.isArray(liste) ? (liste as CarteEnAttente[]) : [];
  } catch (e) {
    etat.erreur(e);
    return [];
  }
}

export async function adopter(
  magasin: Interne,
  carteId: string,
  nom: string,
  code: string,
  preuvePresence: boolean,
): Promise<boolean> {
  const etat = magasin.etat;
  if (magasin.demo()) return true;
  try {
    const s = magasin.session();
    await s.api.post(`${s.base}/cartes/${segment(carteId)}/adopter`, {
      nom,
      code,
      exiger_preuve_presence: preuvePresence,
    });
    await etat.recharger();
    return true;
  } catch (e) {
    etat.erreur(e);
    return false;
  }
}

export async function creerInvitation(magasin: Interne, role: 'membre' | 'admin'): Promise<string | null> {
  const etat = magasin.etat;
  if (magasin.demo()) {
    const code = (await chargerDonneesDemo()).codeInvitation();
    const maintenant = Date.now();
    etat.invitations.push({ id: `i${maintenant}`, code, role, expireLe: maintenant + 172_800_000 });
    return code;
  }
  try {
    const s = magasin.session();
    const r = await s.api.post<Json>(`${s.base}/invitations`, { role });
    const inv = s.versInvitation(estObjet(r) ? r : {});
    etat.invitations.push(inv);
    return estObjet(r) && typeof r['code'] === 'string' ? r['code'] : inv.code;
  } catch (e) {
    etat.erreur(e);
    return null;
  }
}

export async function revoquerInvitation(magasin: Interne, id: string): Promise<void> {
  const etat = magasin.etat;
  if (!magasin.demo()) {
    try {
      const s = magasin.session();
      await s.api.supprimer(`${s.base}/invitations/${segment(id)}`);
    } catch (e) {
      etat.erreur(e);
      return;
    }
  }
  etat.invitations = etat.invitations.filter((i) => i.id !== id);
}

export async function modifierFoyer(
  magasin: Interne,
  changements: { nom?: string; totpObligatoire?: boolean },
): Promise<boolean> {
  const etat = magasin.etat;
  if (magasin.demo()) {
    if (changements.nom !== undefined) etat.foyer.nom = changements.nom;
    if (changements.totpObligatoire !== undefined) etat.foyer.totpObligatoire = changements.totpObligatoire;
    return true;
  }
  try {
    const s = magasin.session();
    const corps: Json = {};
    if (changements.nom !== undefined) corps['nom'] = changements.nom;
    if (changements.totpObligatoire !== undefined) corps['totp_obligatoire'] = changements.totpObligatoire;
    const r: unknown = await s.api.patch(s.base, corps);
    if (estObjet(r)) {
      if (typeof r['nom'] === 'string') etat.foyer.nom = r['nom'];
      if (typeof r['totp_obligatoire'] === 'boolean') etat.foyer.totpObligatoire = r['totp_obligatoire'];
    }
    return true;
  } catch (e) {
    etat.erreur(e);
    return false;
  }
}

export async function enregistrerMembre(magasin: Interne, membre: Membre, roleAvant: Membre['role']): Promise<boolean> {
  const etat = magasin.etat;
  if (magasin.demo()) return true;
  try {
    const s = magasin.session();
    const corps: Json = { permissions: permissionsVersServeur($state.snapshot(membre.permissions) as Membre['permissions']) };
    if (membre.role !== roleAvant) corps['role'] = membre.role;
    const r: unknown = await s.api.patch(`${s.base}/membres/${segment(membre.id)}`, corps);
    if (estObjet(r)) Object.assign(membre, s.versMembre(r));
    return true;
  } catch (e) {
    etat.erreur(e);
    // Le foyer revient tel que le serveur le tient, ce qui défait la modification en place.
    await etat.recharger();
    return false;
  }
}

export async function retirerMembre(magasin: Interne, id: string): Promise<void> {
  const etat = magasin.etat;
  if (!magasin.demo()) {
    try {
      const s = magasin.session();
      await s.api.supprimer(`${s.base}/membres/${segment(id)}`);
    } catch (e) {
      etat.erreur(e);
      return;
    }
  }
  const retire = etat.membres.find((m) => m.id === id);
  etat.membres = etat.membres.filter((m) => m.id !== id);
  if (magasin.demo()) {
    etat.ajouterJournal({
      source: 'admin',
      qui: etat.moi?.nom ?? '',
      type: 'membre',
      texte: `${retire?.nom ?? 'Un membre'} a été retiré du foyer`,
      etat: 'info',
    });
  }
}

export async function revoquerSession(magasin: Interne, id: string): Promise<void> {
  const etat = magasin.etat;
  if (!magasin.demo()) {
    try {
      await magasin.session().api.supprimer(`/api/v1/moi/sessions/${segment(id)}`);
    } catch (e) {
      etat.erreur(e);
      return;
    }
  }
  etat.sessions = etat.sessions.filter((s) => s.id !== id);
}

export async function modifierAvatar(magasin: Interne, avatar: DescriptionAvatar): Promise<boolean> {
  const etat = magasin.etat;
  const m = etat.membres.find((x) => x.moi);
  if (!m) return false;
  const avant = $state.snapshot(m.avatar) as DescriptionAvatar;
  m.avatar = { ...avatar };
  const ecrit = m.avatar;
  if (magasin.demo()) return true;
  try {
    await magasin.session().api.patch('/api/v1/moi', { avatar: { ...avatar } });
    return true;
  } catch (e) {
    if (m.avatar === ecrit) m.avatar = avant;
    etat.erreur(e);
    return false;
  }
}

export async function changerMotDePasse(magasin: Interne, actuel: string, nouveau: string): Promise<boolean> {
  const etat = magasin.etat;
  if (magasin.demo()) return true;
  try {
    await magasin.session().api.post('/api/v1/moi/mot-de-passe', { actuel, nouveau });
    etat.sessions = etat.sessions.filter((s) => s.courante);
    return true;
  } catch (e) {
    etat.erreur(e);
    return false;
  }
}

export async function totpDesactiver(magasin: Interne, code: string): Promise<boolean> {
  const etat = magasin.etat;
  if (!magasin.demo()) {
    try {
      await magasin.session().api.post('/api/v1/moi/totp/desactiver', { code });
    } catch (e) {
      etat.erreur(e);
      return false;
    }
  }
  const m = etat.moi;
  if (m) m.totp = false;
  return true;
}
