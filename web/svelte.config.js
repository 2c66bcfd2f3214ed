import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';
import { readdirSync } from 'node:fs';
import { dirname, join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const ICI = dirname(fileURLToPath(import.meta.url));
/** Every component of `src/` by its path in this folder, in a fixed order. */
const COMPOSANTS = readdirSync(join(ICI, 'src'), { recursive: true })
  .filter((f) => f.endsWith('.svelte'))
  .map((f) => join('src', f))
  .sort();
/** Scoping class → the component that owns it, so that two components never share one. */
const classes = new Map();

/**
 * The class that scopes a component's styles: "s", a digit, then base-36 characters (no class
 * of ours has that shape). It is written into every scoped element and selector, so its length
 * counts (the default is 14 characters): a component of `src/` takes its rank among them (three
 * characters for the first 360), any other one a hash of its path.
 */
function classeDePortee({ filename, css }) {
  const source = filename && filename !== '(unknown)' ? relative(ICI, filename) : css;
  const rang = COMPOSANTS.indexOf(source);
  let classe;
  if (rang >= 0) {
    classe = `s${rang % 10}${Math.floor(rang / 10).toString(36)}`;
  } else {
    let h = 5381;
    for (let i = 0; i < source.length; i++) h = ((h << 5) + h + source.charCodeAt(i)) >>> 0;
    classe = `s${h % 10}${(Math.floor(h / 10) % 46656).toString(36).padStart(3, '0')}`;
  }
  const proprietaire = classes.get(classe);
  if (proprietaire !== undefined && proprietaire !== source) {
    throw new Error(`${source} and ${proprietaire} would share the scoping class ${classe}`);
  }
  classes.set(classe, source);
  return classe;
}

export default {
  preprocess: vitePreprocess(),
  // No `window.__svelte` version set: nothing reads it, and every page would carry it.
  compilerOptions: { runes: true, cssHash: classeDePortee, discloseVersion: false },
};
