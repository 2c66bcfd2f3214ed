// The application as the page's script starts it, for the frame's browser
// tests, plus a handle on the stores and a way to open real sheets.
import { mount, unmount } from 'svelte';
import { lancerApplication } from '../../src/cadre/lancement';
import { etat } from '../../src/etat/etat';
import { apparence } from '../../src/apparence/apparence.svelte';
import Feuille from '../../src/kit/Feuille.svelte';

lancerApplication();

function ouvrirFeuille(titre: string): void {
  const instance = mount(Feuille, {
    target: document.body,
    props: { titre, fermer: () => void unmount(instance) },
  });
}

Object.assign(window, { __cadre: { etat, apparence, ouvrirFeuille } });
