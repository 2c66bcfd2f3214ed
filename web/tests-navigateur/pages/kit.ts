// Mounts a few kit components for the browser suites and exposes what they report.
import { mount } from 'svelte';
import BoutonCommande from '../../src/kit/BoutonCommande.svelte';
import DeuxFeuilles from '../../src/kit/temoins/DeuxFeuilles.svelte';
import { plateforme } from '../../src/kit/plateforme';

declare global {
  interface Window {
    essai: { plateforme: string; envois: number; pret: boolean };
  }
}

window.essai = { plateforme, envois: 0, pret: false };
const parametres = new URLSearchParams(location.search);
// Inside an area that handles its own gestures the browser never takes a touch over.
if (parametres.has('sansdefilement')) document.getElementById('bouton')!.style.touchAction = 'none';
mount(BoutonCommande, {
  target: document.getElementById('bouton')!,
  props: { action: 'monter', libelle: 'Tout monter', maintien: true, grand: true, lancer: () => window.essai.envois++ },
});
if (parametres.has('feuilles')) {
  mount(DeuxFeuilles, { target: document.getElementById('feuilles')! });
}
window.essai.pret = true;
