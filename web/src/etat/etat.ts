/** L’instance unique du magasin principal, créée au chargement de la page depuis le foyer de démonstration. */
import { EtatApplication } from './EtatApplication.svelte';
import { donneesDemo } from './donneesDemo';

export const etat = new EtatApplication(donneesDemo());
