// The automation settings the planning screen's unit tests start from (Lyon).
import type { ReglagesCalendrier } from '../../kit/calendrier';

export const REGLAGES_LYON: Readonly<ReglagesCalendrier> = Object.freeze({
  suspenduJour: null,
  desactiveJusqua: null,
  alsaceMoselle: false,
  feries: 'dimanche',
  latitude: 45.764,
  longitude: 4.8357,
  reference: 'officiel',
});
