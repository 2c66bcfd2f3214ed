// Share codes of an appearance preset: "FV1:" then the Base64 of the UTF-8
// bytes of {"fv":1,"nom":…,"config":…}.

import { estEnregistrement, normaliserConfig, type ConfigApparence } from './design';

export const PREFIXE_CODE = 'FV1:';
export const NOM_IMPORTE = 'Préréglage importé';
export const LONGUEUR_NOM = 40;
export const CODE_NON_RECONNU = 'Code non reconnu';

function versBase64(octets: Uint8Array): string {
  let binaire = '';
  const tranche = 0x8000;
  for (let i = 0; i < octets.length; i += tranche) {
    binaire += String.fromCharCode(...octets.subarray(i, i + tranche));
  }
  return btoa(binaire);
}

function depuisBase64(texte: string): Uint8Array {
  // atob skips ASCII white space and accepts missing padding; it throws on
  // any character outside the alphabet.
  const binaire = atob(texte);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets;
}

/** The share code of a named configuration (given as plain data). */
export function encoderCode(nom: string, config: ConfigApparence): string {
  const json = JSON.stringify({ fv: 1, nom, config });
  return PREFIXE_CODE + versBase64(new TextEncoder().encode(json));
}

function nomImporte(nom: unknown): string {
  let texte = '';
  if (typeof nom === 'string') texte = nom;
  else if (typeof nom === 'number' || typeof nom === 'boolean') texte = nom ? String(nom) : '';
  return (texte || NOM_IMPORTE).slice(0, LONGUEUR_NOM);
}

/**
 * Reads a share code into a name and a repaired configuration. Throws the
 * error of the step that fails (Base64, UTF-8, JSON), or "Code non reconnu"
 * when the record is not a preset.
 */
export function decoderCode(code: string): { nom: string; config: ConfigApparence } {
  let texte = String(code).trim();
  if (texte.startsWith(PREFIXE_CODE)) texte = texte.slice(PREFIXE_CODE.length);
  const octets = depuisBase64(texte);
  const json = new TextDecoder('utf-8', { fatal: true }).decode(octets);
  const donne: unknown = JSON.parse(json);
  if (!estEnregistrement(donne) || donne.fv !== 1 || !donne.config) throw new Error(CODE_NON_RECONNU);
  return { nom: nomImporte(donne.nom), config: normaliserConfig(donne.config) };
}
