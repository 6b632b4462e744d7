// The story lists from a fixture snapshot: all stories with their filters, the blindspot page and
// the local search.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, ok } from './pages';
import { diaDeNoticias, historia, titular } from './fixtures';
import type { Snapshot } from '../../app/lib/tipos';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const ahora = () => Math.floor(Date.now() / 1000);

/** The news day plus a story from the south whose only headline is behind a paywall. */
function dia(): Snapshot {
  const snap = diaDeNoticias(ahora());
  snap.historias.push(
    historia('h-000000000006', {
      titulo: 'Puerto Montt amplía su terminal de cruceros',
      subregion: 'sur',
      categoria: 'Economía',
      fuentes: ['el-derechista'],
      formatos: ['prensa'],
      titulares: [titular('s1', 'el-derechista', { tiene_paywall: true, suscrito: false })],
    }),
  );
  return snap;
}

async function abrirLista(ruta: string, snap: Snapshot = dia()): Promise<Page> {
  const page = await abrir(h, ruta, { shell: { answers: { get_snapshot: [ok(snap)] } } });
  await page.waitForFunction(() => (window.__fakeShell?.calls ?? []).some((c) => c.name === 'get_snapshot'));
  await page.locator('.page-title').waitFor();
  return page;
}

const titulos = (page: Page) => page.locator('main .story-card .story-title').allTextContents();
const pulsado = (page: Page, grupo: string) =>
  page.getByRole('group', { name: grupo, exact: true }).locator('[aria-pressed="true"]').allTextContents();

describe('all stories', () => {
  it.each<[string, string[], string, string[]]>([
    ['nothing', [], 'Mostrando 6 de 6 historias', ['El Congreso', 'Temporal', 'European', 'Selección', 'Argentina', 'Puerto Montt']],
    ['comparable only', ['Solo comparables (2+ medios)'], 'Mostrando 3 de 6 historias', ['El Congreso', 'Temporal', 'Selección']],
    ['blindspots only', ['◆ Solo punto ciego'], 'Mostrando 1 de 6 historias', ['Temporal']],
    ['comparable blindspots', ['Solo comparables (2+ medios)', '◆ Solo punto ciego'], 'Mostrando 1 de 6 historias', ['Temporal']],
    ['favourites only', ['⭐ Solo mis favoritos'], 'Mostrando 3 de 6 historias', ['El Congreso', 'Temporal', 'Selección']],
    ['radio', ['📻 Radio'], 'Mostrando 1 de 6 historias', ['El Congreso']],
    ['free or subscribed', ['✓ Gratuitas o con mi suscripción'], 'Mostrando 5 de 6 historias', ['El Congreso', 'Temporal', 'European', 'Selección', 'Argentina']],
  ])('filters: %s', async (_caso, chips, nota, esperados) => {
    const page = await abrirLista('/historias/');
    await page.locator('.story-card').first().waitFor();
    const filtros = page.getByRole('group', { name: 'Filtros avanzados' });
    for (const chip of chips) await filtros.getByRole('button', { name: chip }).click();
    expect(await page.getByText(/^Mostrando \d+ de \d+ historias$/).textContent()).toBe(nota);
    const vistos = await titulos(page);
    expect(vistos).toHaveLength(esperados.length);
    esperados.forEach((inicio, i) => expect(vistos[i]).toContain(inicio));
    expect(erroresDe(page)).toEqual([]);
  });

  it('narrows by region and subregion, and a new region resets the subregion', async () => {
    const page = await abrirLista('/historias/');
    const regiones = page.getByRole('group', { name: 'Región' });
    await regiones.getByRole('button', { name: '🇨🇱 Chile' }).click();
    const zonas = page.getByRole('group', { name: 'Zonas de Chile' });
    expect(await zonas.getByRole('button', { name: /Araucanía/ }).textContent()).toBe('Araucanía, Los Ríos y Los Lagos (1)');
    await zonas.getByRole('button', { name: /Araucanía/ }).click();
    expect(await titulos(page)).toEqual(['Puerto Montt amplía su terminal de cruceros']);
    await regiones.getByRole('button', { name: '🌍 Internacional' }).click();
    expect(await pulsado(page, 'Regiones del Mundo')).toEqual(['Todo el Mundo (1)']);
    expect(await titulos(page)).toEqual(['European ministers agree on new energy pact']);
    await page.getByRole('group', { name: 'Filtros avanzados' }).getByRole('button', { name: '📰 Prensa' }).click();
    await page.getByText('Ninguna historia coincide con estos filtros. Prueba ampliando la zona o desactivando alguno de los filtros.').waitFor();
  });

  it('keeps the favourites region chosen on the home page', async () => {
    const page = await abrirLista('/');
    await page.getByRole('group', { name: 'Filtrar por región o favoritos' }).getByRole('button', { name: /Mis favoritos/ }).click();
    await page.getByRole('navigation', { name: 'Navegación principal' }).getByRole('link', { name: 'Historias' }).click();
    await page.getByRole('heading', { name: 'Todas las historias' }).waitFor();
    expect(await pulsado(page, 'Región')).toEqual([]);
    expect(await page.locator('.subregion-bar').count()).toBe(0);
    expect(await page.getByText(/^Mostrando/).textContent()).toBe('Mostrando 3 de 6 historias');
  });
});

describe('blindspots', () => {
  function conCiegos(): Snapshot {
    const snap = dia();
    snap.historias.push(
      historia('h-000000000007', { titulo: 'Ley de pesca', region: 'chile', blindspot: 'derecha', fuentes: ['el-izquierdo', 'radio-centro-izq', 'diario-central'] }),
      historia('h-000000000008', { titulo: 'Elecciones en Perú', region: 'americas', subregion: 'latam', blindspot: 'izquierda', fuentes: ['andes-hoy', 'el-derechista', 'tv-derecha'] }),
    );
    return snap;
  }

  const cifras = (page: Page) => page.locator('.blindspot-figures .stat').allTextContents();
  const FIGURAS = ['3Puntos ciegos activos', '2Sin cobertura de izquierda', '1Sin cobertura de derecha', '8Historias analizadas'];

  it('counts over every story and filters the list by region and side', async () => {
    const page = await abrirLista('/punto-ciego/', conCiegos());
    await page.locator('.story-card').first().waitFor();
    expect(await cifras(page)).toEqual(FIGURAS);
    expect(await titulos(page)).toEqual([
      'Temporal en el Biobío deja cortes de luz en 40 mil hogares',
      'Ley de pesca',
      'Elecciones en Perú',
    ]);
    await page.getByRole('group', { name: 'Lado sin cobertura' }).getByRole('button', { name: 'Sin cobertura de izquierda' }).click();
    expect(await titulos(page)).toEqual(['Temporal en el Biobío deja cortes de luz en 40 mil hogares', 'Elecciones en Perú']);
    await page.getByRole('group', { name: 'Región' }).getByRole('button', { name: '🌎 Américas' }).click();
    expect(await titulos(page)).toEqual(['Elecciones en Perú']);
    await page.getByRole('group', { name: 'Lado sin cobertura' }).getByRole('button', { name: 'Sin cobertura de derecha' }).click();
    await page.getByText(/^No se detectaron puntos ciegos con este filtro\./).waitFor();
    expect(await cifras(page)).toEqual(FIGURAS);
  });
});

describe('search', () => {
  function conValparaiso(): Snapshot {
    const snap = dia();
    snap.historias.push(
      historia('h-000000000009', { titulo: 'Incendio en Valparaíso obliga a evacuar cerros', subregion: 'centro', fuentes: ['diario-central'] }),
      historia('h-00000000000a', {
        titulo: 'Puerto de San Antonio',
        fuentes: ['el-izquierdo'],
        titulares: [titular('v1', 'el-izquierdo', { texto: 'Camioneros de VALPARAISO protestan' })],
      }),
    );
    snap.medios.push({ ...snap.medios[0], slug: 'el-mercurio-valpo', nombre: 'El Mercurio de Valparaíso', siglas: 'MV', propietario: 'Grupo Edwards' });
    return snap;
  }

  it.each(['valparaiso', 'Valparaíso', 'VALPARAÍSO'])('finds the same stories and outlets for %s', async (consulta) => {
    const page = await abrirLista('/buscar/', conValparaiso());
    const campo = page.getByRole('searchbox');
    await expect.poll(() => campo.evaluate((e) => e === document.activeElement)).toBe(true);
    expect(await page.locator('.page-sub').textContent()).toBe(
      'Busca sin acentos ni mayúsculas entre 8 historias en vivo y 9 medios de prensa, TV y radio.',
    );
    await campo.fill(`  ${consulta} `);
    expect(await page.getByText(/resultados para/).textContent()).toBe(`3 resultados para «${consulta}»`);
    expect(await page.getByRole('heading', { name: 'Historias (2)' }).count()).toBe(1);
    expect(await titulos(page)).toEqual(['Incendio en Valparaíso obliga a evacuar cerros', 'Puerto de San Antonio']);
    const medio = page.getByRole('link', { name: /El Mercurio de Valparaíso/ });
    expect(await medio.getAttribute('href')).toBe('/fuente/?slug=el-mercurio-valpo');
    expect(await medio.textContent()).toBe('MVEl Mercurio de ValparaísoChile · Grupo EdwardsIzquierdaAlta🌐 Digital');
  });

  it('finds every Chilean story by its region, prompts on blanks and reports no match', async () => {
    const page = await abrirLista('/buscar/', conValparaiso());
    const campo = page.getByRole('searchbox');
    await campo.fill('chile');
    await page.getByRole('heading', { name: /^Historias \(/ }).waitFor();
    expect(await page.getByRole('heading', { name: /^Historias \(/ }).textContent()).toBe('Historias (6)');
    await campo.fill('   ');
    await page.getByText('Escribe una palabra clave, persona, institución o medio para buscar al instante.').waitFor();
    expect(await page.getByText(/Sin coincidencias/).count()).toBe(0);
    await campo.fill(' ornitorrinco ');
    await page.getByText('Sin coincidencias para «ornitorrinco».').waitFor();
  });
});
