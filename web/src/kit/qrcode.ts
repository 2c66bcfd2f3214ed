/** QR symbols for the enrolment screens: level M, byte mode, smallest version. */
import qrcode from 'qrcode-generator';

export interface SymboleQr {
  /** Side of the symbol in modules. */
  cote: number;
  /** One 1 by 1 square per dark module, rows top to bottom, columns left to right. */
  chemin: string;
}

/** Encodes `texte` one byte per character (its code modulo 256); null when it does not fit a symbol. */
export function symboleQr(texte: string): SymboleQr | null {
  try {
    const qr = qrcode(0, 'M');
    qr.addData(texte, 'Byte');
    qr.make();
    const cote = qr.getModuleCount();
    let chemin = '';
    for (let y = 0; y < cote; y++) {
      for (let x = 0; x < cote; x++) if (qr.isDark(y, x)) chemin += `M${x} ${y}h1v1h-1z`;
    }
    return { cote, chemin };
  } catch {
    return null;
  }
}
