// Where the time goes in the large household: a CPU profile and a trace of one home render
// (Journal → Accueil, after three to warm up) or of "Tout descendre" in Chromium, the time
// spent in each function (own time) and the main thread's trace events and longest tasks.
//
//   web/node_modules/.bin/tsx desktop/bench/profil-foyer.mts [dist] [rendu|eventail] [volets]
//
// The profile and the trace are written to /tmp/profil-foyer-<what>.cpuprofile and .json (a
// build made with `vite build --minify false` keeps the names readable). SANS_PROFIL=1 leaves
// the sampling profiler out, whose cost inflates the figures; the trace alone is cheap.
import { readFileSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { demarrerServeurTest } from '../../web/serveur-test/serveur';
import { lancerNavigateur, preparerPage } from '../../web/tests-navigateur/navigateur';
import { jeton } from './foyer-commun.mts';

const ICI = fileURLToPath(new URL('.', import.meta.url));
const SONDE = readFileSync(join(ICI, 'sonde-foyer.js'), 'utf8');
const dist = resolve(process.argv[2] ?? join(ICI, '..', '..', 'web', 'dist'));
const quoi = process.argv[3] ?? 'rendu';
const n = Number(process.argv[4] ?? 200);

const serveur = await demarrerServeurTest({ port: 0, statique: dist, foyer: n });
const nav = await lancerNavigateur({ viewport: { width: 1280, height: 900 } });
const page = await nav.contexte.newPage();
await preparerPage(page, { largeur: 1280, hauteur: 900, mouvementReduit: false, bureau: true,
  stockage: { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': serveur.adresse, 'fv.jeton': await jeton(serveur) } });
await page.goto(serveur.adresse + '/');
await page.waitForSelector('.disposition .volet');
await page.waitForTimeout(1500);
await page.evaluate(SONDE);
for (let k = 0; k < 3; k++) await page.evaluate(`__banc.rendu(${n})`);
const cdp = await page.context().newCDPSession(page);
await cdp.send('Profiler.enable');
await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
const evenements: any[] = [];
cdp.on('Tracing.dataCollected', (d: any) => evenements.push(...d.value));
const fini = new Promise((ok) => cdp.once('Tracing.tracingComplete', ok));
await cdp.send('Tracing.start', { categories: 'devtools.timeline,disabled-by-default-devtools.timeline', transferMode: 'ReportEvents' });
if (!process.env.SANS_PROFIL) await cdp.send('Profiler.start');
let resultat: unknown;
if (quoi === 'rendu') resultat = await page.evaluate(`__banc.rendu(${n})`);
else {
  await page.evaluate(`__banc.suivre(${n})`);
  await page.locator('.groupe.tous button', { hasText: 'Tout descendre' }).press('Enter');
  while (!(resultat = await page.evaluate('__banc.bilan()'))) await page.waitForTimeout(250);
}
const { profile } = process.env.SANS_PROFIL ? { profile: { nodes: [], samples: [], timeDeltas: [] } } : ((await cdp.send('Profiler.stop')) as any);
await cdp.send('Tracing.end');
await fini;
console.log(JSON.stringify(resultat));
writeFileSync(`/tmp/profil-foyer-${quoi}.cpuprofile`, JSON.stringify(profile));
writeFileSync(`/tmp/profil-foyer-${quoi}.json`, JSON.stringify(evenements));
// Self time by function.
const parId = new Map<number, any>(profile.nodes.map((x: any) => [x.id, x]));
const soi = new Map<number, number>();
const dt: number[] = profile.timeDeltas;
profile.samples.forEach((id: number, i: number) => soi.set(id, (soi.get(id) ?? 0) + (dt[i + 1] ?? 0) / 1000));
const parNom = new Map<string, number>();
for (const [id, t] of soi) {
  const f = parId.get(id).callFrame;
  const cle = `${f.functionName || '(anonyme)'} ${f.url.split('/').pop()}:${f.lineNumber + 1}:${f.columnNumber + 1}`;
  parNom.set(cle, (parNom.get(cle) ?? 0) + t);
}
console.log('--- temps propre (ms)');
for (const [k, t] of [...parNom].sort((a, b) => b[1] - a[1]).slice(0, 30)) console.log(t.toFixed(1).padStart(8), k);
// Trace: main-thread events by name (complete events), and the long top-level tasks.
const principaux = evenements.filter((e) => e.name === 'thread_name' && e.args?.name === 'CrRendererMain');
const duFil = (p: any) => evenements.filter((e) => e.tid === p.tid && e.pid === p.pid && e.ph === 'X');
const fil = principaux.map(duFil).sort((a, b) => b.length - a.length)[0] ?? [];
const somme = new Map<string, number>();
for (const e of fil) somme.set(e.name, (somme.get(e.name) ?? 0) + (e.dur ?? 0) / 1000);
console.log('--- évènements du fil principal (ms, inclusifs)');
for (const [k, t] of [...somme].sort((a, b) => b[1] - a[1]).slice(0, 25)) console.log(t.toFixed(1).padStart(8), k);
const taches = fil.filter((e) => e.name === 'RunTask' && e.dur > 30000).sort((a, b) => b.dur - a.dur).slice(0, 8);
for (const t of taches) {
  const dedans = fil.filter((e) => e.ts >= t.ts && e.ts + (e.dur ?? 0) <= t.ts + t.dur && e !== t);
  const s = new Map<string, number>();
  for (const e of dedans) s.set(e.name, (s.get(e.name) ?? 0) + e.dur / 1000);
  console.log(`tâche ${(t.dur / 1000).toFixed(0)} ms :`, [...s].sort((a, b) => b[1] - a[1]).slice(0, 8).map(([k, v]) => `${k} ${v.toFixed(0)}`).join(', '));
}
await nav.fermer();
await serveur.arreter();
