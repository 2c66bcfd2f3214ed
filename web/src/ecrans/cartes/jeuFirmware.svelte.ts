/**
 * L’installation jouée du firmware de démonstration. Elle survit à la feuille et à
 * l’écran (la carte ne reste pas hors ligne parce qu’on est parti) ; ses minuteurs
 * sont ceux de la démonstration, annulés quand elle est vidée. Elle tient la carte
 * qu’elle met à jour : rechargée, la démonstration a d’autres cartes et l’ancienne
 * installation ne compte plus.
 */
import type { EtatApplication } from '../../etat/EtatApplication.svelte';
import type { Carte } from '../../serveur/enregistrements';
import { VERSION_DEMO } from './cartes';

export const TIC_MS = 120;
export const VERIFICATION_MS = 1200;
export const REDEMARRAGE_MS = 2600;

export class JeuFirmware {
  #carte = $state.raw<Carte | null>(null);
  /** 0 offre, 1 téléchargement, 2 signature, 3 redémarrage, 4 fini. */
  #etape = $state(0);
  #progression = $state(0);

  /** L’étape de cette carte (0 quand aucune installation ne la concerne). */
  etape(carte: Carte): number {
    return this.#carte === carte ? this.#etape : 0;
  }

  progression(carte: Carte): number {
    return this.#carte === carte ? this.#progression : 0;
  }

  /** Oublie une installation finie, pour que la prochaine ouverture parte de l’offre. */
  oublierSiFinie(carte: Carte): void {
    if (this.#carte === carte && this.#etape === 4) this.#carte = null;
  }

  /** Lance l’installation ; sans effet quand celle de cette carte est déjà en route. */
  installer(etat: EtatApplication, carte: Carte): void {
    if (this.#carte === carte && this.#etape > 0 && this.#etape < 4) return;
    this.#carte = carte;
    this.#etape = 1;
    this.#progression = 0;
    const tic = (): void => {
      this.#progression = Math.min(100, this.#progression + 4 + Math.random() * 6);
      if (this.#progression < 100) {
        etat.minuterieDemo(tic, TIC_MS);
        return;
      }
      this.#etape = 2;
      etat.minuterieDemo(() => {
        this.#etape = 3;
        carte.enLigne = false;
        etat.minuterieDemo(() => {
          const maintenant = Date.now();
          Object.assign(carte, { enLigne: true, firmware: VERSION_DEMO, demarreeLe: maintenant, vuLe: maintenant });
          this.#etape = 4;
          etat.ajouterJournal({
            source: 'admin',
            qui: etat.moi?.nom ?? '',
            type: 'carte',
            texte: `Firmware mis à jour en ${VERSION_DEMO}`,
            etat: 'ok',
            detail: 'signature vérifiée',
          });
        }, REDEMARRAGE_MS);
      }, VERIFICATION_MS);
    };
    etat.minuterieDemo(tic, TIC_MS);
  }
}

export const jeuFirmware = new JeuFirmware();
