// Restarting the desktop program (after an update, the new version starts).
import { invoquer } from './noyau';

export async function relancer(): Promise<void> {
  await invoquer<void>('plugin:process|restart');
}
