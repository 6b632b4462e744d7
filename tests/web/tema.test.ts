// Theme, print rules and the static guide and methodology pages.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { snapshot } from './fixtures';
import { OUT_DIR } from './server';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const estilo = (page: Page, sel: string, prop: string) =>
  page.evaluate(([s, p]) => getComputedStyle(document.querySelector(s)!).getPropertyValue(p), [sel, prop]);

describe('theme', () => {
  it('switches to dark, stores the choice and keeps it after a reload', async () => {
    const page = await abrir(h, '/guia/');
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    expect(await page.getAttribute('html', 'data-theme')).toBe('light');
    expect(await estilo(page, 'body', 'background-color')).toBe('rgb(255, 255, 255)');
    await page.getByRole('button', { name: 'Cambiar a modo oscuro' }).click();
    expect(await page.getAttribute('html', 'data-theme')).toBe('dark');
    await expect.poll(() => estilo(page, 'body', 'background-color')).toBe('rgb(15, 21, 30)');
    expect(await estilo(page, 'body', 'color')).toBe('rgb(238, 242, 247)');
    expect(await page.evaluate(() => localStorage.getItem('mirvale-theme'))).toBe('dark');
    // Ownership colours are the same in both themes.
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--own-public').trim())).toBe('#2b6cf6');
    expect(await page.getByRole('button', { name: 'Cambiar a modo claro' }).textContent()).toContain('Claro');
    await page.reload();
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    await expect.poll(() => page.getAttribute('html', 'data-theme')).toBe('dark');
  });

  // The page as painted from its markup and stylesheet alone, before any of its scripts run: the
  // script bundles are held back, so only the head's own script can have set the theme.
  it.each([
    ['a stored dark theme', 'dark', 'light', 'dark', 'rgb(15, 21, 30)'],
    ['a stored light theme on a dark system', 'light', 'dark', 'light', 'rgb(255, 255, 255)'],
    ['nothing stored on a dark system', null, 'dark', 'dark', 'rgb(15, 21, 30)'],
    ['an unknown stored value on a light system', 'sepia', 'light', 'light', 'rgb(255, 255, 255)'],
  ] as const)('%s is in place at the first paint', async (_caso, guardado, sistema, tema, fondo) => {
    const context = await h.newContext({ colorScheme: sistema, viewport: { width: 1280, height: 860 } });
    if (guardado !== null) {
      await context.addInitScript((valor) => window.localStorage.setItem('mirvale-theme', valor), guardado);
    }
    const page = await context.newPage();
    await page.route('**/_next/static/chunks/**', (route) => route.abort('blockedbyclient'));
    await page.goto(h.server.origin + '/guia/');
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    expect(await page.getAttribute('html', 'data-theme')).toBe(tema);
    expect(await estilo(page, 'body', 'background-color')).toBe(fondo);
    // The scripts really were held back: the theme button still has its markup's label.
    expect(await page.getByRole('button', { name: 'Cambiar a modo oscuro' }).count()).toBe(1);
  });

  it('follows the system preference when nothing is stored', async () => {
    const page = await abrir(h, '/metodologia/', { colorScheme: 'dark' });
    await expect.poll(() => page.getAttribute('html', 'data-theme')).toBe('dark');
  });
});

describe('footer', () => {
  it.each([
    ['a short page in a tall window', '/historia/', { width: 1280, height: 1600 }, true],
    ['a long page', '/guia/', { width: 1280, height: 700 }, false],
  ])('%s', async (_caso, ruta, viewport, alFondo) => {
    const page = await abrir(h, ruta, { viewport });
    await page.locator('.site-footer').waitFor();
    const { fondoPie, altoDocumento } = await page.evaluate(() => ({
      fondoPie: document.querySelector('.site-footer')!.getBoundingClientRect().bottom,
      altoDocumento: document.documentElement.scrollHeight,
    }));
    if (alFondo) {
      // The footer ends at the window's bottom edge, and nothing scrolls.
      expect(Math.round(fondoPie)).toBe(viewport.height);
      expect(altoDocumento).toBe(viewport.height);
    } else {
      // A long page keeps it after its content.
      expect(fondoPie).toBeGreaterThan(viewport.height);
      expect(Math.round(fondoPie)).toBe(altoDocumento);
    }
  });
});

describe('print', () => {
  it('leaves out the frame and the guide buttons, in dark ink on white', async () => {
    const page = await abrir(h, '/guia/', { colorScheme: 'dark' });
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    await expect.poll(() => page.getAttribute('html', 'data-theme')).toBe('dark');
    await page.emulateMedia({ media: 'print' });
    for (const sel of ['.topbar', '.site-header', '.site-footer', '.guide-actions']) {
      expect(await page.locator(sel).isVisible()).toBe(false);
    }
    expect(await page.getByRole('button', { name: '🖨️ Imprimir / Guardar PDF' }).isVisible()).toBe(false);
    expect(await page.getByRole('link', { name: 'Configurar Ajustes e IA' }).isVisible()).toBe(false);
    expect(await page.getByRole('heading', { name: 'Atajos útiles en Linux' }).isVisible()).toBe(true);
    expect(await estilo(page, 'body', 'color')).toBe('rgb(14, 19, 25)');
    expect(await estilo(page, 'body', 'background-color')).toBe('rgb(255, 255, 255)');
    expect(await estilo(page, '.page-title', 'color')).toBe('rgb(14, 19, 25)');
    await page.emulateMedia({ media: 'screen' });
    expect(await page.locator('.site-header').isVisible()).toBe(true);
  });
});

describe('guide and methodology', () => {
  it('delivers the methodology fully rendered', async () => {
    const html = await readFile(path.join(OUT_DIR, 'metodologia/index.html'), 'utf8');
    for (const titulo of [
      '1. Escala de sesgo editorial (5 niveles)',
      '2. Factualidad',
      '3. Propiedad y cables de agencia',
      '4. Detección automática de Punto Ciego',
      '5. Suscripciones y privacidad local',
    ]) {
      expect(html).toContain(titulo);
    }
    expect(html).toContain('Registrado según fuentes públicas, memorias corporativas y Media Ownership Monitor.');
  });

  it.each([
    ['/guia/', 'Cómo usar Zelvra', ['Leer directo o comparar el espectro', '✦ Inteligencia Artificial: local gratis o en la nube']],
    ['/metodologia/', 'Metodología de Zelvra', ['Centro-izq.', 'Privado familiar']],
  ])('%s renders outside the desktop shell', async (ruta, titulo, textos) => {
    const page = await abrir(h, ruta);
    await page.getByRole('heading', { name: titulo }).waitFor();
    const texto = await page.locator('main').textContent();
    for (const t of textos) expect(texto).toContain(t);
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('links in running text', () => {
  /** Colour, underline and contrast of each link against the text and background around it. */
  const enlaces = (page: Page, sel: string) =>
    page.locator(sel).evaluateAll((as) => {
      const rgb = (c: string) => c.match(/[\d.]+/g)!.slice(0, 3).map(Number);
      const luz = (c: string) => {
        const [r, g, b] = rgb(c).map((v) => (v / 255 <= 0.03928 ? v / 255 / 12.92 : ((v / 255 + 0.055) / 1.055) ** 2.4));
        return 0.2126 * r + 0.7152 * g + 0.0722 * b;
      };
      const fondo = getComputedStyle(document.body).backgroundColor;
      return as.map((a) => {
        const cs = getComputedStyle(a);
        const [l1, l2] = [luz(cs.color), luz(fondo)].sort((x, y) => y - x);
        return {
          texto: a.textContent,
          subrayado: cs.textDecorationLine,
          distinto: cs.color !== getComputedStyle(a.parentElement!).color,
          contraste: (l1 + 0.05) / (l2 + 0.05),
        };
      });
    });

  it.each(['light', 'dark'] as const)('are coloured and underlined in the %s theme', async (tema) => {
    const guia = await abrir(h, '/guia/', { colorScheme: tema });
    await guia.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    const fuente = await abrir(h, '/fuente/?slug=no-existe', { colorScheme: tema, shell: { answers: { get_snapshot: [ok(snapshot())] } } });
    await fuente.getByText('Medio no encontrado.').waitFor();
    const perdida = await abrir(h, '/404/', { colorScheme: tema });
    await perdida.getByRole('heading', { name: 'Página no encontrada' }).waitFor();
    const todos = [
      ...(await enlaces(guia, '.guide-list a')),
      ...(await enlaces(fuente, '.empty a')),
      ...(await enlaces(perdida, '.page-sub a')),
    ];
    expect(todos.map((e) => e.texto?.trim())).toEqual([
      'Punto ciego',
      'Fuentes',
      'Ajustes',
      'Ajustes → Inteligencia Artificial',
      'Volver a Fuentes',
      'Volver a la portada',
    ]);
    for (const e of todos) {
      expect(e).toMatchObject({ subrayado: 'underline', distinto: true });
      expect(e.contraste).toBeGreaterThanOrEqual(4.5);
    }
  });
});
