/**
 * L’instance unique du magasin principal, créée au chargement de la page. Le foyer de
 * démonstration arrive avec son propre script quand on entre dans la démonstration (ou,
 * pour une session de démonstration gardée, avant que le cadre ne s’affiche).
 */
import { EtatApplication } from './EtatApplication.svelte';

export const etat = new EtatApplication();
