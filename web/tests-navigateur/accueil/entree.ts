// The real frame with the main and appearance stores, which the tests drive
// through `window.tarvane`.
import { mount } from 'svelte';
import CadreApplication from '../../src/cadre/CadreApplication.svelte';
import { etat } from '../../src/etat/etat';
import { apparence } from '../../src/apparence/apparence.svelte';

(window as unknown as { tarvane: unknown }).tarvane = { etat, apparence };
const cible = document.getElementById('app');
if (cible) mount(CadreApplication, { target: cible });
