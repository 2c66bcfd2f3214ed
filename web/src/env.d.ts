/// <reference types="svelte" />
/// <reference types="vite/client" />

/** The product's version, from the repository's VERSION file. */
declare const __VERSION_TARVANE__: string;
