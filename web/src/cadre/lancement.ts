// The page's start-up, in order: the platform and motion flags (the kit's
// module); inside the Android host, its bridge and plugins, loaded as their own
// script that no other host fetches; the appearance store; the main store (the
// demonstration household is a script of its own, loaded first only for a
// stored demonstration session); then the root component mounted into the
// element "app".
import { mount } from 'svelte';
import { hoteAndroid, plateforme } from '../kit/plateforme';
import '../apparence/apparence.svelte';
import { etat } from '../etat/etat';
import CadreApplication from './CadreApplication.svelte';
import { brancherMisesAJour, verificateurDiffere, type VerificateurMisesAJour } from './demarrage';
import { brancherAnnonce, brancherAnnonceDifferee, type AnnonceMisesAJour } from './annonceMisesAJour';

if (plateforme === 'android') void hoteAndroid().catch(() => {});

export interface OptionsLancement {
  /** The update store; the start routine starts its checks. */
  misesAJour?: VerificateurMisesAJour;
  /** The update store as the home screen announces a newer version, and the sheet it opens. */
  annonceMisesAJour?: AnnonceMisesAJour;
}

/**
 * Mounts the application into `cible` (the element "app" by default); null when there is none.
 * The options may come later, with a script of their own: the start routine's update checks
 * then start once they are there, and the frame shows no screen before they are.
 */
export function lancerApplication(
  cible: Element | null = document.getElementById('app'),
  options: OptionsLancement | Promise<OptionsLancement> = {},
) {
  if (!cible) return null;
  if (options instanceof Promise) {
    brancherMisesAJour(verificateurDiffere(options.then((o) => o.misesAJour ?? null)));
    brancherAnnonceDifferee(options.then((o) => o.annonceMisesAJour ?? null));
  } else {
    if (options.misesAJour) brancherMisesAJour(options.misesAJour);
    if (options.annonceMisesAJour) brancherAnnonce(options.annonceMisesAJour);
  }
  // A stored demonstration session opens at once on its household: its data comes first.
  if (etat.connecte && etat.mode === 'demo') {
    return etat
      .chargerDemo()
      .catch(() => {})
      .then(() => mount(CadreApplication, { target: cible }));
  }
  return mount(CadreApplication, { target: cible });
}
