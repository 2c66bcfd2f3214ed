/**
 * Réglages du planning et préférences de notification du foyer de démonstration : le
 * magasin en part aussi avant d’avoir chargé ce foyer, et une session serveur garde ces
 * préférences (elles ne vivent que dans la page).
 */
import type { PrefsNotif } from '../serveur/enregistrements';
import type { ReglagesPlanning } from '../kit/typesPlanning';

export function reglagesDemo(): ReglagesPlanning {
  return {
    ville: 'Lyon',
    latitude: 45.764,
    longitude: 4.8357,
    reference: 'officiel',
    alsaceMoselle: false,
    feries: 'dimanche',
    suspenduJour: null,
    desactiveJusqua: null,
    rattrapage: false,
  };
}

export function prefsNotifDemo(): PrefsNotif {
  return {
    automatismes: false,
    autresMembres: true,
    carteHorsLigne: true,
    miseAJour: true,
    nouvelleConnexion: true,
    rappelSoir: true,
  };
}
