// The page's own start-up, with the main and appearance stores handed to the
// tests through `window.tarvane`.
import { lancerApplication } from '../../src/cadre/lancement';
import { etat } from '../../src/etat/etat';
import { apparence } from '../../src/apparence/apparence.svelte';

(window as unknown as { tarvane: unknown }).tarvane = { etat, apparence };
lancerApplication();
