// Screenshots of the pages from fixture snapshots, light and dark, for a person to look at (written
// to test-results/, which is not kept in the repository).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { startHarness, type Harness, type Page } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { diaDeNoticias, syncStats } from './fixtures';
import { conMedioLargo, HISTORIA_LARGA } from './historiaFixtures';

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

// The story page with the factuality of each outlet open, its share dialog, the settings page after
// a save and a sync, the guide and the outlet page's not-found state, at the widest and the narrowest
// window, in both themes.
describe('screenshots of the story, settings and guide pages', () => {
  let h: Harness;
  beforeAll(async () => {
    h = await startHarness();
    await mkdir(DIR, { recursive: true });
  });
  afterAll(async () => h?.close());

  const casos = [1280, 900].flatMap((ancho) => (['light', 'dark'] as const).map((tema) => [ancho, tema] as const));

  it.each(casos)('at %i px in the %s theme', async (ancho, tema) => {
    const ahora = Math.floor(Date.now() / 1000);
    const foto = (page: Page, nombre: string, fullPage = true) =>
      page.screenshot({ path: path.join(DIR, `${nombre}-${ancho}-${tema}.png`), fullPage });
    const ventana = { width: ancho, height: 860 };
    const shell = {
      answers: {
        get_snapshot: [ok(conMedioLargo(ahora))],
        save_ajustes: [ok(null)],
        sync_feeds: [ok(syncStats())],
      },
    };

    const historia = await abrir(h, `/historia/?id=${HISTORIA_LARGA}`, { colorScheme: tema, viewport: ventana, shell });
    await historia.locator('h1.detail-title').waitFor();
    await historia.getByRole('button', { name: /^Ver factualidad por medio/ }).click();
    await foto(historia, 'historia');
    await historia.getByRole('button', { name: '📤 Compartir' }).click();
    await historia.getByRole('img', { name: 'Tarjeta de comparación de sesgo' }).waitFor();
    await foto(historia, 'compartir', false);
    expect(erroresDe(historia)).toEqual([]);

    const ajustes = await abrir(h, '/ajustes/', { colorScheme: tema, viewport: ventana, shell });
    await ajustes.getByText('Base local actual: 5120 KB').waitFor();
    await ajustes.getByRole('button', { name: '↻ Sincronizar ahora' }).click();
    await ajustes.getByRole('heading', { name: 'Diagnóstico de última sincronización' }).waitFor();
    await ajustes.getByRole('button', { name: '💾 Guardar ajustes' }).click();
    await ajustes.getByText('✓ Listo').waitFor();
    await foto(ajustes, 'ajustes');

    const guia = await abrir(h, '/guia/', { colorScheme: tema, viewport: ventana });
    await guia.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    await foto(guia, 'guia');

    const fuente = await abrir(h, '/fuente/?slug=no-existe', { colorScheme: tema, viewport: ventana, shell });
    await fuente.getByText('Medio no encontrado.').waitFor();
    await foto(fuente, 'fuente-no-encontrada', false);
  });
});
