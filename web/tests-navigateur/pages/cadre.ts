// The application as the page's script starts it, for the frame's browser tests.
import { lancerApplication } from '../../src/cadre/lancement';

lancerApplication();
