/** Nom de l’appareil envoyé au serveur à la connexion et à l’inscription. */
import type { Plateforme } from '../kit/plateforme';

function navigateurWeb(ua: string): string {
  if (ua.includes('Firefox')) return 'Firefox';
  if (ua.includes('Edg/')) return 'Edge';
  if (ua.includes('Chrome')) return 'Chrome';
  if (ua.includes('Safari')) return 'Safari';
  return 'Navigateur';
}

function systemeWeb(ua: string): string {
  if (ua.includes('Android')) return 'Android';
  if (ua.includes('iPhone') || ua.includes('iPad')) return 'iOS';
  if (ua.includes('Windows')) return 'Windows';
  if (ua.includes('Mac')) return 'macOS';
  return 'Linux';
}

/** Nom de l’appareil pour une plateforme et un texte d’agent utilisateur donnés. */
export function nomAppareilDepuis(plateforme: Plateforme, ua: string): string {
  if (plateforme === 'android') {
    const m = /; ([^;)]+) Build/.exec(ua);
    return m?.[1] ?? 'Téléphone Android';
  }
  if (plateforme === 'bureau') {
    return ua.includes('Windows') ? 'Logiciel de bureau · Windows' : 'Logiciel de bureau · Linux';
  }
  return `${navigateurWeb(ua)} sur ${systemeWeb(ua)}`;
}

/** Agent utilisateur du navigateur, vide hors navigateur. */
export function agentUtilisateur(): string {
  return typeof navigator !== 'undefined' && typeof navigator.userAgent === 'string' ? navigator.userAgent : '';
}
