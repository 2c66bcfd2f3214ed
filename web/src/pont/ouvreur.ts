// Opening an address with the system's default handler, through the desktop bridge. The
// native side opens only the addresses its URL scope admits and refuses every other.
import { invoquer } from './noyau';

export async function ouvrirUrl(url: string): Promise<void> {
  await invoquer<void>('plugin:opener|open_url', { url });
}
