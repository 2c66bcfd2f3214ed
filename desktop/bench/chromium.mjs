// Reads the page's clock of a running Chromium through its DevTools endpoint, with the same
// in-page script as the WebKitGTK subjects (mesure-page.js):
// node chromium.mjs <http://127.0.0.1:port> <web folder> (playwright-core is taken from the
// web project's node_modules). Prints one JSON line; the browser is left running.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const require = createRequire(path.resolve(process.argv[3], 'package.json'));
const { chromium } = require('playwright-core');
const script = readFileSync(new URL('./mesure-page.js', import.meta.url), 'utf8');

const navigateur = await chromium.connectOverCDP(process.argv[2]);
const debut = Date.now();
let resultat = null;
while (resultat === null && Date.now() - debut < 30000) {
  const page = navigateur.contexts().flatMap((c) => c.pages()).find((p) => p.url().startsWith('http'));
  if (page) {
    resultat = await page
      .evaluate((source) => new Promise((fin) => new Function(source)(false, fin)), script)
      .catch(() => null);
  }
  if (resultat === null) await new Promise((r) => setTimeout(r, 20));
}
console.log(JSON.stringify(resultat));
process.exit(0);
