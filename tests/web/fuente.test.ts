// One outlet's page on a fixture snapshot: its card, links and recent stories, the local edit form
// (also refilled by every snapshot reload) and removal of an outlet the user added.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, err, ok } from './pages';
import { liberar, llamadas, type Respuesta } from './fakeShell';
import { ahora, directorio, responder } from './fuentesFixtures';
import type { Snapshot } from '../../app/lib/tipos';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

async function ficha(
  slug: string,
  o: { snap?: Snapshot; answers?: Record<string, Respuesta[]>; hold?: string[]; esperar?: boolean } = {},
): Promise<Page> {
  const page = await abrir(h, `/fuente/?slug=${encodeURIComponent(slug)}`, {
    shell: {
      answers: {
        get_snapshot: [ok(o.snap ?? directorio(ahora()))],
        toggle_favorito: [ok(null)],
        editar_medio: [ok(null)],
        eliminar_medio: [ok(null)],
        open_outlet_login: [ok(null)],
        'opener:open': [ok(null)],
        ...o.answers,
      },
      hold: o.hold,
    },
  });
  if (o.esperar !== false) await page.locator('.detail-title').waitFor();
  return page;
}

const campo = (page: Page, etiqueta: string) => page.getByLabel(etiqueta, { exact: true });
const toast = (page: Page) => page.getByRole('status');
const acciones = (page: Page) => page.locator('.detail-actions button').allTextContents();

describe('outlet page', () => {
  it('shows an added outlet with its links and the stories it covered', async () => {
    const page = await ficha('mi-blog-local');
    expect(await page.locator('.source-hero .kicker').textContent()).toBe('Chile · ES · Agregado por el usuario');
    expect(await page.locator('.detail-title').textContent()).toBe('Mi Blog Local');
    expect(await page.locator('.source-hero .avatar').textContent()).toBe('MB');
    expect(await page.locator('.source-hero .source-pills .pill').allTextContents()).toEqual([
      'Centro',
      'Factualidad alta',
      '🌐 Digital',
      'Independiente',
    ]);
    expect(await page.getByRole('navigation', { name: 'Ruta' }).textContent()).toBe('Inicio / Fuentes / Mi Blog Local');
    expect(await acciones(page)).toEqual([
      '⭐ En mis favoritos',
      '🔑 Iniciar sesión / Abrir en Zelvra',
      'Sitio web ↗',
      '▶ YouTube ↗',
      'Bluesky ↗',
      '🗑 Eliminar medio',
    ]);
    await page.getByRole('button', { name: 'Sitio web ↗' }).click();
    await page.getByRole('button', { name: 'Bluesky ↗' }).click();
    await expect.poll(async () => (await llamadas(page, 'opener:open')).map((c) => c.args.url)).toEqual([
      'https://www.miblog.cl/portada',
      'https://bsky.app/profile/miblog.cl',
    ]);
    await page.getByRole('button', { name: '🔑 Iniciar sesión / Abrir en Zelvra' }).click();
    await expect.poll(async () => (await llamadas(page, 'open_outlet_login')).map((c) => c.args)).toEqual([
      { url: 'https://www.miblog.cl/portada', nombre: 'Mi Blog Local' },
    ]);

    expect(await page.getByRole('heading', { name: 'Historias cubiertas recientemente (1)' }).count()).toBe(1);
    // The card leads with this outlet's own headline.
    const card = page.locator('.story-card');
    expect(await card.locator('.story-title').textContent()).toBe('Mi barrio bajo el agua');
    expect(await card.locator('.story-title a').getAttribute('href')).toBe('/historia/?id=h-000000000001&medio=mi-blog-local');
    expect(erroresDe(page)).toEqual([]);
  });

  it.each<[string, string[], string[]]>([
    ['diario-del-valle', ['Centro-der.', 'Factualidad alta', '📰 Prensa', 'Independiente', '✓ Tu suscripción activa'], ['☆ Agregar a favoritos', '🔑 Iniciar sesión / Abrir en Zelvra', 'Sitio web ↗']],
    ['canal-andino', ['Centro', 'Factualidad alta', '📺 TV / Video', 'cooperativa', '🔒 Paywall'], ['☆ Agregar a favoritos', '🔑 Iniciar sesión / Abrir en Zelvra', 'Sitio web ↗']],
  ])('shows the catalogue outlet %s without removal', async (slug, pildoras, botones) => {
    const snap = directorio(ahora());
    snap.medios.find((m) => m.slug === 'canal-andino')!.propiedad = 'cooperativa';
    const page = await ficha(slug, { snap });
    expect(await page.locator('.source-hero .source-pills .pill').allTextContents()).toEqual(pildoras);
    expect(await acciones(page)).toEqual(botones);
  });

  it('says when the outlet has no recent stories', async () => {
    const page = await ficha('world-report');
    expect(await page.getByRole('heading', { name: 'Historias cubiertas recientemente (0)' }).count()).toBe(1);
    await page
      .getByText('Este medio aún no tiene historias recientes en tu base local. Pulsa Actualizar en la barra superior.')
      .waitFor();
  });

  it('waits for the first snapshot, then reports an unknown outlet', async () => {
    const page = await ficha('no-existe', { hold: ['get_snapshot'], esperar: false });
    await page.getByText('Cargando medio…').waitFor();
    await liberar(page, 'get_snapshot');
    await page.getByText('Medio no encontrado.').waitFor();
    expect(await page.getByRole('link', { name: 'Volver a Fuentes' }).getAttribute('href')).toBe('/fuentes/');
  });

  it('is reached from the directory and goes back to it', async () => {
    const page = await abrir(h, '/fuentes/', { shell: { answers: { get_snapshot: [ok(directorio(ahora()))] } } });
    await page.getByRole('link', { name: 'World Report', exact: true }).click();
    await page.locator('.detail-title').getByText('World Report').waitFor();
    expect(new URL(page.url()).search).toBe('?slug=world-report');
    await page.getByRole('button', { name: '← Volver' }).click();
    await page.getByRole('heading', { name: 'Fuentes de Chile (nacional y regiones) y el Mundo' }).waitFor();
    expect(new URL(page.url()).pathname).toBe('/fuentes/');
    // The whole trip happened inside the page: one snapshot for both routes.
    expect(await llamadas(page, 'get_snapshot')).toHaveLength(1);
  });
});

describe('local edit form', () => {
  it('is filled from the outlet and sends the whole form', async () => {
    const page = await ficha('diario-del-valle', { hold: ['editar_medio'] });
    expect(await campo(page, 'Sesgo editorial (5 niveles)').inputValue()).toBe('centro-derecha');
    expect(await campo(page, 'Factualidad').inputValue()).toBe('alta');
    expect(await campo(page, 'Tipo de propiedad').inputValue()).toBe('independiente');
    expect(await campo(page, 'Propietario').inputValue()).toBe('Familia Pérez');
    expect(await campo(page, 'Tengo suscripción activa en este medio').isChecked()).toBe(true);
    expect(await campo(page, 'Sincronizar este medio automáticamente').isChecked()).toBe(true);

    await campo(page, 'Sesgo editorial (5 niveles)').selectOption('derecha');
    await campo(page, 'Factualidad').selectOption('baja');
    await campo(page, 'Tipo de propiedad').selectOption('familiar');
    await campo(page, 'Propietario').fill(' Familia Pérez e hijos ');
    await campo(page, 'Tengo suscripción activa en este medio').uncheck();
    await campo(page, 'Sincronizar este medio automáticamente').uncheck();
    await page.getByRole('button', { name: 'Guardar cambios' }).click();
    const boton = page.getByRole('button', { name: 'Guardando…' });
    await boton.waitFor();
    expect(await boton.isDisabled()).toBe(true);
    await liberar(page, 'editar_medio');
    await toast(page).getByText('Ficha del medio actualizada.').waitFor();
    expect((await llamadas(page, 'editar_medio')).map((c) => c.args)).toEqual([
      {
        input: {
          slug: 'diario-del-valle',
          sesgo: 'derecha',
          factualidad: 'baja',
          propiedad: 'familiar',
          propietario: ' Familia Pérez e hijos ',
          suscrito: false,
          activo: false,
        },
      },
    ]);
  });

  it('is refilled from the stored outlet at every snapshot reload', async () => {
    const page = await ficha('diario-del-valle');
    await campo(page, 'Sesgo editorial (5 niveles)').selectOption('izquierda');
    await campo(page, 'Propietario').fill('Sin guardar');

    const guardado = directorio(ahora());
    Object.assign(guardado.medios.find((m) => m.slug === 'diario-del-valle')!, {
      sesgo: 'centro',
      propietario: 'Nuevo dueño',
      activo: false,
      favorito: true,
    });
    await responder(page, 'get_snapshot', [ok(guardado)]);
    await page.getByRole('button', { name: '☆ Agregar a favoritos' }).click();
    await page.getByRole('button', { name: '⭐ En mis favoritos' }).waitFor();
    expect(await campo(page, 'Sesgo editorial (5 niveles)').inputValue()).toBe('centro');
    expect(await campo(page, 'Propietario').inputValue()).toBe('Nuevo dueño');
    expect(await campo(page, 'Sincronizar este medio automáticamente').isChecked()).toBe(false);
    expect(await page.locator('.source-hero .source-pills .pill').first().textContent()).toBe('Centro');
  });

  it('shows nothing when saving fails and lets the user try again', async () => {
    const page = await ficha('diario-del-valle', { answers: { editar_medio: [err('database is locked')] } });
    const snaps = (await llamadas(page, 'get_snapshot')).length;
    await campo(page, 'Propietario').fill('Otro');
    await page.getByRole('button', { name: 'Guardar cambios' }).click();
    await expect.poll(async () => (await llamadas(page, 'editar_medio')).length).toBe(1);
    await page.getByRole('button', { name: 'Guardar cambios' }).waitFor();
    expect(await page.getByRole('button', { name: 'Guardar cambios' }).isEnabled()).toBe(true);
    expect(await toast(page).count()).toBe(0);
    expect((await llamadas(page, 'get_snapshot')).length).toBe(snaps);
    expect(await campo(page, 'Propietario').inputValue()).toBe('Otro');
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('removing from the outlet page', () => {
  it('asks first, then removes the outlet and returns to the directory', async () => {
    const page = await ficha('otro-propio');
    await page.getByRole('button', { name: '🗑 Eliminar medio' }).click();
    await page.getByRole('button', { name: 'Cancelar' }).click();
    expect(await llamadas(page, 'eliminar_medio')).toEqual([]);
    await page.getByRole('button', { name: '🗑 Eliminar medio' }).click();

    const despues = directorio(ahora());
    despues.medios = despues.medios.filter((m) => m.slug !== 'otro-propio');
    await responder(page, 'get_snapshot', [ok(despues)]);
    await page.getByRole('button', { name: 'Confirmar eliminación' }).click();
    await page.waitForURL(/\/fuentes\/$/);
    await toast(page).getByText('Medio "Otro Propio" eliminado de tu base local.').waitFor();
    expect((await llamadas(page, 'eliminar_medio')).map((c) => c.args)).toEqual([{ slug: 'otro-propio' }]);
    expect(await page.locator('.source-row .source-name').allTextContents()).not.toContain('Otro Propio');
  });

  it('stays on the page, still asking, when the removal fails', async () => {
    const page = await ficha('otro-propio', { answers: { eliminar_medio: [err('database is locked')] } });
    await page.getByRole('button', { name: '🗑 Eliminar medio' }).click();
    await page.getByRole('button', { name: 'Confirmar eliminación' }).click();
    await expect.poll(async () => (await llamadas(page, 'eliminar_medio')).length).toBe(1);
    await page.waitForTimeout(300);
    expect(new URL(page.url()).pathname).toBe('/fuente/');
    expect(await page.getByRole('button', { name: 'Confirmar eliminación' }).count()).toBe(1);
    expect(await toast(page).count()).toBe(0);
  });
});
