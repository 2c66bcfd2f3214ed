// make bench-foyer, the Chromium half: the home screen of a household of many shutters beside
// the demonstration household's, in Debian's Chromium (headless, driven by playwright-core),
// the production web build served by the test home server itself.
//
//   web/node_modules/.bin/tsx desktop/bench/foyer-chromium.mts [--dist web/dist]… [--volets 200]
//                                                             [--tours 5] [--rendus 5] [--json out.json]
//
// Each round opens a fresh tab per household, in an order that turns from round to round:
// the demonstration household (signed in as a returning member), the seeded household of
// --volets shutters and one of 9 shutters from the same seed (the same server road as the
// large one), both signed in with a stored desktop session. In each tab: --rendus switches
// Journal → Accueil timed by the page probe (sonde-foyer.js), then "Tout descendre" fired
// with Enter on the all-shutter panel, every tile followed to "Exécuté" (the run fails
// otherwise), long tasks taken from PerformanceObserver 'longtask'. Several --dist (say a
// build before a change and one after it) are measured in the same rounds, interleaved, so
// that the machine's load weighs on each alike.
import { readFileSync } from 'node:fs';
import { basename, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { demarrerServeurTest, type ServeurTest } from '../../web/serveur-test/serveur';
import { lancerNavigateur, preparerPage } from '../../web/tests-navigateur/navigateur';
import { jeton } from './foyer-commun.mts';

/** A tab, as the browser harness hands it out (playwright-core resolves from web/ only). */
type Page = Parameters<typeof preparerPage>[0];

const ICI = fileURLToPath(new URL('.', import.meta.url));
const SONDE = readFileSync(join(ICI, 'sonde-foyer.js'), 'utf8');

function options() {
  const o = { dists: [] as string[], volets: 200, tours: 5, rendus: 5, json: '' };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const v = a[i + 1] ?? '';
    switch (a[i]) {
      case '--dist':
        o.dists.push(resolve(v));
        break;
      case '--volets':
      case '--tours':
      case '--rendus':
        o[a[i]!.slice(2) as 'volets' | 'tours' | 'rendus'] = Number(v);
        break;
      case '--json':
        o.json = resolve(v);
        break;
      default:
        throw new Error('option inconnue : ' + a[i]);
    }
  }
  if (o.dists.length === 0) o.dists.push(join(ICI, '..', '..', 'web', 'dist'));
  return o;
}

interface Bilan {
  api: boolean;
  /** Chromium's own totals over the fan-out, in ms: script, style, layout, all tasks. */
  temps?: Record<string, number>;
  duree: number;
  longues: number[];
  ecartImage: number;
  retardMinuterie: number;
  executes: number;
  echecs: number;
  vus: number;
}

interface Sujet {
  nom: string;
  serveur: ServeurTest;
  demo: boolean;
  /** Per render: to the home screen painted (every block in the view filled), to every tile present. */
  peints: number[];
  rendus: number[];
  eventails: Bilan[];
  tuiles: number;
}

function mediane(v: number[]): number {
  const t = [...v].sort((a, b) => a - b);
  const m = t.length >> 1;
  return t.length === 0 ? NaN : t.length % 2 ? t[m]! : (t[m - 1]! + t[m]!) / 2;
}

/** The number of tiles once the home screen is up and has stopped growing. */
async function accueilPret(page: Page): Promise<number> {
  await page.waitForSelector('.disposition .volet', { timeout: 30_000 });
  await page.waitForFunction(() => !document.querySelector('.chargement'), null, { timeout: 30_000 });
  let avant = -1;
  for (;;) {
    await page.waitForTimeout(300);
    const n = await page.locator('.disposition .volet').count();
    if (n === avant) return n;
    avant = n;
  }
}

async function tour(page: Page, s: Sujet, rendus: number): Promise<void> {
  const stockage = s.demo
    ? { 'fv.connecte': true, 'fv.mode': 'demo' }
    : { 'fv.connecte': true, 'fv.mode': 'serveur', 'fv.serveur': s.serveur.adresse, 'fv.jeton': await jeton(s.serveur) };
  await preparerPage(page, { largeur: 1280, hauteur: 900, mouvementReduit: false, stockage, bureau: !s.demo });
  await page.goto(s.serveur.adresse + '/');
  const n = await accueilPret(page);
  if (s.tuiles && n !== s.tuiles) throw new Error(`${s.nom} : ${n} tuiles au lieu de ${s.tuiles}`);
  s.tuiles = n;
  await page.evaluate(SONDE);
  for (let k = 0; k < rendus; k++) {
    const r = await page.evaluate<{ dom: number; image: number; peint: number }>(`__banc.rendu(${n})`);
    s.peints.push(r.peint);
    s.rendus.push(r.image);
  }
  await page.waitForTimeout(500);
  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const mesures = async () =>
    Object.fromEntries(((await cdp.send('Performance.getMetrics')) as { metrics: { name: string; value: number }[] }).metrics.map((m) => [m.name, m.value]));
  const avant = await mesures();
  await page.evaluate(`__banc.suivre(${n})`);
  await page.locator('.groupe.tous button', { hasText: 'Tout descendre' }).press('Enter');
  let b: Bilan | null = null;
  while (!(b = await page.evaluate<Bilan | null>('__banc.bilan()'))) await page.waitForTimeout(250);
  const apres = await mesures();
  b.temps = Object.fromEntries(
    ['ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration', 'TaskDuration'].map((k) => [k, 1000 * (apres[k]! - avant[k]!)]),
  );
  if (b.executes !== n) {
    throw new Error(`${s.nom} : ${b.executes} tuiles sur ${n} ont montré « Exécuté » (${b.echecs} en échec, ${b.vus} suivies)`);
  }
  s.eventails.push(b);
}

function ligne(cellules: (string | number)[], largeurs: number[]): string {
  return cellules.map((c, i) => (i === 0 ? String(c).padEnd(largeurs[i]!) : String(c).padStart(largeurs[i]!))).join('  ');
}

async function principal(): Promise<void> {
  const o = options();
  const serveurs: ServeurTest[] = [];
  const sujets: Sujet[] = [];
  for (const dist of o.dists) {
    const demarrer = async (foyer: number) => {
      const s = await demarrerServeurTest({ port: 0, statique: dist, foyer });
      serveurs.push(s);
      return s;
    };
    const grand = await demarrer(o.volets);
    const suffixe = o.dists.length > 1 ? ` (${basename(dist)})` : '';
    const sujet = (nom: string, serveur: ServeurTest, demo: boolean, tuiles: number): Sujet =>
      ({ nom: nom + suffixe, serveur, demo, peints: [], rendus: [], eventails: [], tuiles });
    sujets.push(
      sujet('démonstration', grand, true, 0),
      sujet('serveur, 9 volets', await demarrer(9), false, 9),
      sujet(`serveur, ${o.volets} volets`, grand, false, o.volets),
    );
  }
  const navigateur = await lancerNavigateur({ viewport: { width: 1280, height: 900 } });
  try {
    for (let t = 0; t < o.tours; t++) {
      for (let i = 0; i < sujets.length; i++) {
        const s = sujets[(i + t) % sujets.length]!;
        const page = await navigateur.contexte.newPage();
        try {
          await tour(page, s, o.rendus);
        } finally {
          await page.close();
        }
      }
      process.stderr.write(`tour ${t + 1}/${o.tours}\n`);
    }
  } finally {
    await navigateur.fermer();
    for (const s of serveurs) await s.arreter();
  }

  const largeurs = [22 + (o.dists.length > 1 ? 14 : 0), 6, 17, 6, 6, 17, 6, 6, 13, 7, 12, 8, 24];
  const etendue = (v: number[]) => `${mediane(v).toFixed(1)} [${Math.min(...v).toFixed(0)}–${Math.max(...v).toFixed(0)}]`;
  console.log(`Chromium (${o.tours} tours, ${o.rendus} rendus par tour; médianes, [min–max])`);
  console.log(ligne(['foyer', 'tuiles', 'peint ms', '×démo', '×9', 'complet ms', '×démo', '×9', 'tâche max ms', '>50 ms', 'écart image', 'Exécuté', 'script/style/mise en page/tâches'], largeurs));
  sujets.forEach((s, i) => {
    const refP = mediane(sujets[i - (i % 3)]!.peints);
    const refP9 = mediane(sujets[i - (i % 3) + 1]!.peints);
    const ref = mediane(sujets[i - (i % 3)]!.rendus);
    const ref9 = mediane(sujets[i - (i % 3) + 1]!.rendus);
    const taches = s.eventails.map((b) => Math.max(0, ...b.longues));
    const nombre = s.eventails.map((b) => b.longues.filter((d) => d > 50).length);
    console.log(
      ligne(
        [
          s.nom,
          s.tuiles,
          etendue(s.peints),
          (mediane(s.peints) / refP).toFixed(2),
          (mediane(s.peints) / refP9).toFixed(2),
          etendue(s.rendus),
          (mediane(s.rendus) / ref).toFixed(2),
          (mediane(s.rendus) / ref9).toFixed(2),
          `${mediane(taches).toFixed(0)} [${Math.max(...taches).toFixed(0)}]`,
          mediane(nombre),
          mediane(s.eventails.map((b) => b.ecartImage)).toFixed(0),
          `${Math.min(...s.eventails.map((b) => b.executes))}/${s.tuiles}`,
          ['ScriptDuration', 'RecalcStyleDuration', 'LayoutDuration', 'TaskDuration']
            .map((k) => mediane(s.eventails.map((b) => b.temps![k]!)).toFixed(0))
            .join('/'),
        ],
        largeurs,
      ),
    );
  });
  console.log('peint : du clic sur l’onglet Accueil (depuis Journal) à la fin de la première image dessinée où chaque bloc dans la vue a son contenu');
  console.log('complet : du même clic à la fin de la première image dessinée avec toutes les tuiles');
  console.log('tâche max : la plus longue tâche longue (PerformanceObserver longtask) de « Tout descendre » jusqu’à la fin du suivi');
  console.log('script/style/mise en page/tâches : ms du fil principal sur la même durée, selon Chromium (Performance.getMetrics)');
  if (o.json) {
    const { writeFileSync } = await import('node:fs');
    writeFileSync(o.json, JSON.stringify(sujets.map(({ serveur: _s, ...r }) => r), null, 1));
  }
}

await principal();
