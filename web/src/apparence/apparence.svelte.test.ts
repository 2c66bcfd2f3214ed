// @vitest-environment jsdom
import { flushSync } from 'svelte';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Apparence, clePerso } from './apparence.svelte';
import { PRESETS_INTEGRES, configParDefaut, normaliserConfig } from './design';

const stocke = (compte: string) => JSON.parse(localStorage.getItem(clePerso(compte)) ?? 'null');
const stocker = (compte: string, valeur: unknown) => localStorage.setItem(clePerso(compte), JSON.stringify(valeur));

const codeDeTest = (valeur: unknown) => 'FV1:' + btoa(JSON.stringify(valeur));

let store: Apparence;
beforeEach(() => {
  localStorage.clear();
  store = new Apparence();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('initial state', () => {
  it('shows the default appearance and saves nothing before a load', () => {
    expect(store.compte).toBe('');
    expect(store.config).toEqual(configParDefaut());
    expect(store.actif).toBe('integre:ferrow');
    expect(store.presetActif?.nom).toBe('Ferrow');
    expect(store.modifie).toBe(false);
    store.config.design.accent = '#c2185b';
    store.sauver();
    store.synchroniserBlocs(['bureau'], []);
    expect(localStorage.length).toBe(0);
    expect(store.config.accueil.map((b) => b.id)).toContain('piece:salon');
  });
});

describe('loading and saving', () => {
  it('loads defaults for an account with no record, or an unreadable one', () => {
    store.charger('m1');
    expect(store.compte).toBe('m1');
    expect(store.config).toEqual(configParDefaut());
    localStorage.setItem(clePerso('m2'), '{pas du json');
    store.charger('m2');
    expect(store.config).toEqual(configParDefaut());
    expect(store.actif).toBe('integre:ferrow');
    expect(store.presets).toEqual([]);
  });

  it('repairs a stored record and writes it back complete', () => {
    stocker('m1', {
      version: 1,
      config: { design: { fond: 'oled', accent: '#000 url(x)' }, accueil: [{ id: 'tous', type: 'tous' }] },
      actif: 'p-absent',
    });
    store.charger('m1');
    expect(store.config.design.fond).toBe('contraste');
    expect(store.config.design.accent).toBe('#1d7a54');
    expect(store.actif).toBe('p-absent');
    expect(store.presetActif).toBeNull();
    expect(store.modifie).toBe(false);
    expect(store.presets).toEqual([]);
    store.sauver();
    const ecrit = stocke('m1');
    expect(Object.keys(ecrit)).toEqual(['version', 'config', 'actif', 'presets']);
    expect(ecrit.version).toBe(1);
    expect(ecrit.config).toEqual(normaliserConfig({ design: { fond: 'contraste' }, accueil: [{ id: 'tous', type: 'tous' }] }));
    expect(ecrit.presets).toEqual([]);
  });

  it('keeps each good stored preset and drops only the bad ones', () => {
    const config = normaliserConfig({ design: { accent: '#c2185b' } });
    stocker('m1', {
      config,
      actif: 'pa',
      presets: [
        { id: 'pa', nom: 'A', integre: true, modifie: 5, config, description: 'x' },
        'pas un préréglage',
        { id: 'pa', nom: 'doublon', config },
        { id: 'integre:ferrow', nom: 'imposteur', config },
        { id: 42, nom: 'sans id texte', config },
        { id: 'pb', nom: 7, modifie: 'hier', config: { design: { rayon: 9 } } },
        { id: 'pc', nom: { x: 1 } },
      ],
    });
    store.charger('m1');
    expect(store.presets.map((p) => [p.id, p.nom, p.integre, p.modifie])).toEqual([
      ['pa', 'A', false, 5],
      ['pb', '7', false, 0],
      ['pc', 'Mon préréglage', false, 0],
    ]);
    expect(store.presets[0]).not.toHaveProperty('description');
    expect(store.presets[1]!.config.design.rayon).toBe(2);
    expect(store.presets[2]!.config).toEqual(configParDefaut());
    expect(store.presetActif?.id).toBe('pa');
    expect(store.modifie).toBe(false);
  });

  it('keeps the appearance of each account apart', () => {
    store.charger('m1');
    store.config.design.accent = '#c2185b';
    store.sauver();
    store.charger('m2');
    expect(store.config.design.accent).toBe('#1d7a54');
    store.sauver();
    store.charger('m1');
    expect(store.config.design.accent).toBe('#c2185b');
    expect(stocke('m2').config.design.accent).toBe('#1d7a54');
  });

  it('ignores a storage that refuses writes', () => {
    store.charger('m1');
    const refus = vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new DOMException('plein', 'QuotaExceededError');
    });
    try {
      store.config.design.accent = '#c2185b';
      expect(() => store.sauver()).not.toThrow();
    } finally {
      refus.mockRestore();
    }
    expect(store.config.design.accent).toBe('#c2185b');
  });

  it('tells which account is loaded', () => {
    expect(store.estChargePour('m1')).toBe(false);
    expect(store.estChargePour('')).toBe(false);
    store.charger('m1');
    expect(store.estChargePour('m1')).toBe(true);
    expect(store.estChargePour('u-42')).toBe(false);
    expect(store.estChargePour(undefined)).toBe(false);
  });
});

describe('presets', () => {
  beforeEach(() => store.charger('m1'));

  it('applies a built-in preset keeping the theme, a user preset with its own', () => {
    store.config.design.theme = 'dark';
    store.appliquer('integre:sakura');
    expect(store.config.design).toMatchObject({ theme: 'dark', fond: 'sakura', accent: '#c2185b' });
    expect(store.actif).toBe('integre:sakura');
    expect(store.modifie).toBe(false);
    store.config.design.theme = 'light';
    const mien = store.enregistrerSous('Clair');
    store.appliquer('integre:ferrow');
    store.config.design.theme = 'dark';
    store.appliquer(mien.id);
    expect(store.config.design.theme).toBe('light');
    expect(store.config.design.fond).toBe('sakura');
    store.appliquer('inconnu');
    expect(store.actif).toBe(mien.id);
  });

  it('never lets an edit reach a built-in preset', () => {
    store.appliquer('integre:ocean');
    store.config.design.accent = '#000000';
    store.config.accueil[0]!.titre = 'Mes scènes';
    store.presetActif!.config.design.accent = '#111111';
    store.tous[0]!.nom = 'Autre';
    store.reinitialiser('tout');
    store.config.design.rayon = 0;
    const ocean = PRESETS_INTEGRES.find((p) => p.id === 'integre:ocean')!;
    expect(ocean.config.design.accent).toBe('#0b6bcb');
    expect(ocean.config.accueil[0]!.titre).toBe('');
    expect(PRESETS_INTEGRES[0]!.nom).toBe('Ferrow');
    expect(configParDefaut().design.rayon).toBe(1);
    const copie = store.dupliquer('integre:ocean')!;
    copie.config.design.accent = '#222222';
    expect(ocean.config.design.accent).toBe('#0b6bcb');
  });

  it('tracks modification against the active preset', () => {
    store.config.design.theme = 'dark';
    expect(store.modifie).toBe(false);
    store.config.design.accent = '#c2185b';
    expect(store.modifie).toBe(true);
    store.config.design.accent = '#1d7a54';
    expect(store.modifie).toBe(false);
    const b = store.config.accueil;
    store.config.accueil = [b[1]!, b[0]!, ...b.slice(2)];
    expect(store.modifie).toBe(true);
    store.decaler('scenes', -1);
    expect(store.modifie).toBe(false);
    const mien = store.enregistrerSous('  ');
    expect(mien.nom).toBe('Mon préréglage');
    store.config.design.theme = 'light';
    expect(store.modifie).toBe(true);
  });

  it('is not fooled by key order', () => {
    const reordonne = Object.fromEntries(Object.entries(configParDefaut().design).reverse());
    store.config.design = reordonne as never;
    expect(store.modifie).toBe(false);
  });

  it('saves, updates, renames, duplicates and deletes user presets', () => {
    vi.useFakeTimers({ now: 1_800_000_000_000 });
    const a = store.enregistrerSous('  Soirée  ');
    const b = store.enregistrerSous('Nuit');
    expect(a.id).toBe('p' + (1_800_000_000_000).toString(36));
    expect(b.id).toMatch(/^p[0-9a-z]+$/);
    expect(b.id).not.toBe(a.id);
    expect(a).toMatchObject({ nom: 'Soirée', integre: false, modifie: 1_800_000_000_000 });
    expect(store.actif).toBe(b.id);

    store.config.design.accent = '#c2185b';
    expect(store.modifie).toBe(true);
    vi.setSystemTime(1_800_000_060_000);
    store.mettreAJour(b.id);
    expect(store.modifie).toBe(false);
    expect(store.presets[1]!.modifie).toBe(1_800_000_060_000);
    store.config.design.rayon = 0.5;
    expect(store.presets[1]!.config.design.rayon).toBe(1);

    store.mettreAJour('integre:ferrow');
    expect(store.actif).toBe(b.id);

    store.renommer(a.id, '   ');
    expect(store.presets[0]!.nom).toBe('Soirée');
    store.renommer(a.id, ' Soir ');
    expect(store.presets[0]!.nom).toBe('Soir');
    store.renommer('integre:ferrow', 'X');
    expect(store.tous[0]!.nom).toBe('Ferrow');

    const copie = store.dupliquer('integre:graphite')!;
    expect(copie).toMatchObject({ nom: 'Graphite (copie)', integre: false });
    expect(copie).not.toHaveProperty('description');
    expect(store.actif).toBe(b.id);
    expect(store.dupliquer('inconnu')).toBeUndefined();
    expect(new Set(store.presets.map((p) => p.id)).size).toBe(3);

    store.supprimer(b.id);
    expect(store.actif).toBeNull();
    expect(store.presetActif).toBeNull();
    expect(store.modifie).toBe(false);
    expect(store.presets.map((p) => p.nom)).toEqual(['Soir', 'Graphite (copie)']);
    expect(store.tous.map((p) => p.id).slice(9)).toEqual([a.id, copie.id]);
  });

  it('exports and imports a share code', () => {
    store.config.design.accent = '#c2185b';
    const mien = store.enregistrerSous('Chambre d’Éloïse 🌙');
    const code = store.exporter(mien.id);
    expect(code.startsWith('FV1:')).toBe(true);
    const importe = store.importer(code);
    expect(importe).toMatchObject({ nom: 'Chambre d’Éloïse 🌙', integre: false });
    expect(importe.id).not.toBe(mien.id);
    expect(importe).not.toHaveProperty('description');
    expect(importe.config).toEqual(mien.config);
    expect(store.actif).toBe(mien.id);
    expect(store.importer(store.exporter('integre:retro')).config).toEqual(
      PRESETS_INTEGRES.find((p) => p.id === 'integre:retro')!.config,
    );
    expect(store.exporter('inconnu')).toBe('');
    const avant = store.presets.length;
    expect(() => store.importer('FV1:pas-un-code!')).toThrow();
    expect(() => store.importer(codeDeTest({ fv: '1', config: {} }))).toThrow('Code non reconnu');
    expect(store.presets).toHaveLength(avant);
  });

  it('resets one part of the configuration at a time', () => {
    store.appliquer('integre:graphite');
    store.config.navigation.libelles = 'jamais';
    store.reinitialiser('accueil');
    expect(store.config.accueil).toEqual(configParDefaut().accueil);
    expect(store.config.design.fond).toBe('graphite');
    store.reinitialiser('navigation');
    expect(store.config.navigation.libelles).toBe('toujours');
    store.reinitialiser('design');
    expect(store.config.design).toEqual(configParDefaut().design);
    expect(store.actif).toBe('integre:graphite');
    expect(store.modifie).toBe(true);
  });
});

describe('home blocks', () => {
  beforeEach(() => store.charger('m1'));
  const ids = () => store.config.accueil.map((b) => b.id);

  it('moves and shifts blocks within the list', () => {
    store.deplacer('scenes', 99);
    expect(ids().at(-1)).toBe('scenes');
    store.deplacer('scenes', -5);
    expect(ids()[0]).toBe('scenes');
    const avant = ids();
    store.decaler('scenes', -1);
    expect(ids()).toEqual(avant);
    store.decaler('scenes', 1);
    expect(ids().slice(0, 2)).toEqual(['prochaines', 'scenes']);
    store.deplacer('inconnu', 0);
    expect(store.bloc('tous')?.type).toBe('tous');
    expect(store.bloc('inconnu')).toBeUndefined();
  });

  it('follows the household and leaves a fitting list untouched', () => {
    store.synchroniserBlocs(['salon'], []);
    expect(ids()).toEqual(['scenes', 'prochaines', 'piece:salon', 'tous', 'journal']);
    store.synchroniserBlocs(['salon', 'bureau'], []);
    expect(store.bloc('piece:bureau')).toEqual({
      visible: true,
      colonne: 'principale',
      largeur: 12,
      titre: '',
      affichage: 'tuiles',
      ordre: [],
      id: 'piece:bureau',
      type: 'piece',
      ref: 'bureau',
    });
    expect(ids().at(-1)).toBe('piece:bureau');
    const liste = store.config.accueil;
    store.synchroniserBlocs(['salon', 'bureau'], []);
    expect(store.config.accueil).toBe(liste);
  });

  it('does not mark a preset as modified for fitting its blocks to a real household', () => {
    store.synchroniserBlocs(['r1', 'r2'], ['g1']);
    expect(ids()).toEqual(['scenes', 'prochaines', 'tous', 'journal', 'piece:r1', 'piece:r2', 'groupe:g1']);
    expect(store.modifie).toBe(false);
    store.appliquer('integre:confort');
    store.synchroniserBlocs(['r1', 'r2'], ['g1']);
    expect(store.modifie).toBe(false);
    store.bloc('piece:r1')!.largeur = 6;
    expect(store.modifie).toBe(true);
    store.bloc('piece:r1')!.largeur = 12;
    expect(store.modifie).toBe(false);
    store.decaler('piece:r1', -1);
    expect(store.modifie).toBe(true);
  });
});

describe('in the frame', () => {
  // The frame's three effects as the root component runs them.
  function cadre(foyer: { pieces: string[]; groupes: string[]; moi: string }) {
    const sauvegardes: string[] = [];
    const fin = $effect.root(() => {
      $effect(() => {
        $state.snapshot(store.config);
        $state.snapshot(store.presets);
        void store.actif;
        if (!store.estChargePour(foyer.moi)) return;
        store.sauver();
        sauvegardes.push(localStorage.getItem(clePerso(store.compte)) ?? '');
      });
      $effect(() => {
        void store.config.accueil.length;
        if (store.estChargePour(foyer.moi)) store.synchroniserBlocs(foyer.pieces, foyer.groupes);
      });
    });
    return { sauvegardes, fin };
  }

  it('writes the repaired record back right after a load, then only on changes', () => {
    stocker('m1', { config: { design: { fond: 'oled' } } });
    store.charger('m1');
    const { sauvegardes, fin } = cadre({ pieces: ['salon', 'cuisine'], groupes: ['g-salon', 'g-cuisine', 'g-baies'], moi: 'm1' });
    try {
      flushSync();
      expect(stocke('m1').config.design.fond).toBe('contraste');
      expect(sauvegardes).toHaveLength(1);
      flushSync();
      expect(sauvegardes).toHaveLength(1);
      store.config.design.theme = 'dark';
      flushSync();
      expect(sauvegardes).toHaveLength(2);
      expect(stocke('m1').config.design.theme).toBe('dark');
    } finally {
      fin();
    }
  });

  it('touches no other account than the one loaded for the member signed in', () => {
    store.charger('m1');
    store.sauver();
    const avant = localStorage.getItem(clePerso('m1'));
    // A server member signed in while the demonstration member's appearance is still loaded.
    const { fin } = cadre({ pieces: ['r1'], groupes: [], moi: 'u-7' });
    try {
      flushSync();
      expect(localStorage.getItem(clePerso('m1'))).toBe(avant);
      expect(store.bloc('piece:salon')).toBeDefined();
      store.charger('u-7');
      flushSync();
      expect(store.config.accueil.map((b) => b.id)).toEqual(['scenes', 'prochaines', 'tous', 'journal', 'piece:r1']);
      expect(stocke('u-7').config.accueil).toHaveLength(5);
      expect(localStorage.getItem(clePerso('m1'))).toBe(avant);
      expect(store.modifie).toBe(false);
    } finally {
      fin();
    }
  });
});
