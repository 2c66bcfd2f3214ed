// What the household benchmarks share: a stored desktop session on the test home server.
import type { ServeurTest } from '../../web/serveur-test/serveur';
import { COMPTES_TEST } from '../../web/serveur-test/donnees';

/** A desktop session token of the test administrator, as the program stores it in `fv.jeton`. */
export async function jeton(serveur: ServeurTest): Promise<string> {
  const r = await fetch(serveur.adresse + '/api/v1/auth/connexion', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json', 'X-Ferrow': '1' },
    body: JSON.stringify({ email: COMPTES_TEST.admin.email, mot_de_passe: COMPTES_TEST.admin.motDePasse, client: 'bureau', appareil: 'banc' }),
  });
  if (!r.ok) throw new Error('connexion refusée : ' + r.status);
  return ((await r.json()) as { jeton: string }).jeton;
}
