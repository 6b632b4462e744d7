// Screenshots of the front page from a fixture snapshot, light and dark, for a person to look at
// (written to test-results/, which is not kept in the repository).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { diaDeNoticias } from './fixtures';

const DIR = path.resolve(__dirname, '../../test-results');

describe('screenshots', () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
    await mkdir(DIR, { recursive: true });
  });
  afterAll(async () => h?.close());

  it.each(['light', 'dark'] as const)('front page in the %s theme', async (tema) => {
    const ahora = Math.floor(Date.now() / 1000);
    const page = await abrir(h, '/', {
      colorScheme: tema,
      shell: { answers: { get_snapshot: [ok(diaDeNoticias(ahora))] } },
    });
    await page.getByRole('heading', { name: /El Congreso aprueba/ }).waitFor();
    expect(await page.getAttribute('html', 'data-theme')).toBe(tema);
    await page.screenshot({ path: path.join(DIR, `portada-${tema}.png`), fullPage: true });
    expect(erroresDe(page)).toEqual([]);
  });
});
