// The page's entry: the start routine of the application frame.
import { lancerApplication } from './cadre/lancement';

lancerApplication();
