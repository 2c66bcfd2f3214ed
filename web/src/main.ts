// The page's entry: the start routine of the application frame, given the update store.
import { lancerApplication } from './cadre/lancement';
import { OPTIONS_MISES_A_JOUR } from './maj/lancement';

lancerApplication(undefined, OPTIONS_MISES_A_JOUR);
