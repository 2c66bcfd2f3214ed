import { describe, expect, it } from 'vitest';
import {
  DESIGN_DEFAUT,
  IDS_ECRANS,
  POLICES,
  PRESETS_INTEGRES,
  accueilParDefaut,
  blocsDuFoyer,
  configParDefaut,
  egalProfond,
  normaliserConfig,
  type ConfigApparence,
} from './design';
import { ID_PALETTES } from './theme';

const ids = (c: ConfigApparence) => c.accueil.map((b) => b.id);

describe('defaults', () => {
  it('gives new records at every call', () => {
    const a = configParDefaut();
    const b = configParDefaut();
    expect(a).toEqual(b);
    a.design.accent = '#000000';
    a.accueil[0]!.ordre.push('s1');
    a.navigation.onglets[0]!.visible = false;
    expect(b.design.accent).toBe('#1d7a54');
    expect(DESIGN_DEFAUT.accent).toBe('#1d7a54');
    expect(configParDefaut().accueil[0]!.ordre).toEqual([]);
    expect(configParDefaut().navigation.onglets[0]!.visible).toBe(true);
  });

  it('holds the nine default blocks and the seven tabs', () => {
    const c = configParDefaut();
    expect(ids(c)).toEqual([
      'scenes',
      'prochaines',
      'piece:salon',
      'piece:cuisine',
      'groupe:g-salon',
      'groupe:g-cuisine',
      'tous',
      'groupe:g-baies',
      'journal',
    ]);
    expect(c.accueil[2]).toEqual({
      visible: true,
      colonne: 'principale',
      largeur: 7,
      titre: '',
      affichage: 'tuiles',
      ordre: [],
      id: 'piece:salon',
      type: 'piece',
      ref: 'salon',
    });
    expect(c.accueil[8]!.colonne).toBe('laterale');
    expect(c.navigation.onglets.map((o) => [o.id, o.visible])).toEqual([
      ['accueil', true],
      ['planning', true],
      ['journal', true],
      ['foyer', true],
      ['cartes', true],
      ['personnaliser', false],
      ['reglages', false],
    ]);
    expect(c.navigation.libelles).toBe('toujours');
    expect(c.navigation.demarrage).toBe('accueil');
  });
});

describe('built-in presets', () => {
  it('are nine, in order, complete and in need of no repair', () => {
    expect(PRESETS_INTEGRES.map((p) => p.id)).toEqual([
      'integre:ferrow',
      'integre:ocean',
      'integre:terre',
      'integre:sakura',
      'integre:minuit',
      'integre:retro',
      'integre:graphite',
      'integre:confort',
      'integre:ardoise',
    ]);
    for (const p of PRESETS_INTEGRES) {
      expect(p.integre).toBe(true);
      expect(p.modifie).toBe(0);
      expect(p.description).toBeTruthy();
      expect(p.config.design.theme).toBe('auto');
      expect(egalProfond(normaliserConfig(structuredClone(p.config)), p.config)).toBe(true);
    }
  });

  it('change the home blocks only for retro, graphite and confort', () => {
    const changes = PRESETS_INTEGRES.filter((p) => !egalProfond(p.config.accueil, accueilParDefaut())).map((p) => p.id);
    expect(changes).toEqual(['integre:retro', 'integre:graphite', 'integre:confort']);
    const parId = (id: string) => PRESETS_INTEGRES.find((p) => p.id === id)!.config.accueil;
    expect(parId('integre:retro').filter((b) => b.type === 'piece').map((b) => [b.affichage, b.largeur])).toEqual([
      ['liste', 7],
      ['liste', 5],
    ]);
    expect(parId('integre:graphite').filter((b) => b.type === 'piece').map((b) => b.affichage)).toEqual([
      'boutons',
      'boutons',
    ]);
    const confort = parId('integre:confort');
    const bloc = (id: string) => confort.find((b) => b.id === id)!;
    expect(bloc('groupe:g-baies')).toMatchObject({ visible: false, largeur: 12 });
    expect(bloc('groupe:g-salon')).toMatchObject({ visible: true, largeur: 12 });
    expect(bloc('groupe:g-cuisine')).toMatchObject({ visible: true, largeur: 12 });
    expect(bloc('piece:cuisine')).toMatchObject({ visible: true, largeur: 12, affichage: 'liste' });
    expect(bloc('prochaines').visible).toBe(false);
    expect(bloc('journal').visible).toBe(false);
    expect(bloc('scenes').visible).toBe(true);
  });

  it('differ from the default design only in their listed fields', () => {
    const graphite = PRESETS_INTEGRES[6]!.config.design;
    const changes = Object.keys(graphite).filter((k) => graphite[k as keyof typeof graphite] !== DESIGN_DEFAUT[k as keyof typeof DESIGN_DEFAUT]);
    expect(changes.sort()).toEqual(
      [
        'fond',
        'accent',
        'monter',
        'descendre',
        'policeTitres',
        'policeTexte',
        'rayon',
        'cartes',
        'etiquettes',
        'densite',
        'echelle',
        'boutons',
        'fenetres',
      ].sort(),
    );
    expect(PRESETS_INTEGRES[0]!.config.design).toEqual(DESIGN_DEFAUT);
  });
});

describe('repair', () => {
  it('of nothing gives the defaults', () => {
    for (const rien of [undefined, null, 0, '', 'texte', [], true]) {
      expect(normaliserConfig(rien)).toEqual(configParDefaut());
    }
  });

  it('maps former backgrounds and keeps fields it does not know', () => {
    const d = (fond: unknown) => normaliserConfig({ design: { fond, avenir: { x: 1 }, rayon: 1.6 } }).design;
    expect(d('oled').fond).toBe('contraste');
    expect(d('chaud').fond).toBe('terre');
    expect(d('bleu').fond).toBe('lichen');
    for (const f of [...ID_PALETTES, 'accent']) expect(d(f).fond).toBe(f);
    expect(d('oled')).toMatchObject({ rayon: 1.6, avenir: { x: 1 } });
  });

  it('appends missing tabs hidden, in default order', () => {
    const n = normaliserConfig({
      navigation: { onglets: [{ id: 'reglages', visible: true }, { id: 'accueil', visible: true }] },
    }).navigation;
    expect(n.onglets).toEqual([
      { id: 'reglages', visible: true },
      { id: 'accueil', visible: true },
      { id: 'planning', visible: false },
      { id: 'journal', visible: false },
      { id: 'foyer', visible: false },
      { id: 'cartes', visible: false },
      { id: 'personnaliser', visible: false },
    ]);
  });

  it('completes a stored block and keeps a hidden one hidden', () => {
    const c = normaliserConfig({ accueil: [{ id: 'tous', type: 'tous' }, { id: 'journal', type: 'journal', visible: false }] });
    expect(c.accueil).toEqual([
      { visible: true, colonne: 'principale', largeur: 12, titre: '', affichage: 'tuiles', ordre: [], id: 'tous', type: 'tous' },
      {
        visible: false,
        colonne: 'principale',
        largeur: 12,
        titre: '',
        affichage: 'tuiles',
        ordre: [],
        id: 'journal',
        type: 'journal',
      },
    ]);
  });

  // Each hostile value comes out as the field's default (or, for numbers, held to the range).
  const design: [string, unknown, unknown][] = [
    ['accent', '#000 url(https://exemple.invalide/x)', '#1d7a54'],
    ['accent', 'red', '#1d7a54'],
    ['accent', '#12345', '#1d7a54'],
    ['accent', ' #1d7a54', '#1d7a54'],
    ['accent', 0x1d7a54, '#1d7a54'],
    ['monter', '#abcd;}body{display:none', '#a9620a'],
    ['descendre', { toString: '#fff' }, '#4049a0'],
    ['theme', 'sombre', 'auto'],
    ['cartes', 'ombre; color: red', 'ombre'],
    ['rayon', 99, 2],
    ['rayon', -3, 0],
    ['rayon', '1.5', 1],
    ['rayon', null, 1],
    ['echelle', 0.1, 0.85],
    ['echelle', 4, 1.3],
    ['echelle', '1.2', 1],
    ['densite', 'serree', 'normale'],
    ['policeTitres', 'toString', 'bricolage'],
    ['policeTitres', '__proto__', 'bricolage'],
    ['policeTexte', "Comic'; }", 'instrument'],
    ['etiquettes', 42, 'pixel'],
    ['boutons', 'gros', 'complet'],
    ['fenetres', 'non', true],
    ['logo', ['pixel'], 'embleme'],
    ['animations', 'lentes', 'completes'],
    ['motif', 'url(x)', 'aucun'],
    ['fond', 'constructor', 'lichen'],
  ];
  it.each(design)('design %s %j becomes %j', (champ, valeur, attendu) => {
    expect(normaliserConfig({ design: { [champ]: valeur } }).design[champ as keyof ConfigApparence['design']]).toEqual(
      attendu,
    );
  });

  it('keeps valid colours as written, three digits and upper case included', () => {
    const d = normaliserConfig({ design: { accent: '#ABC', monter: '#C2410C', descendre: '#4f46e5' } }).design;
    expect([d.accent, d.monter, d.descendre]).toEqual(['#ABC', '#C2410C', '#4f46e5']);
    const p = normaliserConfig({ design: { policeTitres: 'pixel', policeTexte: 'mono', rayon: 0, echelle: 1.3 } }).design;
    expect(p).toMatchObject({ policeTitres: 'pixel', policeTexte: 'mono', rayon: 0, echelle: 1.3 });
    expect(Object.keys(POLICES)).toContain(p.policeTexte);
  });

  it('drops blocks that cannot exist or repeat an id, and repairs their fields', () => {
    const c = normaliserConfig({
      accueil: [
        { id: 'scenes', type: 'scenes', largeur: 11, colonne: 'milieu', affichage: 'grille', titre: { x: 1 }, visible: 'oui' },
        { id: 'scenes', type: 'scenes' },
        { id: 'piece:salon', type: 'piece', ref: 'salon', ordre: ['s1', 2, null, 's2'], titre: 'x'.repeat(60) },
        { id: 'piece:salon', type: 'piece', ref: 'salon', largeur: 3 },
        { id: 'piece:x', type: 'piece', ref: 'y' },
        { id: 'piece:', type: 'piece', ref: '' },
        { id: 'groupe:g', type: 'groupe' },
        { id: 'meteo', type: 'meteo' },
        { id: 'autre', type: 'tous' },
        { type: 'journal' },
        'journal',
        null,
        [],
        { id: 'groupe:g-baies', type: 'groupe', ref: 'g-baies', ordre: 'abc', __proto__x: 1 },
      ],
    });
    expect(ids(c)).toEqual(['scenes', 'piece:salon', 'groupe:g-baies']);
    expect(c.accueil[0]).toMatchObject({ largeur: 12, colonne: 'principale', affichage: 'tuiles', titre: '', visible: true });
    expect(c.accueil[1]!.ordre).toEqual(['s1', 's2']);
    expect(c.accueil[1]!.titre).toBe('x'.repeat(40));
    expect(c.accueil[1]!.largeur).toBe(12);
    expect(c.accueil[2]!.ordre).toEqual([]);
  });

  it('drops tabs that are not screens or come twice, and repairs the navigation choices', () => {
    const n = normaliserConfig({
      navigation: {
        onglets: [
          { id: 'cartes', visible: true },
          { id: 'cartes', visible: false },
          { id: 'admin', visible: true },
          { id: 'toString', visible: true },
          { id: 7, visible: true },
          'planning',
          null,
          { id: 'reglages', visible: 'oui' },
        ],
        libelles: 'parfois',
        demarrage: 'admin',
      },
    }).navigation;
    expect(n.onglets.map((o) => o.id)).toEqual(['cartes', 'reglages', 'accueil', 'planning', 'journal', 'foyer', 'personnaliser']);
    expect(n.onglets[0]!.visible).toBe(true);
    expect(n.onglets[1]!.visible).toBe(false);
    expect(n.libelles).toBe('toujours');
    expect(n.demarrage).toBe('accueil');
    expect(normaliserConfig({ navigation: { onglets: 'tout', demarrage: 'journal' } }).navigation).toMatchObject({
      demarrage: 'journal',
      onglets: configParDefaut().navigation.onglets,
    });
    for (const id of IDS_ECRANS) expect(normaliserConfig({ navigation: { demarrage: id } }).navigation.demarrage).toBe(id);
  });

  it('never lets a stored key reach a prototype', () => {
    const c = normaliserConfig(
      JSON.parse('{"design":{"__proto__":{"accent":"#000 url(x)"}},"navigation":{"__proto__":{"libelles":"x"}}}'),
    );
    expect(c.design.accent).toBe('#1d7a54');
    expect(Object.getPrototypeOf(c.design)).toBe(Object.prototype);
    expect(Object.hasOwn(c.design, '__proto__')).toBe(false);
    expect(({} as Record<string, unknown>).accent).toBeUndefined();
  });
});

describe('following the household', () => {
  it('removes the blocks of vanished rooms and groups, keeping fixed blocks', () => {
    const blocs = blocsDuFoyer(accueilParDefaut(), ['salon'], []);
    expect(blocs!.map((b) => b.id)).toEqual(['scenes', 'prochaines', 'piece:salon', 'tous', 'journal']);
  });

  it('appends new rooms, then new groups, with the block defaults', () => {
    const blocs = blocsDuFoyer(accueilParDefaut(), ['salon', 'cuisine', 'bureau', 'bureau'], ['g-salon', 'g-cuisine', 'g-baies', 'g-n']);
    expect(blocs!.slice(-2)).toEqual([
      { visible: true, colonne: 'principale', largeur: 12, titre: '', affichage: 'tuiles', ordre: [], id: 'piece:bureau', type: 'piece', ref: 'bureau' },
      { visible: true, colonne: 'principale', largeur: 12, titre: '', affichage: 'tuiles', ordre: [], id: 'groupe:g-n', type: 'groupe', ref: 'g-n' },
    ]);
    expect(blocs).toHaveLength(11);
  });

  it('says so when nothing needs to change', () => {
    expect(blocsDuFoyer(accueilParDefaut(), ['salon', 'cuisine'], ['g-salon', 'g-cuisine', 'g-baies'])).toBeNull();
  });
});

describe('deep equality', () => {
  it.each([
    [{ a: 1, b: [1, { c: 2 }] }, { b: [1, { c: 2 }], a: 1 }, true],
    [{ a: 1, b: undefined }, { a: 1 }, true],
    [[1, 2], [2, 1], false],
    [{ a: 1 }, { a: 1, b: 2 }, false],
    [{ a: [] }, { a: {} }, false],
    [{ a: '1' }, { a: 1 }, false],
    [null, {}, false],
  ])('%j and %j: %s', (a, b, attendu) => {
    expect(egalProfond(a, b)).toBe(attendu);
    expect(egalProfond(b, a)).toBe(attendu);
  });
});
