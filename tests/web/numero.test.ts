// Count texts with one of everything: one story of one outlet and one article, one active and
// subscribed outlet, one reading, one day of retention. Every count of one reads in the singular,
// on the front page, the footer, the story page with its share card, the sources and list pages.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { ajustes, dieta, historia, medio, snapshot, titular } from './fixtures';
import type { Historia, Snapshot } from '../../app/lib/tipos';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const ahora = () => Math.floor(Date.now() / 1000);

const UNICO = medio('diario-unico', {
  nombre: 'Diario Único',
  siglas: 'DU',
  articulos_hoy: 1,
  tiene_paywall: true,
  suscrito: true,
});

function unaHistoria(t: number, o: Partial<Historia> = {}): Snapshot {
  return snapshot({
    historias: [
      historia('h-000000000001', {
        titulo: 'Única historia del día',
        fuentes: ['diario-unico'],
        actualizado_ts: t - 600,
        ...o,
      }),
    ],
    medios: [UNICO],
    ajustes: ajustes({ last_sync_ts: t - 60, retention_days: 1 }),
    dieta: dieta({ total_lecturas: 1, centro: 1 }),
    db_size_kb: 1,
  });
}

async function abrirCon(ruta: string, snap: Snapshot, esperar: string): Promise<Page> {
  const page = await abrir(h, ruta, { shell: { answers: { get_snapshot: [ok(snap)] } } });
  await page.locator(esperar).first().waitFor();
  return page;
}

const texto = (page: Page, selector: string) => page.locator(selector).first().textContent();

describe('one story of one outlet', () => {
  it('reads in the singular on the front page and in the footer', async () => {
    const page = await abrirCon('/', unaHistoria(ahora()), '.story-card.lead');
    expect(await texto(page, '.page-sub')).toMatch(/^1 historia agrupada desde 1 medio de prensa, TV y radio\. /);
    expect(await texto(page, '.story-card.lead .story-meta')).toContain('1 medio · 1 artículo');
    await page.getByText('Has abierto 1 artículo en el lector local.', { exact: false }).waitFor();
    expect(await texto(page, '.outlet-row .source-sub')).toBe('1 publicación · Chile · ✓ Suscrito');
    expect(await texto(page, '.footer-counts')).toBe(
      'Zelvra v1.2 · 1 medio activo (Chile Regional, Américas y Mundo) · 1 historia · 1 suscripción · ' +
        'Base local: 1 KB (retención 1 día)',
    );
    const dir = path.resolve(__dirname, '../../test-results');
    await mkdir(dir, { recursive: true });
    await page.screenshot({ path: path.join(dir, 'portada-una-historia.png'), fullPage: true });
    expect(erroresDe(page)).toEqual([]);
  });

  it('reads in the singular in the top bar and the blindspot panel', async () => {
    const t = ahora();
    const snap = unaHistoria(t, { fuentes: ['a', 'b', 'diario-unico'], blindspot: 'izquierda' });
    snap.medios.push(medio('a', { sesgo: 'derecha' }), medio('b', { sesgo: 'centro-derecha' }));
    const page = await abrirCon('/', snap, '.story-card.lead');
    expect(await texto(page, '.topbar-link')).toBe('◆ Punto ciego hoy: 1 historia cubierta por un solo lado del espectro');
    await page.getByText('1 historia reciente apenas recibe cobertura de un lado del espectro.').waitFor();
    expect(await texto(page, '.aside-card.accent .mini-meta')).toBe('Sin cobertura de la izquierda · 3 medios');
    expect(await texto(page, '.page-sub')).toMatch(/^1 historia agrupada desde 3 medios de prensa/);
  });

  it('reads in the singular on the story page and its share card', async () => {
    const page = await abrirCon('/historia/?id=h-000000000001', unaHistoria(ahora()), '.detail-title');
    expect(await texto(page, '.lead-source-banner .kicker')).toBe('Chile · Nacional · Política · 1 medio');
    expect(await page.getByRole('link', { name: '📰 Ver 1 titular' }).count()).toBe(1);
    expect(await texto(page, '.detail-outlets-label')).toBe('Elige qué medio leer (1 medio) — clic abre la nota directa');
    expect(await texto(page, '#cobertura .panel-head-row .pill')).toBe('1 artículo');
    expect(await page.locator('#cobertura .chart-col').last().getAttribute('title')).toBe('ahora: 1 publicación');
    expect(await texto(page, '#sesgo .panel-head-row .pill')).toBe('1 medio');
    expect(await texto(page, '#propiedad .panel-head-row .pill')).toBe('1 dueño');
    expect(await texto(page, '#titulares .panel-head-row .pill')).toBe('1 titular');

    // The card is drawn on a canvas: keep every text drawn on it.
    await page.evaluate(() => {
      const w = window as unknown as { textosTarjeta: string[] };
      w.textosTarjeta = [];
      const original = CanvasRenderingContext2D.prototype.fillText;
      CanvasRenderingContext2D.prototype.fillText = function (t: string, x: number, y: number, max?: number) {
        w.textosTarjeta.push(t);
        return max === undefined ? original.call(this, t, x, y) : original.call(this, t, x, y, max);
      };
    });
    await page.getByRole('button', { name: '📤 Compartir' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Compartir comparación con amigos' });
    await dialogo.getByRole('img', { name: 'Tarjeta de comparación de sesgo' }).waitFor();
    const mensaje = await dialogo.getByLabel('Vista previa del mensaje listo para enviar:').inputValue();
    expect(mensaje.split('\n')[1]).toBe('📍 Chile · Política · 1 medio (1 artículo)');
    const dibujados = await page.evaluate(() => (window as unknown as { textosTarjeta: string[] }).textosTarjeta);
    expect(dibujados).toContain('CHILE  ·  POLÍTICA  ·  1 MEDIO');
    expect(erroresDe(page)).toEqual([]);
  });

  it('reads in the singular in the kicker of a story without headlines', async () => {
    const page = await abrirCon('/historia/?id=h-000000000001', unaHistoria(ahora(), { titulares: [] }), '.detail-title');
    expect(await texto(page, '.detail-hero .kicker')).toBe('Chile · Nacional · Política · 1 medio · 1 artículo');
  });

  it('offers the one headline left beyond the first ten in the singular', async () => {
    const titulares = Array.from({ length: 11 }, (_, i) => titular(`t${i}`, 'diario-unico'));
    const snap = unaHistoria(ahora(), { titulares, articulos: 11, cables_agencia: 1 });
    const page = await abrirCon('/historia/?id=h-000000000001', snap, '.detail-title');
    expect(await page.getByRole('link', { name: '📰 Ver 11 titulares' }).count()).toBe(1);
    expect(await texto(page, '.pill.wire')).toBe('1 cable de agencia');
    expect(await texto(page, '#titulares .panel-head-row .pill')).toBe('11 titulares');
    expect(await page.getByRole('button', { name: 'Ver el 1 titular restante (total 11)' }).count()).toBe(1);
  });

  it('reads in the singular on the sources, stories and search pages', async () => {
    const snap = unaHistoria(ahora());
    const fuentes = await abrirCon('/fuentes/', snap, '.source-row');
    expect(await texto(fuentes, '.page-sub')).toMatch(/^1 medio de prensa, radio, TV y YouTube en Chile/);
    expect(await texto(fuentes, '.count-note')).toBe('Mostrando 1 de 1 medio');
    expect(await texto(fuentes, '.source-row .source-sub')).toBe('Chile · Nacional · 1 publicación');

    const lista = await abrirCon('/historias/', snap, '.story-card');
    expect(await texto(lista, '.count-note')).toBe('Mostrando 1 de 1 historia');

    const busqueda = await abrirCon('/buscar/', snap, 'input[type=search]');
    await busqueda.getByText('Busca sin acentos ni mayúsculas entre 1 historia en vivo y 1 medio de prensa, TV y radio.').waitFor();
    await busqueda.locator('input[type=search]').fill('única');
    await busqueda.getByText('1 resultado para «única»').waitFor();
  });
});
