/** Stockage local en mémoire pour les tests (Node n’en a pas). */
export class StockageMemoire implements Storage {
  #valeurs = new Map<string, string>();
  get length(): number {
    return this.#valeurs.size;
  }
  clear(): void {
    this.#valeurs.clear();
  }
  getItem(cle: string): string | null {
    return this.#valeurs.get(cle) ?? null;
  }
  key(i: number): string | null {
    return [...this.#valeurs.keys()][i] ?? null;
  }
  removeItem(cle: string): void {
    this.#valeurs.delete(cle);
  }
  setItem(cle: string, valeur: string): void {
    this.#valeurs.set(cle, String(valeur));
  }
}

/** Installe un stockage neuf comme `localStorage` global et le rend. */
export function installerStockage(valeurs: Record<string, unknown> = {}): StockageMemoire {
  const s = new StockageMemoire();
  for (const [cle, v] of Object.entries(valeurs)) s.setItem(cle, JSON.stringify(v));
  (globalThis as { localStorage?: Storage }).localStorage = s;
  return s;
}

/** Valeur JSON lue dans le stockage, `undefined` quand la clé manque. */
export function lu(s: Storage, cle: string): unknown {
  const t = s.getItem(cle);
  return t === null ? undefined : JSON.parse(t);
}
