/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from 'vite';
import { svelte } from '@sveltejs/vite-plugin-svelte';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { svgLogoPixel } from './src/kit/embleme.ts';

// One version for the whole product: the file VERSION at the repository root,
// read by the desktop build as well.
const VERSION = readFileSync(fileURLToPath(new URL('../VERSION', import.meta.url)), 'utf8').trim();

/** `version.json` (exactly `{"version":"…"}`, no trailing newline): written into the build, served by the dev server. */
function fichierVersion(): Plugin {
  const source = `{"version": ${JSON.stringify(VERSION)}}`;
  return {
    name: 'tarvane-version',
    configureServer(serveur) {
      serveur.middlewares.use('/version.json', (_requete, reponse) => {
        reponse.setHeader('Content-Type', 'application/json');
        reponse.setHeader('Cache-Control', 'no-store');
        reponse.end(source);
      });
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'version.json', source });
    },
  };
}

/** The page icon `logo-pixel.svg`, drawn from the emblem bitmap: emitted by the build, served by the dev server. */
function logoPixel(): Plugin {
  return {
    name: 'tarvane-logo-pixel',
    configureServer(serveur) {
      serveur.middlewares.use('/logo-pixel.svg', (_requete, reponse) => {
        reponse.setHeader('Content-Type', 'image/svg+xml');
        reponse.end(svgLogoPixel());
      });
    },
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: 'logo-pixel.svg', source: svgLogoPixel() });
    },
  };
}

/**
 * The font files the first screen draws with, whichever it is (the sign-in screen uses these
 * four and the home screen these and more): index.html preloads them, so that the page's first
 * layout finds them loaded instead of waiting for them. Latin subsets only: a page fetches a
 * face's other subsets only for characters they cover.
 */
const POLICES_PREMIER_ECRAN = [
  'instrument-sans-latin-400-normal.woff2',
  'instrument-sans-latin-600-normal.woff2',
  'bricolage-grotesque-latin-wght-normal.woff2',
  'silkscreen-latin-400-normal.woff2',
];

/**
 * A `<link rel="preload">` in the built index.html for each of `POLICES_PREMIER_ECRAN`; a file
 * missing from the build stops it.
 */
function policesPrechargees(): Plugin {
  let base = '/';
  return {
    name: 'tarvane-polices-prechargees',
    apply: 'build',
    configResolved(config) {
      base = config.base;
    },
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle }) {
        const fichiers = Object.values(bundle ?? {});
        return POLICES_PREMIER_ECRAN.map((nom) => {
          const police = fichiers.find(
            (f) => f.type === 'asset' && f.originalFileNames.some((origine) => origine.endsWith(`/${nom}`)),
          );
          if (!police) throw new Error(`the build has no font file ${nom}`);
          // Fonts are fetched in CORS mode: a preload in another mode would not be reused.
          const href = base + police.fileName;
          const attrs = { rel: 'preload', href, as: 'font', type: 'font/woff2', crossorigin: true };
          return { tag: 'link', attrs, injectTo: 'head' as const };
        });
      },
    },
  };
}

/** Where the scripts only the Android host loads go: the desktop program leaves this folder out of its table. */
const DOSSIER_ANDROID = 'assets/android/';

/** Modules only the Android host loads: Capacitor and the module that registers its plugins. */
function moduleAndroid(id: string): boolean {
  return id.includes('/node_modules/@capacitor/') || id.endsWith('/src/kit/hoteAndroid.ts');
}

/**
 * Checks that the scripts in `DOSSIER_ANDROID` are reached only through the platform module's
 * `hoteAndroid()` (or from one another): a static import, or a dynamic one from a chunk other
 * than the platform module's, would have another host fetch a file its table may lack, and
 * stops the build.
 */
function scriptsAndroid(): Plugin {
  return {
    name: 'tarvane-scripts-android',
    generateBundle(_options, paquet) {
      for (const fichier of Object.values(paquet)) {
        if (fichier.type !== 'chunk' || fichier.fileName.startsWith(DOSSIER_ANDROID)) continue;
        const statique = fichier.imports.find((i) => i.startsWith(DOSSIER_ANDROID));
        if (statique) this.error(`${fichier.fileName} imports ${statique}, which only the Android host loads`);
        const porte = fichier.moduleIds.some((id) => id.endsWith('/src/kit/plateforme.ts'));
        const dynamique = fichier.dynamicImports.find((i) => i.startsWith(DOSSIER_ANDROID));
        if (dynamique && !porte) this.error(`${fichier.fileName} loads ${dynamique}, which only the Android host loads`);
      }
    },
  };
}

export default defineConfig({
  plugins: [svelte(), fichierVersion(), logoPixel(), scriptsAndroid(), policesPrechargees()],
  define: {
    __VERSION_TARVANE__: JSON.stringify(VERSION),
  },
  server: { port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
    rolldownOptions: {
      output: {
        // The bundler's own helpers (ids starting with a NUL) go with whatever chunk needs them.
        chunkFileNames: ({ moduleIds }) => {
          const sources = moduleIds.filter((id) => !id.startsWith('\0'));
          return sources.length > 0 && sources.every(moduleAndroid)
            ? `${DOSSIER_ANDROID}[name]-[hash].js`
            : 'assets/[name]-[hash].js';
        },
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'serveur-test/**/*.test.ts'],
    environment: 'node',
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
});
