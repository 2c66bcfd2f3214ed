/** QR symbols for the enrolment screens: level M, byte mode, smallest version. */
import { correction, generate, mode } from 'lean-qr';

export interface SymboleQr {
  /** Side of the symbol in modules. */
  cote: number;
  /** One 1 by 1 square per dark module, rows top to bottom, columns left to right. */
  chemin: string;
}

/** Encodes `texte` one byte per UTF-16 unit (its code modulo 256); null when it does not fit a symbol. */
export function symboleQr(texte: string): SymboleQr | null {
  try {
    const octets = Array.from({ length: texte.length }, (_, i) => texte.charCodeAt(i) & 0xff);
    const qr = generate(mode.bytes(octets), { minCorrectionLevel: correction.M, maxCorrectionLevel: correction.M });
    const cote = qr.size;
    let chemin = '';
    for (let y = 0; y < cote; y++) {
      for (let x = 0; x < cote; x++) if (qr.get(x, y)) chemin += `M${x} ${y}h1v1h-1z`;
    }
    return { cote, chemin };
  } catch {
    return null;
  }
}
