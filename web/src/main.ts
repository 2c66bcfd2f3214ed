// The page's entry: the start routine of the application frame, given the update store,
// which comes with its sheet as a script of its own that the first paint does not wait for.
import { lancerApplication } from './cadre/lancement';

lancerApplication(
  undefined,
  import('./maj/lancement').then((m) => m.OPTIONS_MISES_A_JOUR),
);
