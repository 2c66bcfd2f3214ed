/**
 * Builds the frame's test page (the application as the page's script starts
 * it, with a handle on its stores) as a complete web build whose page shell
 * is index.html, for embedding into a test build of the desktop program.
 *
 *   npx tsx tests-navigateur/cadre.construire.ts <output folder>
 */
import { existsSync, renameSync, rmSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { build } from 'vite';
import { RACINE_WEB } from './navigateur';

const sortie = process.argv[2];
if (!sortie) {
  console.error('usage: cadre.construire.ts <output folder>');
  process.exit(2);
}
const dossier = resolve(sortie);

await build({
  root: RACINE_WEB,
  configFile: join(RACINE_WEB, 'vite.config.ts'),
  logLevel: 'warn',
  build: {
    outDir: dossier,
    emptyOutDir: true,
    rollupOptions: { input: join(RACINE_WEB, 'tests-navigateur/pages/cadre.html') },
  },
});

// Assets are addressed from the root ("/assets/…"), so the page moves up as it is.
const page = join(dossier, 'tests-navigateur/pages/cadre.html');
if (!existsSync(page)) throw new Error('the build wrote no page at ' + page);
renameSync(page, join(dossier, 'index.html'));
rmSync(join(dossier, 'tests-navigateur'), { recursive: true, force: true });
