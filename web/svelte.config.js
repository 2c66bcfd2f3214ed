import { vitePreprocess } from '@sveltejs/vite-plugin-svelte';
import { dirname, relative } from 'node:path';
import { fileURLToPath } from 'node:url';

const ICI = dirname(fileURLToPath(import.meta.url));
/** Scoping class → the component that owns it, so that two components never share one. */
const classes = new Map();

/**
 * The class that scopes a component's styles: "s", a digit, three base-36 characters (no
 * class of ours has that shape), from the component's path in this folder. It is written
 * into every scoped element and selector, so its length counts: the default is 14 characters.
 */
function classeDePortee({ filename, css }) {
  const source = filename && filename !== '(unknown)' ? relative(ICI, filename) : css;
  let h = 5381;
  for (let i = 0; i < source.length; i++) h = ((h << 5) + h + source.charCodeAt(i)) >>> 0;
  const classe = `s${h % 10}${(Math.floor(h / 10) % 46656).toString(36).padStart(3, '0')}`;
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
