// The page frame and the front page's layout at the widest and the narrowest window: the header's
// navigation stays in place across routes, the narrow header keeps two balanced rows, the side
// column's last panel can be scrolled into view, the list heading goes with the list, and the
// whitelist entry shows its whole example text. Screenshots go to test-results/ for a person.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { diaDeNoticias } from './fixtures';

const DIR = path.resolve(__dirname, '../../test-results');
const ALTO = 860;
const TEMAS = ['light', 'dark'] as const;
type Tema = (typeof TEMAS)[number];

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
  await mkdir(DIR, { recursive: true });
});
afterAll(async () => h?.close());

async function abrirRuta(ruta: string, ancho: number, tema: Tema = 'light', alto = ALTO): Promise<Page> {
  const ahora = Math.floor(Date.now() / 1000);
  const page = await abrir(h, ruta, {
    colorScheme: tema,
    viewport: { width: ancho, height: alto },
    shell: { answers: { get_snapshot: [ok(diaDeNoticias(ahora))], save_ajustes: [ok(null)] } },
  });
  // The footer's counts come from the snapshot: the frame is filled once they show.
  await page.locator('.site-footer', { hasText: '5 historias' }).waitFor();
  return page;
}

interface Caja {
  x: number;
  y: number;
  width: number;
  height: number;
}

async function caja(page: Page, selector: string): Promise<Caja> {
  const c = await page.locator(selector).first().boundingBox();
  if (!c) throw new Error(`${selector} is not shown`);
  return c;
}

const centroY = (c: Caja) => c.y + c.height / 2;

/** The header's content box (inside the shell's side padding). */
async function contenidoCabecera(page: Page): Promise<{ izquierda: number; derecha: number }> {
  return page.locator('.header-inner').evaluate((el) => {
    const r = el.getBoundingClientRect();
    const cs = getComputedStyle(el);
    return { izquierda: r.left + parseFloat(cs.paddingLeft), derecha: r.right - parseFloat(cs.paddingRight) };
  });
}

describe('header', () => {
  it.each([1280, 900])('keeps the brand and the navigation in place across routes at %i px', async (ancho) => {
    const posiciones: Record<string, number[]> = {};
    for (const ruta of ['/', '/historias/', '/fuentes/']) {
      const page = await abrirRuta(ruta, ancho);
      const marca = await caja(page, '.brand');
      const inicio = await caja(page, '.nav a[href="/"]');
      const ajustes = await caja(page, '.nav a[href="/ajustes/"]');
      posiciones[ruta] = [marca.x, inicio.x, inicio.y, ajustes.x];
      expect(await page.getByRole('button', { name: 'Retroceder' }).count()).toBe(ruta === '/' ? 0 : 1);
      await page.context().close();
    }
    expect(posiciones['/historias/']).toEqual(posiciones['/']);
    expect(posiciones['/fuentes/']).toEqual(posiciones['/']);
  });

  it.each(
    [1280, 900].flatMap((ancho) => TEMAS.flatMap((tema) => ['/', '/historias/'].map((ruta) => [ancho, tema, ruta] as const))),
  )('lays out at %i px in the %s theme on %s without overflow and in balanced rows', async (ancho, tema, ruta) => {
    const page = await abrirRuta(ruta, ancho, tema);
    const { izquierda, derecha } = await contenidoCabecera(page);
    const marca = await caja(page, '.brand');
    const acciones = await caja(page, '.header-actions');
    const nav = await caja(page, '.nav');
    // Every navigation entry is shown whole: the bar never hides one behind its own scrolling.
    const navDesborda = await page.locator('.nav').evaluate((el) => el.scrollWidth - el.clientWidth);
    expect(navDesborda).toBeLessThanOrEqual(0);
    for (const c of [marca, acciones, nav]) {
      expect(c.x).toBeGreaterThanOrEqual(izquierda - 0.5);
      expect(c.x + c.width).toBeLessThanOrEqual(derecha + 0.5);
    }
    // The actions close the first row at its right edge, level with the brand.
    expect(acciones.x + acciones.width).toBeCloseTo(derecha, 0);
    expect(Math.abs(centroY(acciones) - centroY(marca))).toBeLessThan(4);
    if (ancho === 1280) {
      // One row: the navigation sits between the brand and the actions.
      expect(Math.abs(centroY(nav) - centroY(marca))).toBeLessThan(4);
      expect(nav.x).toBeGreaterThan(marca.x + marca.width);
      expect(nav.x + nav.width).toBeLessThanOrEqual(acciones.x);
    } else {
      // Two rows: the navigation has the second row to itself, across the header's whole width.
      expect(nav.y).toBeGreaterThanOrEqual(Math.max(marca.y + marca.height, acciones.y + acciones.height));
      expect(nav.x).toBeCloseTo(izquierda, 0);
      expect(nav.width).toBeCloseTo(derecha - izquierda, 0);
    }
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('front page', () => {
  /** Scrolls down step by step and tells whether the column's last panel was ever wholly in view
   *  while the list still ran on below the window. */
  async function ultimoPanelAlcanzable(page: Page): Promise<boolean> {
    return page.evaluate(async () => {
      const panel = document.querySelector('.aside-stack > :last-child')!;
      const lista = document.querySelector('.feed-main')!;
      const cuadro = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      for (let y = 0; y < document.documentElement.scrollHeight; y += 40) {
        window.scrollTo(0, y);
        await cuadro();
        if (lista.getBoundingClientRect().bottom <= window.innerHeight) return false;
        if (panel.getBoundingClientRect().bottom <= window.innerHeight) return true;
      }
      return false;
    });
  }

  it.each(TEMAS)('lets the side column be read to its end in the %s theme', async (tema) => {
    // A tall window first: the whole column fits and sticks just below the header.
    const page = await abrirRuta('/', 1280, tema, 1300);
    const columna = page.locator('.aside-stack');
    await page.locator('.aside-card', { hasText: 'Medios más activos' }).locator('.source-name').first().waitFor();
    const alto = (await caja(page, '.aside-stack')).height;
    expect(alto).toBeGreaterThan(ALTO - 96);
    expect(alto).toBeLessThan(1300 - 96);
    await page.evaluate(() => window.scrollTo(0, 700));
    await expect.poll(async () => (await columna.boundingBox())?.y).toBe(80);

    // The window shrinks below the column's height: it now scrolls on until its last panel shows.
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.setViewportSize({ width: 1280, height: ALTO });
    expect(await ultimoPanelAlcanzable(page)).toBe(true);
    const ultimo = await caja(page, '.aside-stack > :last-child');
    expect(ultimo.y + ultimo.height).toBeLessThanOrEqual(ALTO);
    // Back at the top, the column starts where it always did.
    await page.evaluate(() => window.scrollTo(0, 0));
    await expect.poll(async () => (await columna.boundingBox())?.y).toBeGreaterThan(300);
    expect(erroresDe(page)).toEqual([]);
  });

  it('keeps the side panels in the page flow below the list in the narrow window', async () => {
    const page = await abrirRuta('/', 900);
    const lista = await caja(page, '.feed-main');
    const columna = await caja(page, '.aside-stack');
    expect(columna.y).toBeGreaterThanOrEqual(lista.y + lista.height);
    expect(await page.locator('.aside-stack').evaluate((el) => getComputedStyle(el).position)).toBe('static');
  });

  it.each([
    ['a subregion', ['🇨🇱 Chile', 'Biobío y Ñuble'], 'Temporal en el Biobío'],
    ['a topic', ['Deportes'], 'Selección chilena'],
  ])('shows no list heading when %s leaves one story', async (_caso, botones, lead) => {
    const page = await abrirRuta('/', 1280);
    for (const b of botones) await page.getByRole('button', { name: b }).first().click();
    await page.locator('.story-card.lead', { hasText: lead }).waitFor();
    expect(await page.locator('.list-head').count()).toBe(0);
    expect(await page.getByRole('heading', { name: /^Más (historias comparadas|noticias de tus favoritos)$/ }).count()).toBe(0);
    expect(await page.locator('.feed-main .feed-list').count()).toBe(0);
    // With several stories again, the heading and the list come back.
    await page.getByRole('button', { name: /Todas las regiones/ }).click();
    await page.getByRole('heading', { name: 'Más historias comparadas' }).waitFor();
    expect(await page.locator('.feed-list .story-card').count()).toBe(4);
  });
});

describe('settings whitelist entry', () => {
  it.each([1280, 900].flatMap((ancho) => TEMAS.map((tema) => [ancho, tema] as const)))(
    'shows its whole example text at %i px in the %s theme',
    async (ancho, tema) => {
      const page = await abrirRuta('/ajustes/', ancho, tema);
      const entrada = page.getByRole('textbox', { name: 'Sitio para la lista blanca' });
      const medida = await entrada.evaluate((el: HTMLInputElement) => {
        const cs = getComputedStyle(el);
        const lienzo = document.createElement('canvas').getContext('2d')!;
        lienzo.font = `${cs.fontStyle} ${cs.fontWeight} ${cs.fontSize} ${cs.fontFamily}`;
        return {
          texto: lienzo.measureText(el.placeholder).width,
          sitio: el.clientWidth - parseFloat(cs.paddingLeft) - parseFloat(cs.paddingRight),
        };
      });
      expect(medida.texto).toBeGreaterThan(100);
      expect(medida.texto).toBeLessThanOrEqual(medida.sitio);
      // The entry and its button stay inside the whitelist box.
      const cuadro = await caja(page, '.whitelist-box');
      for (const c of [await entrada.boundingBox(), await caja(page, '.whitelist-box .input-action-row .btn')]) {
        expect(c!.x).toBeGreaterThanOrEqual(cuadro.x);
        expect(c!.x + c!.width).toBeLessThanOrEqual(cuadro.x + cuadro.width);
      }
    },
  );
});

describe('layout screenshots', () => {
  it.each([1280, 900].flatMap((ancho) => TEMAS.map((tema) => [ancho, tema] as const)))(
    'front page, story list and settings at %i px in the %s theme',
    async (ancho, tema) => {
      const foto = (page: Page, nombre: string, fullPage = false) =>
        page.screenshot({ path: path.join(DIR, `marco-${nombre}-${ancho}-${tema}.png`), fullPage });
      const portada = await abrirRuta('/', ancho, tema);
      await portada.locator('.aside-card', { hasText: 'Medios más activos' }).locator('.source-name').first().waitFor();
      await foto(portada, 'portada');
      // Scrolled until the side column's end shows (in the narrow window, the panels below the list).
      await portada.locator('.aside-stack > :last-child').evaluate((el) => el.scrollIntoView({ block: 'end' }));
      await foto(portada, 'portada-columna');
      await portada.context().close();

      const historias = await abrirRuta('/historias/', ancho, tema);
      await foto(historias, 'historias');
      await historias.context().close();

      const ajustes = await abrirRuta('/ajustes/', ancho, tema);
      await ajustes.locator('.whitelist-box').evaluate((el) => el.scrollIntoView({ block: 'center' }));
      await foto(ajustes, 'ajustes-lista-blanca');
      expect(erroresDe(ajustes)).toEqual([]);
    },
  );
});
