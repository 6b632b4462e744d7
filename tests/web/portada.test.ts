// The front page from a fixture snapshot: filters, lead card, opening articles, the in-page video
// player, outside text shown as text, and client-side navigation that keeps the shared state.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { llamadas } from './fakeShell';
import { diaDeNoticias, historia, medio, snapshot, ajustes } from './fixtures';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const ahora = () => Math.floor(Date.now() / 1000);

async function portada(o: { snap?: ReturnType<typeof diaDeNoticias> } = {}): Promise<Page> {
  const page = await abrir(h, '/', {
    shell: { answers: { get_snapshot: [ok(o.snap ?? diaDeNoticias(ahora()))], open_reader: [ok(null)] } },
  });
  await page.locator('.story-card.lead').waitFor();
  return page;
}

const tituloLead = (page: Page) => page.locator('.story-card.lead .story-title').textContent();

describe('front page', () => {
  it('filters by region, subregion, favourite and topic', async () => {
    const page = await portada();
    const regiones = page.getByRole('group', { name: 'Filtrar por región o favoritos' });
    expect(await regiones.textContent()).toContain('Todas las regiones (5)');
    expect(await regiones.textContent()).toContain('⭐ Mis favoritos (3)');
    expect(await tituloLead(page)).toContain('El Congreso aprueba');
    expect(await page.locator('.feed-list .story-card').count()).toBe(4);

    await regiones.getByRole('button', { name: /Chile/ }).click();
    const zonas = page.getByRole('group', { name: 'Zonas de Chile' });
    expect(await zonas.getByRole('button', { name: /Biobío y Ñuble/ }).textContent()).toContain('(1)');
    expect(await page.locator('.page-sub').textContent()).toMatch(/^3 historias agrupadas desde 8 medios/);
    await zonas.getByRole('button', { name: /Biobío y Ñuble/ }).click();
    expect(await tituloLead(page)).toContain('Temporal en el Biobío');
    expect(await page.locator('.feed-list .story-card').count()).toBe(0);

    await regiones.getByRole('button', { name: /Mis favoritos/ }).click();
    const favoritos = page.getByRole('group', { name: 'Elegir medio favorito' });
    expect(await favoritos.textContent()).toContain('⭐ Tus medios favoritos (2)');
    expect(await page.getByRole('heading', { name: 'Más noticias de tus favoritos' }).count()).toBe(1);
    await favoritos.getByRole('button', { name: /TV Derecha/ }).click();
    // The lead card now leads with the chosen outlet's own headline and links to it.
    expect(await tituloLead(page)).toBe('Oposición advierte costos de la reforma');
    expect(await page.locator('.story-card.lead .story-title a').getAttribute('href')).toBe(
      '/historia/?id=h-000000000001&medio=tv-derecha',
    );

    await regiones.getByRole('button', { name: /Todas las regiones/ }).click();
    const temas = page.getByRole('group', { name: 'Filtrar por tema' });
    await temas.getByRole('button', { name: 'Deportes' }).click();
    expect(await tituloLead(page)).toContain('Selección chilena');
    await regiones.getByRole('button', { name: /Américas/ }).click();
    expect(await temas.getByRole('button', { name: 'Todas' }).getAttribute('aria-pressed')).toBe('true');
    expect(await tituloLead(page)).toContain('Argentina ajusta');
    expect(erroresDe(page)).toEqual([]);
  });

  it('fills the side panels and the frame from the snapshot', async () => {
    const page = await portada();
    expect(await page.locator('.topbar').textContent()).toContain(
      'Punto ciego hoy: 1 historia cubierta por un solo lado del espectro',
    );
    await expect.poll(() => page.locator('.topbar-date').textContent()).toMatch(/^Actualizado hace 2 min · \S/);
    expect(await page.locator('.site-footer').textContent()).toContain(
      'Zelvra v1.2 · 8 medios activos (Chile Regional, Américas y Mundo) · 5 historias · 1 suscripción · Base local: 5120 KB (retención 5 días)',
    );
    const espectro = page.locator('.aside-card', { hasText: 'El espectro de hoy' });
    // 12 mentions: 4 left, 4 centre, 4 right; the earlier group wins the tie.
    expect(await espectro.getByRole('img').getAttribute('aria-label')).toBe('Izquierda 33%, Centro 33%, Derecha 33%');
    expect(await espectro.textContent()).toContain('Izquierda concentra el 33% de las menciones en esta vista.');
    const dieta = page.locator('.aside-card', { hasText: 'Mi dieta informativa (14 días)' });
    expect(await dieta.textContent()).toContain('Has abierto 10 artículos en el lector local.');
    const activos = page.locator('.aside-card', { hasText: 'Medios más activos' });
    expect(await activos.locator('.source-name').allTextContents()).toEqual([
      'Global Post',
      'Diario Central',
      'El Izquierdo',
      'El Derechista',
      'Radio Centro Izq',
    ]);
    expect(await activos.textContent()).toContain('22 publicaciones · Chile · ✓ Suscrito');
  });

  it('opens an article in the reader with its outlet', async () => {
    const page = await portada();
    await page.locator('.story-card.lead').getByRole('button', { name: /El Izquierdo/ }).click();
    await expect.poll(async () => (await llamadas(page, 'open_reader')).length).toBe(1);
    expect((await llamadas(page, 'open_reader'))[0].args).toEqual({
      url: 'https://el-izquierdo.example/nota/a2',
      titulo: 'Reforma de pensiones: lo que gana y lo que pierde cada trabajador',
      medioSlug: 'el-izquierdo',
      translated: false,
    });
  });

  it('plays a YouTube link in the page and records nothing', async () => {
    const page = await portada();
    await page.locator('.story-card.lead').getByRole('button', { name: /TV Derecha/ }).click();
    const dialogo = page.getByRole('dialog');
    await dialogo.waitFor();
    expect(await dialogo.locator('iframe').getAttribute('src')).toBe(
      'https://www.youtube-nocookie.com/embed/abcDEF12345?autoplay=1&rel=0',
    );
    expect(await dialogo.locator('iframe').getAttribute('title')).toBe('Oposición advierte costos de la reforma');
    await dialogo.locator('.modal-head').click();
    expect(await dialogo.count()).toBe(1);
    await page.keyboard.press('Escape');
    expect(await page.getByRole('dialog').count()).toBe(0);
    await page.locator('.story-card.lead').getByRole('button', { name: /TV Derecha/ }).click();
    await page.getByRole('button', { name: 'Cerrar ✕' }).click();
    expect(await page.getByRole('dialog').count()).toBe(0);
    expect(await llamadas(page, 'open_reader')).toEqual([]);
  });

  it.each([1280, 900])('cuts a long outlet name in a card chip with its marks still shown, at %i px', async (ancho) => {
    const snap = diaDeNoticias(ahora());
    const largo = 'La Prensa Austral (Magallanes y Antártica Chilena)';
    snap.medios = snap.medios.map((m) => (m.slug === 'el-derechista' ? { ...m, nombre: largo } : m));
    const page = await abrir(h, '/', { viewport: { width: ancho, height: 860 }, shell: { answers: { get_snapshot: [ok(snap)] } } });
    const chip = page.locator('.story-card.lead .outlet-chip', { hasText: 'La Prensa Austral' });
    await chip.waitFor();
    const cajas = await chip.evaluate((c) => {
      const caja = c.getBoundingClientRect();
      const cs = getComputedStyle(c);
      const dentro = { izq: caja.left + parseFloat(cs.paddingLeft) - 0.5, der: caja.right - parseFloat(cs.paddingRight) + 0.5 };
      const nombre = c.querySelector('.outlet-chip-name') as HTMLElement;
      return {
        ancho: caja.width,
        hijos: [...c.children].map((e) => {
          const r = e.getBoundingClientRect();
          return { texto: e.textContent, dentro: r.left >= dentro.izq && r.right <= dentro.der && r.width > 0 };
        }),
        cortado: nombre.scrollWidth > nombre.clientWidth,
        puntos: getComputedStyle(nombre).textOverflow,
      };
    });
    expect(cajas.ancho).toBeLessThanOrEqual(240);
    expect(cajas.hijos.map((x) => x.texto)).toEqual(['', largo, '🔒']);
    for (const x of cajas.hijos) expect(x.dentro).toBe(true);
    expect(cajas).toMatchObject({ cortado: true, puntos: 'ellipsis' });
    // The whole name stays in the chip's tooltip.
    expect(await chip.getAttribute('title')).toContain(largo);
  });

  it('shows titles and names containing markup as plain text', async () => {
    const titulo = '<img src=x onerror="window.__inyectado=1"><b>Negrita</b> & "comillas"';
    const nombre = '<i>Medio</i>';
    const t = ahora();
    const snap = snapshot({
      historias: [historia('h-00000000000a', { titulo, entradilla: '<script>window.__inyectado=2</script>', fuentes: ['raro'], blindspot: 'derecha' })],
      medios: [medio('raro', { nombre })],
      ajustes: ajustes({ last_sync_ts: t }),
    });
    const page = await portada({ snap });
    const card = page.locator('.story-card.lead');
    expect(await card.locator('.story-title').textContent()).toBe(titulo);
    expect(await card.locator('.story-excerpt').textContent()).toBe('<script>window.__inyectado=2</script>');
    expect(await card.locator('.story-title img, .story-title b, .story-excerpt script').count()).toBe(0);
    expect(await card.locator('.card-source-pill b').textContent()).toBe(nombre);
    expect(await page.locator('.mini-title').textContent()).toBe(titulo);
    expect(await page.evaluate(() => (window as unknown as { __inyectado?: number }).__inyectado)).toBeUndefined();
  });

  it('navigates between routes on the client, keeping the shared state', async () => {
    const page = await portada();
    await page.evaluate(() => ((window as unknown as { __sinRecarga: boolean }).__sinRecarga = true));
    const snapshots = (await llamadas(page, 'get_snapshot')).length;
    await page.getByRole('navigation', { name: 'Navegación principal' }).getByRole('link', { name: 'Guía' }).click();
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/guia/');
    expect(await page.getByRole('link', { name: 'Guía', exact: true }).first().getAttribute('aria-current')).toBe('page');
    await page.getByRole('link', { name: 'Metodología' }).first().click();
    await page.getByRole('heading', { name: 'Metodología de Zelvra' }).waitFor();
    await page.getByRole('button', { name: 'Retroceder' }).click();
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    await page.getByRole('link', { name: 'Zelvra, inicio' }).click();
    await page.locator('.story-card.lead').waitFor();
    expect(await page.evaluate(() => (window as unknown as { __sinRecarga?: boolean }).__sinRecarga)).toBe(true);
    expect((await llamadas(page, 'get_snapshot')).length).toBe(snapshots);
    expect(await page.getByRole('button', { name: 'Retroceder' }).count()).toBe(0);
  });

  it('opens a story from a click on its card and remembers it', async () => {
    const page = await portada();
    await page.locator('.story-card.lead .story-excerpt').click();
    await page.waitForURL(/\/historia\/\?id=h-000000000001$/);
    expect(await page.evaluate(() => sessionStorage.getItem('mirvale-last-story'))).toBe('h-000000000001');
  });
});
