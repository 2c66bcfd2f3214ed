// Sunrise and sunset from a low-precision solar position taken at local noon.
// The home server uses the very same formula, so the page and the boards agree
// on the minute; do not swap it for a "better" one.

import type { ReferenceSoleil } from './typesPlanning';
import type { DateLocale } from './calendrierDates';

export interface LeverCoucher {
  /** Minutes after local midnight, unrounded. */
  lever: number;
  /** Minutes after local midnight, unrounded. */
  coucher: number;
}

const RAD = Math.PI / 180;
const MS_PAR_JOUR = 86_400_000;

/**
 * Sunrise and sunset of the local calendar day of `date` at the given position
 * (degrees, north and east positive). `civil` uses the civil twilight height
 * (−6°); anything else the official sunrise and sunset (−0.833°). Where the sun
 * never sets the two are 12 hours either side of solar noon; where it never
 * rises both equal solar noon.
 */
export function leverCoucher(
  date: DateLocale,
  latitude: number,
  longitude: number,
  reference: ReferenceSoleil | string = 'officiel',
): LeverCoucher {
  const jour = typeof date === 'number' ? new Date(date) : date;
  const midi = new Date(jour.getFullYear(), jour.getMonth(), jour.getDate(), 12);
  // Days since J2000.0 (an instant conversion, not calendar arithmetic).
  const n = midi.getTime() / MS_PAR_JOUR + 2440587.5 - 2451545;

  const L = (280.46 + 0.9856474 * n) % 360;
  const g = ((357.528 + 0.9856003 * n) % 360) * RAD;
  const lambda = (L + 1.915 * Math.sin(g) + 0.02 * Math.sin(2 * g)) * RAD;
  const epsilon = (23.439 - 0.0000004 * n) * RAD;

  const delta = Math.asin(Math.sin(epsilon) * Math.sin(lambda));
  const alpha = ((Math.atan2(Math.cos(epsilon) * Math.sin(lambda), Math.cos(lambda)) / RAD + 360) % 360);

  let E = 4 * (L - alpha);
  if (E > 20) E -= 1440;
  else if (E < -20) E += 1440;

  const h0 = (reference === 'civil' ? -6 : -0.833) * RAD;
  const phi = latitude * RAD;
  const cosH = (Math.sin(h0) - Math.sin(phi) * Math.sin(delta)) / (Math.cos(phi) * Math.cos(delta));
  const H = Math.acos(Math.min(1, Math.max(-1, cosH))) / RAD;

  const Z = -midi.getTimezoneOffset();
  const N = 720 - 4 * longitude - E + Z;
  return { lever: N - 4 * H, coucher: N + 4 * H };
}
