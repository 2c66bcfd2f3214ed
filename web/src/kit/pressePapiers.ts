/** Writing a text into the system clipboard, where the page has one. */

export type ResultatCopie = 'copie' | 'refusee' | 'absent';

interface PressePapiers {
  writeText(texte: string): Promise<void>;
}

function pressePapiersPage(): PressePapiers | undefined {
  return typeof navigator === 'undefined' ? undefined : navigator.clipboard;
}

/** `absent` without a clipboard (nothing was tried), `refusee` when the clipboard said no. */
export async function copierTexte(
  texte: string,
  presse: PressePapiers | undefined = pressePapiersPage(),
): Promise<ResultatCopie> {
  if (!presse || typeof presse.writeText !== 'function') return 'absent';
  try {
    await presse.writeText(texte);
    return 'copie';
  } catch {
    return 'refusee';
  }
}
