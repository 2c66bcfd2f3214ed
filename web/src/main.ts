import { mount } from 'svelte';
import Accueil from './Accueil.svelte';

const cible = document.getElementById('app');
if (cible) mount(Accueil, { target: cible });
