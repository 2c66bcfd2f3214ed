// Reads the first contentful paint (epoch milliseconds) of the page of a running Chromium,
// through its DevTools endpoint: node chromium.mjs <http://127.0.0.1:port> <web folder>
// (playwright-core is taken from the web project's node_modules).
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve(process.argv[3], 'package.json'));
const { chromium } = require('playwright-core');

const navigateur = await chromium.connectOverCDP(process.argv[2]);
const debut = Date.now();
let resultat = null;
while (resultat === null && Date.now() - debut < 30000) {
  const page = navigateur.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith('http'));
  if (page) {
    resultat = await page
      .evaluate(() => {
        const fcp = performance.getEntriesByName('first-contentful-paint')[0];
        return fcp && document.getElementById('app')?.childElementCount ? [performance.timeOrigin, performance.timeOrigin + fcp.startTime] : null;
      })
      .catch(() => null);
  }
  if (resultat === null) await new Promise((r) => setTimeout(r, 50));
}
console.log(JSON.stringify({ fcp: resultat && resultat[1], navigation: resultat && resultat[0] }));
// Leave the browser running: the caller measures its memory, then ends it.
process.exit(0);
