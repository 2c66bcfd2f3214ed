// Cryptography and small helpers of the test home server: password hashes, one-time codes,
// recovery and invitation codes, signed firmware packages.
import {
  createHash,
  createHmac,
  randomBytes,
  randomInt,
  scrypt,
  sign,
  timingSafeEqual,
  verify,
  type KeyObject,
} from 'node:crypto';

// Firmware versions compare as the page compares program versions.
export { comparerVersions } from '../src/maj/versions';

const SCRYPT_N = 16384;

function scryptAsync(motDePasse: string, sel: Buffer): Promise<Buffer> {
  return new Promise((resolve, reject) =>
    scrypt(motDePasse, sel, 32, { N: SCRYPT_N, r: 8, p: 1 }, (err, cle) => (err ? reject(err) : resolve(cle))),
  );
}

/** "scrypt$N$salt$hash", salt and hash in base64. */
export async function hacherMotDePasse(motDePasse: string): Promise<string> {
  const sel = randomBytes(16);
  const cle = await scryptAsync(motDePasse, sel);
  return `scrypt$${SCRYPT_N}$${sel.toString('base64')}$${cle.toString('base64')}`;
}

export async function verifierMotDePasse(motDePasse: string, stocke: string): Promise<boolean> {
  const [nom, , sel, cle] = stocke.split('$');
  if (nom !== 'scrypt' || !sel || !cle) return false;
  const attendu = Buffer.from(cle, 'base64');
  const calcule = await scryptAsync(motDePasse, Buffer.from(sel, 'base64'));
  return calcule.length === attendu.length && timingSafeEqual(calcule, attendu);
}

export function empreinte(texte: string): string {
  return createHash('sha256').update(texte).digest('hex');
}

export function jetonAleatoire(): string {
  return randomBytes(32).toString('base64url');
}

const BASE32 = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';

export function base32(octets: Uint8Array): string {
  let bits = 0;
  let valeur = 0;
  let sortie = '';
  for (const o of octets) {
    valeur = (valeur << 8) | o;
    bits += 8;
    while (bits >= 5) {
      sortie += BASE32[(valeur >>> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  if (bits > 0) sortie += BASE32[(valeur << (5 - bits)) & 31];
  return sortie;
}

export function depuisBase32(texte: string): Buffer {
  const propre = texte.replace(/=+$/, '').toUpperCase();
  let bits = 0;
  let valeur = 0;
  const sortie: number[] = [];
  for (const c of propre) {
    const i = BASE32.indexOf(c);
    if (i < 0) throw new Error('base32 invalide');
    valeur = (valeur << 5) | i;
    bits += 5;
    if (bits >= 8) {
      sortie.push((valeur >>> (bits - 8)) & 255);
      bits -= 8;
    }
  }
  return Buffer.from(sortie);
}

export function secretTotp(): string {
  return base32(randomBytes(20));
}

/** RFC 6238 code (HMAC-SHA1, 30 s steps, six digits) of a base32 secret for one time step. */
export function codeTotpPas(secret: string, pas: number): string {
  const compteur = Buffer.alloc(8);
  compteur.writeBigUInt64BE(BigInt(pas));
  const h = createHmac('sha1', depuisBase32(secret)).update(compteur).digest();
  const decalage = h[h.length - 1]! & 15;
  const n = (h.readUInt32BE(decalage) & 0x7fffffff) % 1_000_000;
  return String(n).padStart(6, '0');
}

export function pasTotp(instantMs: number): number {
  return Math.floor(instantMs / 1000 / 30);
}

export function codeTotp(secret: string, instantMs = Date.now()): string {
  return codeTotpPas(secret, pasTotp(instantMs));
}

/** The time step a code matches within one step either side, or null. */
export function pasDuCode(secret: string, code: string, instantMs = Date.now()): number | null {
  const pas = pasTotp(instantMs);
  for (const p of [pas - 1, pas, pas + 1]) if (codeTotpPas(secret, p) === code) return p;
  return null;
}

function quatre(): string {
  let s = '';
  for (let i = 0; i < 4; i++) s += BASE32[randomInt(32)];
  return s;
}

export function codeSecours(): string {
  return `${quatre()}-${quatre()}`;
}

export function codeInvitation(): string {
  return `FE-${quatre()}-${quatre()}`;
}

// ---- firmware packages
// File: "FEFW", manifest length (u32, big-endian), manifest JSON, payload, then an Ed25519
// signature (64 bytes) of everything before it.

export interface Manifeste {
  version: string;
  materiel: string;
  notes?: string;
}

const MAGIE = Buffer.from('FEFW');

export function fabriquerPaquet(manifeste: Manifeste, contenu: Uint8Array, cle: KeyObject): Buffer {
  const m = Buffer.from(JSON.stringify(manifeste));
  const longueur = Buffer.alloc(4);
  longueur.writeUInt32BE(m.length);
  const signe = Buffer.concat([MAGIE, longueur, m, contenu]);
  return Buffer.concat([signe, sign(null, signe, cle)]);
}

export type LecturePaquet = { ok: true; manifeste: Manifeste } | { ok: false; motif: 'paquet_invalide' | 'signature_invalide' };

export function lirePaquet(octets: Buffer, clePublique: KeyObject): LecturePaquet {
  if (octets.length < 8 + 64 || !octets.subarray(0, 4).equals(MAGIE)) return { ok: false, motif: 'paquet_invalide' };
  const longueur = octets.readUInt32BE(4);
  if (8 + longueur + 64 > octets.length) return { ok: false, motif: 'paquet_invalide' };
  const signe = octets.subarray(0, octets.length - 64);
  const signature = octets.subarray(octets.length - 64);
  if (!verify(null, signe, clePublique, signature)) return { ok: false, motif: 'signature_invalide' };
  try {
    const m = JSON.parse(octets.subarray(8, 8 + longueur).toString('utf8')) as Record<string, unknown>;
    if (typeof m['version'] !== 'string' || !/^\d+\.\d+\.\d+$/.test(m['version']) || typeof m['materiel'] !== 'string') {
      return { ok: false, motif: 'paquet_invalide' };
    }
    const manifeste: Manifeste = { version: m['version'], materiel: m['materiel'] };
    if (typeof m['notes'] === 'string') manifeste.notes = m['notes'];
    return { ok: true, manifeste };
  } catch {
    return { ok: false, motif: 'paquet_invalide' };
  }
}

