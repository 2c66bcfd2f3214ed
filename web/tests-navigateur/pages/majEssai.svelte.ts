// A small update store for the frame's browser tests: it records each check
// and answers at once, with the demonstration's fictitious version when the
// simulation is on.
import { brancherAnnonce, type MagasinAnnonce } from '../../src/cadre/annonceMisesAJour';
import FeuilleMajTemoin from '../../src/ecrans/accueil/temoins/FeuilleMajTemoin.svelte';

export class MagasinMajEssai implements MagasinAnnonce {
  etat = $state('inconnu');
  dispo = $state<{ version: string } | null>(null);
  simulation = $state(false);
  /** The silent flag of every check asked for, in order. */
  verifications = $state<boolean[]>([]);
  get aAnnoncer(): boolean {
    return this.etat === 'disponible' && this.dispo !== null;
  }
  verifier(silencieux = false): void {
    this.verifications.push(silencieux);
    this.dispo = this.simulation ? { version: '0.9.0' } : null;
    this.etat = this.simulation ? 'disponible' : 'a-jour';
  }
  ignorer(): void {}
}

/** Takes the update store back: the screens shown from now on have none. */
export function sansMaj(): void {
  brancherAnnonce(null);
}

/** Hands the screens a fresh test update store with the test sheet; the screens shown from now on use it. */
export function brancherMajEssai(): MagasinMajEssai {
  const magasin = new MagasinMajEssai();
  brancherAnnonce({ magasin, feuille: FeuilleMajTemoin });
  return magasin;
}
