import { defineConfig } from 'vitest/config';
import { fileURLToPath } from 'node:url';

// Page tests: the built pages in out/ served by a local server and driven in headless Chromium.
export default defineConfig({
  root: fileURLToPath(new URL('../..', import.meta.url)),
  test: {
    include: ['tests/web/**/*.test.ts'],
    environment: 'node',
    testTimeout: 90_000,
    hookTimeout: 60_000,
    fileParallelism: true,
    maxWorkers: 3,
    minWorkers: 1,
  },
});
