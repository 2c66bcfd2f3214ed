/**
 * Un script à part, chargé une fois : `module` est là dès qu’il s’est chargé ; un chargement
 * qui échoue est retenté à l’appel suivant.
 */
export function scriptAPart<M>(importer: () => Promise<M>) {
  let module: M | null = null;
  let chargement: Promise<M> | null = null;
  return {
    get module(): M | null {
      return module;
    },
    charger(): Promise<M> {
      chargement ??= importer().then(
        (m) => (module = m),
        (e: unknown) => {
          chargement = null;
          throw e;
        },
      );
      return chargement;
    },
  };
}
