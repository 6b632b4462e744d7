import { defineConfig } from 'vitest/config';

// Pure computations of the pages (app/lib), run in Node.
export default defineConfig({
  test: {
    include: ['app/**/*.test.ts'],
    environment: 'node',
    passWithNoTests: true,
  },
});
