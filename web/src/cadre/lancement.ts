// The page's start-up, in order: the platform and motion flags (the kit's
// module), the appearance store, the demonstration household and the main
// store, then the root component mounted into the element "app".
import { mount } from 'svelte';
import '../kit/plateforme';
import '../apparence/apparence.svelte';
import '../etat/etat';
import CadreApplication from './CadreApplication.svelte';
import { brancherMisesAJour, type VerificateurMisesAJour } from './demarrage';

export interface OptionsLancement {
  /** The update store, created before the frame mounts; the start routine starts its checks. */
  misesAJour?: VerificateurMisesAJour;
}

/** Mounts the application into `cible` (the element "app" by default); null when there is none. */
export function lancerApplication(
  cible: Element | null = document.getElementById('app'),
  options: OptionsLancement = {},
) {
  if (!cible) return null;
  if (options.misesAJour) brancherMisesAJour(options.misesAJour);
  return mount(CadreApplication, { target: cible });
}
