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

export default defineConfig({
  plugins: [svelte(), fichierVersion(), logoPixel()],
  define: {
    __VERSION_TARVANE__: JSON.stringify(VERSION),
  },
  server: { port: 5173, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    assetsInlineLimit: 0,
  },
  test: {
    include: ['src/**/*.test.ts', 'serveur-test/**/*.test.ts'],
    environment: 'node',
  },
  resolve: process.env.VITEST ? { conditions: ['browser'] } : undefined,
});
