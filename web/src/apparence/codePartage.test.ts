import { describe, expect, it } from 'vitest';
import { CODE_NON_RECONNU, decoderCode, encoderCode } from './codePartage';
import { PRESETS_INTEGRES, configParDefaut, normaliserConfig } from './design';

/** A code built by hand from any JSON value, as another program could. */
function codeDe(valeur: unknown, prefixe = 'FV1:'): string {
  return prefixe + Buffer.from(JSON.stringify(valeur), 'utf8').toString('base64');
}

describe('share codes', () => {
  it.each([
    ['Soirée à l’étage « calme »'],
    ['Volets 🌙🏠 nuit'],
    ['日本語'],
    [''],
  ])('round-trips the name %j and the configuration', (nom) => {
    const config = structuredClone(PRESETS_INTEGRES[5]!.config);
    config.accueil[0]!.titre = 'Scènes 🎬';
    const code = encoderCode(nom, config);
    expect(code).toMatch(/^FV1:[A-Za-z0-9+/]+=*$/);
    const lu = decoderCode(code);
    expect(lu.nom).toBe(nom === '' ? 'Préréglage importé' : nom);
    expect(lu.config).toEqual(config);
  });

  it('writes the fields fv, nom and config, in this order, as UTF-8 Base64', () => {
    const code = encoderCode('é', configParDefaut());
    const json = Buffer.from(code.slice(4), 'base64').toString('utf8');
    expect(Object.keys(JSON.parse(json))).toEqual(['fv', 'nom', 'config']);
    expect(json.startsWith('{"fv":1,"nom":"é",')).toBe(true);
  });

  it('accepts surrounding and inner white space, missing padding and no prefix', () => {
    const code = encoderCode('Ab', configParDefaut());
    const corps = code.slice(4).replace(/=+$/, '');
    const coupe = corps.replace(/(.{60})/g, '$1\n ');
    expect(decoderCode('  FV1:' + coupe + '\n').nom).toBe('Ab');
    expect(decoderCode(corps).nom).toBe('Ab');
  });

  it('names the preset from the code, cut to forty characters', () => {
    const config = configParDefaut();
    expect(decoderCode(codeDe({ fv: 1, nom: 'n'.repeat(60), config })).nom).toBe('n'.repeat(40));
    expect(decoderCode(codeDe({ fv: 1, nom: 5, config })).nom).toBe('5');
    for (const nom of [undefined, null, 0, false, '', { toString: 'x' }, ['a']]) {
      expect(decoderCode(codeDe({ fv: 1, nom, config })).nom).toBe('Préréglage importé');
    }
  });

  it('repairs the configuration it carries', () => {
    const lu = decoderCode(codeDe({ fv: 1, nom: 'x', config: { design: { accent: '#000 url(x)', rayon: 50 } } }));
    expect(lu.config).toEqual(normaliserConfig({ design: { rayon: 2 } }));
  });

  const nonReconnus: [string, unknown][] = [
    ['fv as text', { fv: '1', config: {} }],
    ['fv 2', { fv: 2, config: {} }],
    ['no config', { fv: 1, nom: 'x' }],
    ['config null', { fv: 1, config: null }],
    ['config false', { fv: 1, config: false }],
    ['config 0', { fv: 1, config: 0 }],
    ['config empty text', { fv: 1, config: '' }],
    ['a list', [1, 2]],
    ['a number', 1],
    ['null', null],
  ];
  it.each(nonReconnus)('refuses %s', (_, valeur) => {
    expect(() => decoderCode(codeDe(valeur))).toThrow(CODE_NON_RECONNU);
  });

  it('raises the error of the step that fails', () => {
    const config = configParDefaut();
    // Lower-case prefix: the colon is not Base64.
    expect(() => decoderCode(encoderCode('x', config).replace('FV1:', 'fv1:'))).toThrow(
      expect.objectContaining({ name: 'InvalidCharacterError' }),
    );
    expect(() => decoderCode('FV1:@@@@')).toThrow(expect.objectContaining({ name: 'InvalidCharacterError' }));
    expect(() => decoderCode('FV1:A')).toThrow(expect.objectContaining({ name: 'InvalidCharacterError' }));
    // Bytes that are not UTF-8 (a lone continuation byte, an overlong form).
    for (const octets of [[0x7b, 0x80, 0x7d], [0xc0, 0xaf]]) {
      const code = 'FV1:' + Buffer.from(octets).toString('base64');
      expect(() => decoderCode(code)).toThrow(TypeError);
    }
    expect(() => decoderCode('FV1:' + Buffer.from('{"fv":1,', 'utf8').toString('base64'))).toThrow(SyntaxError);
    expect(() => decoderCode('')).toThrow(SyntaxError);
  });
});
