// The application as the page's script starts it, for the frame's browser
// tests, plus a handle on the stores, a way to open real sheets (the update
// sheet among them), the desktop shell's event module, and a way to hand the
// screens a test update store or none.
import { mount, unmount } from 'svelte';
import { lancerApplication } from '../../src/cadre/lancement';
import { etat } from '../../src/etat/etat';
import { apparence } from '../../src/apparence/apparence.svelte';
import Feuille from '../../src/kit/Feuille.svelte';
import { OPTIONS_MISES_A_JOUR } from '../../src/maj/lancement';
import { majApplication as maj } from '../../src/maj/MajApplication.svelte';
import FeuilleMisesAJour from '../../src/maj/FeuilleMisesAJour.svelte';
import { brancherMajEssai, sansMaj } from './majEssai.svelte';

lancerApplication(undefined, OPTIONS_MISES_A_JOUR);

function ouvrirFeuille(titre: string): void {
  const instance = mount(Feuille, {
    target: document.body,
    props: { titre, fermer: () => void unmount(instance) },
  });
}

/** The update sheet, as the settings screen opens it. */
function ouvrirMisesAJour(): void {
  const instance = mount(FeuilleMisesAJour, { target: document.body, props: { fermer: () => void unmount(instance) } });
}

// The shell's event module, loaded on demand as the frame loads it (one module instance).
const evenements = () => import('../../src/pont/evenements');

Object.assign(window, {
  __cadre: { etat, apparence, maj, ouvrirFeuille, ouvrirMisesAJour, evenements, brancherMajEssai, sansMaj },
});
