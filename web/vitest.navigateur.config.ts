import { defineConfig } from 'vitest/config';

// Real-browser suites: Debian's Chromium through playwright-core, one file at a time.
export default defineConfig({
  test: {
    include: ['tests-navigateur/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 20_000,
    hookTimeout: 60_000,
  },
});
