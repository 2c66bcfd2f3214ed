// The page's entry: the start routine of the application frame, given the update store.
// The update store comes with its sheet as a script of its own, with styles: it is fetched
// once the page has painted, so that its stylesheet never holds the first paint back.
import { lancerApplication } from './cadre/lancement';

const peint = new Promise<void>((r) => requestAnimationFrame(() => setTimeout(r, 0)));

lancerApplication(
  undefined,
  peint.then(() => import('./maj/lancement')).then((m) => m.OPTIONS_MISES_A_JOUR),
);
