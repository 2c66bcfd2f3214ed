// The one pair through which the stores read and write JSON values in the
// browser's local storage. Neither function ever throws: storage may be missing,
// refused by the browser or full.

function stockageLocal(): Storage | undefined {
  // Reading the property itself throws where the browser refuses storage.
  return (globalThis as { localStorage?: Storage }).localStorage;
}

/**
 * The JSON value stored under `cle`, or `defaut` when storage cannot be read,
 * the key is missing or empty, or its text is not JSON. A stored null, false or
 * 0 is returned as stored.
 */
export function lireStockage<T>(cle: string, defaut: T): T {
  let texte: string | null | undefined;
  try {
    texte = stockageLocal()?.getItem(cle);
  } catch {
    return defaut;
  }
  if (texte === null || texte === undefined || texte === '') return defaut;
  try {
    return JSON.parse(texte) as T;
  } catch {
    return defaut;
  }
}

/** Stores `valeur` as JSON under `cle`; a failure leaves the stored value as it was. */
export function ecrireStockage(cle: string, valeur: unknown): void {
  try {
    const texte = JSON.stringify(valeur);
    if (texte === undefined) return;
    stockageLocal()?.setItem(cle, texte);
  } catch {
    // Storage refused or full: the previous value stays.
  }
}
