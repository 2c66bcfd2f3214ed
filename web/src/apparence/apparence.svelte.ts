// The appearance of the account signed in: its configuration, its own presets,
// the preset last applied and the home layout's edit mode. Each account keeps
// its appearance in local storage under a key of its own.

import { untrack } from 'svelte';
import { ecrireStockage, lireStockage } from '../kit/stockage';
import { decoderCode, encoderCode } from './codePartage';
import {
  PRESETS_INTEGRES,
  blocsDuFoyer,
  configParDefaut,
  egalProfond,
  estEnregistrement,
  normaliserConfig,
  type BlocAccueil,
  type ConfigApparence,
  type Preset,
} from './design';

export const PREFIXE_PERSO = 'fv.perso.';
export const PRESET_DEFAUT = 'integre:ferrow';
export const NOM_PRESET_DEFAUT = 'Mon préréglage';
const PREFIXE_INTEGRE = 'integre:';

export type PartieConfig = 'tout' | 'design' | 'accueil' | 'navigation';

/** The storage key of an account's appearance. */
export function clePerso(compte: string): string {
  return PREFIXE_PERSO + compte;
}

interface EnregistrementPerso {
  version: 1;
  config: ConfigApparence;
  actif: string | null;
  presets: Preset[];
}

/** One stored user preset, repaired, or null when it cannot be kept. */
function presetStocke(v: unknown, pris: Set<string>): Preset | null {
  if (!estEnregistrement(v)) return null;
  const id = v.id;
  if (typeof id !== 'string' || id === '' || id.startsWith(PREFIXE_INTEGRE) || pris.has(id)) return null;
  let nom = NOM_PRESET_DEFAUT;
  if (typeof v.nom === 'string') nom = v.nom;
  else if (typeof v.nom === 'number') nom = String(v.nom);
  const modifie = typeof v.modifie === 'number' && Number.isFinite(v.modifie) ? v.modifie : 0;
  return { id, nom, integre: false, modifie, config: normaliserConfig(v.config) };
}

function presetsStockes(v: unknown): Preset[] {
  if (!Array.isArray(v)) return [];
  const pris = new Set<string>();
  const presets: Preset[] = [];
  for (const element of v) {
    let preset: Preset | null = null;
    try {
      preset = presetStocke(element, pris);
    } catch {
      preset = null;
    }
    if (preset === null) continue;
    pris.add(preset.id);
    presets.push(preset);
  }
  return presets;
}

function copiePreset(p: Preset): Preset {
  return structuredClone(p);
}

export class Apparence {
  /** Id of the account whose appearance is loaded; empty until the first load. */
  compte = $state('');
  config = $state<ConfigApparence>(configParDefaut());
  actif = $state<string | null>(PRESET_DEFAUT);
  presets = $state<Preset[]>([]);
  edition = $state(false);

  // Rooms and groups of the last household the blocks were fitted to; the
  // active preset is compared as it would stand in that household.
  #foyer = $state.raw<{ pieces: string[]; groupes: string[] } | null>(null);
  #dernierId = 0;

  /** Built-in presets (as copies), then the account's own. */
  tous: Preset[] = $derived([...PRESETS_INTEGRES.map(copiePreset), ...this.presets]);

  presetActif: Preset | null = $derived(this.tous.find((p) => p.id === this.actif) ?? null);

  modifie: boolean = $derived.by(() => {
    const p = this.presetActif;
    if (p === null) return false;
    const reference = normaliserConfig($state.snapshot(p.config));
    const foyer = this.#foyer;
    if (foyer !== null) {
      reference.accueil = blocsDuFoyer(reference.accueil, foyer.pieces, foyer.groupes) ?? reference.accueil;
    }
    // Light, dark or automatic mode is not part of a built-in preset.
    if (p.integre) reference.design.theme = this.config.design.theme;
    return !egalProfond(reference, this.config);
  });

  /** Whether the appearance of this account is the one loaded. */
  estChargePour(compte: string | null | undefined): boolean {
    return this.compte !== '' && this.compte === compte;
  }

  /** Loads an account's appearance; anything unreadable gives the defaults. */
  charger(compte: string): void {
    this.compte = compte;
    this.#foyer = null;
    let config = configParDefaut();
    let actif: string | null = PRESET_DEFAUT;
    let presets: Preset[] = [];
    try {
      const enregistrement = lireStockage<unknown>(clePerso(compte), null);
      if (estEnregistrement(enregistrement)) {
        config = normaliserConfig(enregistrement.config);
        actif = typeof enregistrement.actif === 'string' ? enregistrement.actif : null;
        presets = presetsStockes(enregistrement.presets);
      }
    } catch {
      config = configParDefaut();
      actif = PRESET_DEFAUT;
      presets = [];
    }
    this.config = config;
    this.actif = actif;
    this.presets = presets;
  }

  /** Writes the loaded account's record; nothing while no account is loaded. */
  sauver(): void {
    if (this.compte === '') return;
    const enregistrement: EnregistrementPerso = {
      version: 1,
      config: $state.snapshot(this.config),
      actif: this.actif,
      presets: $state.snapshot(this.presets),
    };
    ecrireStockage(clePerso(this.compte), enregistrement);
  }

  #integre(id: string): Preset | undefined {
    return PRESETS_INTEGRES.find((p) => p.id === id);
  }

  #propre(id: string): Preset | undefined {
    return this.presets.find((p) => p.id === id);
  }

  #trouver(id: string): Preset | undefined {
    return this.#integre(id) ?? this.#propre(id);
  }

  /** "p" and the time in base 36, one millisecond later than the last id when needed. */
  #nouvelId(): string {
    let n = Math.max(Date.now(), this.#dernierId + 1);
    const pris = new Set(this.presets.map((p) => p.id));
    while (pris.has('p' + n.toString(36))) n++;
    this.#dernierId = n;
    return 'p' + n.toString(36);
  }

  #ajouter(preset: Preset): Preset {
    this.presets.push(preset);
    return this.presets[this.presets.length - 1] as Preset;
  }

  appliquer(id: string): void {
    const preset = this.#trouver(id);
    if (!preset) return;
    const theme = this.config.design.theme;
    const config = normaliserConfig($state.snapshot(preset.config));
    if (preset.integre) config.design.theme = theme;
    this.config = config;
    this.actif = id;
  }

  enregistrerSous(nom: string): Preset {
    const preset = this.#ajouter({
      id: this.#nouvelId(),
      nom: nom.trim() || NOM_PRESET_DEFAUT,
      integre: false,
      modifie: Date.now(),
      config: $state.snapshot(this.config),
    });
    this.actif = preset.id;
    return preset;
  }

  mettreAJour(id: string): void {
    const preset = this.#propre(id);
    if (!preset) return;
    preset.config = $state.snapshot(this.config);
    preset.modifie = Date.now();
    this.actif = id;
  }

  renommer(id: string, nom: string): void {
    const propre = nom.trim();
    const preset = this.#propre(id);
    if (!preset || propre === '') return;
    preset.nom = propre;
  }

  dupliquer(id: string): Preset | undefined {
    const source = this.#trouver(id);
    if (!source) return undefined;
    return this.#ajouter({
      id: this.#nouvelId(),
      nom: source.nom + ' (copie)',
      integre: false,
      modifie: Date.now(),
      config: $state.snapshot(source.config),
    });
  }

  supprimer(id: string): void {
    const reste = this.presets.filter((p) => p.id !== id);
    if (reste.length !== this.presets.length) this.presets = reste;
    if (this.actif === id) this.actif = null;
  }

  exporter(id: string): string {
    const preset = this.#trouver(id);
    if (!preset) return '';
    return encoderCode(preset.nom, $state.snapshot(preset.config));
  }

  /** Adds the preset of a share code; throws when the code is not one. */
  importer(code: string): Preset {
    const { nom, config } = decoderCode(code);
    return this.#ajouter({ id: this.#nouvelId(), nom, integre: false, modifie: Date.now(), config });
  }

  reinitialiser(partie: PartieConfig | string): void {
    const defaut = configParDefaut();
    if (partie === 'tout') this.config = defaut;
    else if (partie === 'design') this.config.design = defaut.design;
    else if (partie === 'accueil') this.config.accueil = defaut.accueil;
    else this.config.navigation = defaut.navigation;
  }

  /**
   * Fits the home blocks to the household's rooms and groups. Does nothing
   * while no account is loaded, and leaves the list itself untouched when it
   * already fits, so no needless save follows.
   */
  synchroniserBlocs(pieces: readonly string[], groupes: readonly string[]): void {
    if (this.compte === '') return;
    const foyer = { pieces: [...pieces], groupes: [...groupes] };
    const actuel = untrack(() => this.#foyer);
    if (actuel === null || !egalProfond(actuel, foyer)) this.#foyer = foyer;
    const blocs = blocsDuFoyer(this.config.accueil, foyer.pieces, foyer.groupes);
    if (blocs !== null) this.config.accueil = blocs;
  }

  deplacer(id: string, index: number): void {
    const blocs = [...this.config.accueil];
    const depart = blocs.findIndex((b) => b.id === id);
    if (depart < 0) return;
    const [bloc] = blocs.splice(depart, 1) as [BlocAccueil];
    const cible = Math.min(blocs.length, Math.max(0, Math.trunc(index) || 0));
    blocs.splice(cible, 0, bloc);
    this.config.accueil = blocs;
  }

  decaler(id: string, pas: number): void {
    const index = this.config.accueil.findIndex((b) => b.id === id);
    if (index < 0) return;
    this.deplacer(id, index + pas);
  }

  bloc(id: string): BlocAccueil | undefined {
    return this.config.accueil.find((b) => b.id === id);
  }
}

export const apparence = new Apparence();
