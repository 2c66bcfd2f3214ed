// What the page's script hands the start routine: the update store, whose checks start
// with the first session, and the store with its sheet for the home screen's banner.
import type { OptionsLancement } from '../cadre/lancement';
import FeuilleMisesAJour from './FeuilleMisesAJour.svelte';
import { majApplication } from './MajApplication.svelte';

export const OPTIONS_MISES_A_JOUR: OptionsLancement = {
  misesAJour: majApplication,
  annonceMisesAJour: { magasin: majApplication, feuille: FeuilleMisesAJour },
};
