import { ouvrirSession } from '../navigateur';
import { ouvrirPlanning } from '../planning/outils';
const s = await ouvrirSession();
try {
  const page = await ouvrirPlanning(s, { maintenant: new Date(2026, 9, 23, 10, 0) });
  const onglet = process.argv[2];
  if (onglet) await page.locator('.onglets-int button', { hasText: onglet }).click();
  const action = process.argv[3];
  if (action) await page.evaluate(action);
  await page.waitForTimeout(600);
  await page.screenshot({ path: process.argv[4] ?? '/tmp/planning.png', fullPage: true });
} finally { await s.fermer(); }
