// The shared state's behaviour in a real page: start-up sync decision, the update button, the
// periodic timer, toasts, and the fallbacks outside the desktop shell.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type {} from '../../app/lib/shell';
import { startHarness, type Harness } from './browser';
import { abrir, err, erroresDe, ok } from './pages';
import { instalarShell, llamadas, liberar } from './fakeShell';
import { ajustes, diaDeNoticias, snapshot, syncStats } from './fixtures';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const ahora = () => Math.floor(Date.now() / 1000);

async function portadaLista(page: Page) {
  await page.getByRole('heading', { name: 'Las historias del día, con todos los lados' }).waitFor();
  await page.waitForFunction(() => (window.__fakeShell?.calls ?? []).some((c) => c.name === 'get_snapshot'));
}

/** Freezes the page's clock one second after its own current time. */
async function pausar(page: Page) {
  const t = await page.evaluate(() => Date.now());
  await page.clock.pauseAt(t + 1000);
}

/** Lets pending microtasks, renders and effects settle. */
async function asentar(page: Page) {
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50))));
  await page.waitForTimeout(250);
}

describe('start-up sync', () => {
  it.each([
    ['no stories, synced a minute ago', (t: number) => snapshot({ ajustes: ajustes({ last_sync_ts: t - 60 }) }), true],
    ['stories, synced an hour ago', (t: number) => ({ ...diaDeNoticias(t), ajustes: ajustes({ last_sync_ts: t - 3600 }) }), true],
    ['stories, synced two minutes ago', (t: number) => diaDeNoticias(t), false],
  ])('%s', async (_caso, hacer, sincroniza) => {
    const page = await abrir(h, '/', {
      shell: { answers: { get_snapshot: [ok(hacer(ahora()))], sync_feeds: [ok(syncStats())] } },
    });
    await portadaLista(page);
    if (sincroniza) {
      await page.waitForFunction(() => window.__fakeShell!.calls.some((c) => c.name === 'sync_feeds'));
      const syncs = await llamadas(page, 'sync_feeds');
      expect(syncs[0].args).toEqual({ regions: null });
      // A silent sync shows no toast.
      await asentar(page);
      expect(await page.locator('.toast').count()).toBe(0);
    } else {
      await asentar(page);
      expect(await llamadas(page, 'sync_feeds')).toEqual([]);
    }
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('start-up sync that could not update', () => {
  // With the network down every outlet fails; the native side then keeps the last sync time, so
  // every snapshot still carries the older one.
  const nadie = ok(
    syncStats({
      medios_ok: 0,
      medios_error: 10,
      articulos_nuevos: 0,
      errores: [{ medio: 'El Mostrador', url: 'https://m.example/rss', error: 'Red: Connection refused' }],
    }),
  );
  const fallaNadie = 'Error al sincronizar: ningún medio respondió · El Mostrador (Red: Connection refused)';
  it.each([
    ['first start, no outlet answered', (_t: number) => snapshot(), nadie, fallaNadie, /^(?!Actualizado)\S/],
    [
      'stories an hour old, no outlet answered',
      (t: number) => ({ ...diaDeNoticias(t), ajustes: ajustes({ last_sync_ts: t - 3600 }) }),
      nadie,
      fallaNadie,
      /^Actualizado hace 1 h · \S/,
    ],
    [
      'stories an hour old, the command failed',
      (t: number) => ({ ...diaDeNoticias(t), ajustes: ajustes({ last_sync_ts: t - 3600 }) }),
      { err: 'SQLite open error: disk I/O error' },
      'Error al sincronizar: SQLite open error: disk I/O error',
      /^Actualizado hace 1 h · \S/,
    ],
  ])('%s: says so, and the header keeps the older time', async (_caso, hacer, respuesta, texto, fecha) => {
    const snap = hacer(ahora());
    const page = await abrir(h, '/', { shell: { answers: { get_snapshot: [ok(snap)], sync_feeds: [respuesta] } } });
    await portadaLista(page);
    const toast = page.getByRole('status');
    await toast.getByText(texto, { exact: true }).waitFor();
    expect(await toast.evaluate((e) => getComputedStyle(e).backgroundColor)).toBe('rgb(179, 38, 30)');
    expect(await llamadas(page, 'sync_feeds')).toHaveLength(1);
    if (snap.historias.length === 0) {
      await page.getByText('Aún no hay noticias cargadas para esta selección.').waitFor();
    }
    await expect.poll(() => page.locator('.topbar-date').textContent()).toMatch(fecha);
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('first snapshot', () => {
  it('is asked for once, by the document head before the page code runs', async () => {
    const shell = { answers: { get_snapshot: [ok(diaDeNoticias(ahora()))] } };
    // With the page's scripts held back, only the head can have asked.
    const sinCodigo = await h.newContext();
    await instalarShell(sinCodigo, shell);
    const quieta = await sinCodigo.newPage();
    await quieta.route('**/_next/static/chunks/**', (route) => route.abort('blockedbyclient'));
    await quieta.goto(h.server.origin + '/');
    await expect.poll(async () => (await llamadas(quieta, 'get_snapshot')).length).toBe(1);

    // The live page takes that answer instead of asking again.
    const page = await abrir(h, '/', { shell });
    await page.getByRole('heading', { name: /El Congreso aprueba/ }).waitFor();
    await asentar(page);
    expect(await llamadas(page, 'get_snapshot')).toHaveLength(1);
    expect(await llamadas(page, 'sync_feeds')).toEqual([]);
  });
});

describe('update button', () => {
  it('sends one sync for a double click and reports the result', async () => {
    const page = await abrir(h, '/', {
      shell: {
        answers: { get_snapshot: [ok(diaDeNoticias(ahora()))], sync_feeds: [ok(syncStats())] },
        hold: ['sync_feeds'],
      },
    });
    await portadaLista(page);
    const boton = page.getByTitle('Descargar las últimas noticias de todos los medios activos');
    await boton.dblclick();
    await expect.poll(() => page.evaluate(() => window.__fakeShell!.pending('sync_feeds'))).toBe(1);
    await expect.poll(() => boton.textContent()).toContain('Sincronizando…');
    expect(await boton.isDisabled()).toBe(true);
    await liberar(page, 'sync_feeds');
    await page.getByRole('status').getByText('Actualizado: 9/10 medios · 12 historias (4.3 s)').waitFor();
    expect(await llamadas(page, 'sync_feeds')).toHaveLength(1);
    await expect.poll(() => boton.textContent()).toContain('Actualizar');
  });

  it.each([
    ['the command fails', { err: 'Red: sin conexión' }, 'Error al sincronizar: Red: sin conexión', true],
    [
      'no outlet answers',
      ok(
        syncStats({
          medios_ok: 0,
          medios_error: 10,
          errores: [
            { medio: 'El Mostrador', url: 'https://m.example/rss', error: 'HTTP 503' },
            { medio: 'Medio X', url: 'https://x.example/feed', error: 'HTTP 500' },
          ],
        }),
      ),
      'Error al sincronizar: ningún medio respondió · El Mostrador (HTTP 503)',
      true,
    ],
    ['one outlet of ten answers', ok(syncStats({ medios_ok: 1, medios_error: 9 })), 'Actualizado: 1/10 medios · 12 historias (4.3 s)', false],
  ])('reports a sync in which %s', async (_caso, respuesta, texto, fallo) => {
    const page = await abrir(h, '/', {
      shell: { answers: { get_snapshot: [ok(diaDeNoticias(ahora()))], sync_feeds: [respuesta] } },
    });
    await portadaLista(page);
    await page.getByTitle('Descargar las últimas noticias de todos los medios activos').click();
    const toast = page.getByRole('status');
    await toast.getByText(texto, { exact: true }).waitFor();
    // Failures show in the failure colours.
    const fondo = await toast.evaluate((e) => getComputedStyle(e).backgroundColor);
    expect(fondo === 'rgb(179, 38, 30)').toBe(fallo);
  });
});

describe('a sync already running natively when the page loads', () => {
  // The page was loaded again (its page process ended) while its sync went on: it shows that sync
  // as running, never starts a second one, and takes its outcome as the page that started it would.
  const boton = (page: Page) => page.getByTitle('Descargar las últimas noticias de todos los medios activos');

  it('shows it running, starts none, and takes its stories, counts and time', async () => {
    const t = ahora();
    // Stale and empty: without the running sync, the start-up check would start one.
    const antes = snapshot({ ajustes: ajustes({ last_sync_ts: t - 3600 }), sincronizando: true });
    const despues = { ...diaDeNoticias(t), ajustes: ajustes({ last_sync_ts: t - 5 }) };
    const stats = syncStats({ timestamp: t - 5 });
    const page = await abrir(h, '/ajustes/', {
      shell: {
        answers: {
          get_snapshot: [ok(antes), ok(despues)],
          await_sync: [ok(stats)],
          sync_feeds: [ok(syncStats())],
          save_ajustes: [ok(null)],
          check_cli_status: [err('no')],
        },
        hold: ['await_sync'],
      },
    });
    await page.getByRole('heading', { name: 'Ajustes, traducción e IA' }).waitFor();
    await expect.poll(() => page.evaluate(() => window.__fakeShell!.pending('await_sync'))).toBe(1);
    await expect.poll(() => boton(page).textContent()).toContain('Sincronizando…');
    expect(await boton(page).isDisabled()).toBe(true);
    expect(await page.getByRole('button', { name: '↻ Sincronizar ahora' }).isDisabled()).toBe(true);
    expect((await llamadas(page, 'await_sync'))[0].args).toEqual({});

    await liberar(page, 'await_sync');
    const panel = page.locator('section', { has: page.getByRole('heading', { name: 'Diagnóstico de última sincronización' }) });
    await panel.waitFor();
    expect(await panel.textContent()).toContain('9 de 10 medios respondieron correctamente en 4.3 s');
    await expect.poll(() => boton(page).textContent()).toContain('Actualizar');
    await page.getByText('Base local actual: 5120 KB').waitFor();
    await expect.poll(() => page.locator('.topbar-date').textContent()).toMatch(/^Actualizado hace instantes · /);
    // Silent: the sync's outcome shows in the header's time and the diagnosis, not in a toast.
    await asentar(page);
    expect(await page.locator('.toast').count()).toBe(0);

    // A later save keeps the sync's time, not the one the page loaded with.
    await page.getByRole('button', { name: '💾 Guardar ajustes' }).click();
    await expect.poll(async () => (await llamadas(page, 'save_ajustes')).length).toBe(1);
    const [guardado] = await llamadas(page, 'save_ajustes');
    expect((guardado.args.ajustes as { last_sync_ts: number }).last_sync_ts).toBe(t - 5);

    await asentar(page);
    expect(await llamadas(page, 'sync_feeds')).toEqual([]);
    expect(await llamadas(page, 'await_sync')).toHaveLength(1);
    expect(erroresDe(page)).toEqual([]);
  });

  it.each([
    // The join answers at once: the run ended between the snapshot and the join.
    ['ended before the page could join it', ok(null), false],
    ['failed', err('no such table: articulos'), true],
  ])('that %s is read again from the database, silently and without a new sync', async (_caso, respuesta, espera) => {
    const t = ahora();
    const antes = snapshot({ ajustes: ajustes({ last_sync_ts: t - 3600 }), sincronizando: true });
    const page = await abrir(h, '/', {
      shell: {
        answers: { get_snapshot: [ok(antes), ok(diaDeNoticias(t))], await_sync: [respuesta], sync_feeds: [ok(syncStats())] },
        hold: espera ? ['await_sync'] : [],
      },
    });
    if (espera) {
      await expect.poll(() => boton(page).textContent()).toContain('Sincronizando…');
      await liberar(page, 'await_sync');
    }
    await page.getByRole('heading', { name: /El Congreso aprueba/ }).waitFor();
    await expect.poll(() => boton(page).textContent()).toContain('Actualizar');
    await asentar(page);
    expect(await llamadas(page, 'await_sync')).toHaveLength(1);
    expect(await llamadas(page, 'sync_feeds')).toEqual([]);
    expect(await page.locator('.toast').count()).toBe(0);
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('periodic sync timer', () => {
  it.each([
    [1, 5],
    [0, 20],
  ])('auto_refresh_min %i syncs every %i minutes', async (refresco, minutos) => {
    const inicio = Date.now();
    const t = Math.floor(inicio / 1000);
    const snap = { ...diaDeNoticias(t), ajustes: ajustes({ last_sync_ts: t, auto_refresh_min: refresco }) };
    const page = await abrir(h, '/', {
      clockMs: inicio,
      shell: { answers: { get_snapshot: [ok(snap)], sync_feeds: [ok(syncStats())] }, hold: ['sync_feeds'] },
    });
    await portadaLista(page);
    await asentar(page);
    // The timer was armed when the snapshot brought the setting; freeze time there.
    await pausar(page);
    await page.clock.runFor(minutos * 60_000 - 5_000);
    expect(await llamadas(page, 'sync_feeds')).toHaveLength(0);
    await page.clock.runFor(10_000);
    await expect.poll(async () => (await llamadas(page, 'sync_feeds')).length).toBe(1);
  });
});

describe('periodic sync that could not update', () => {
  it('stays silent and leaves the header at the last real update', async () => {
    const inicio = Date.now();
    const t = Math.floor(inicio / 1000);
    const snap = { ...diaDeNoticias(t), ajustes: ajustes({ last_sync_ts: t - 120, auto_refresh_min: 5 }) };
    const nadie = syncStats({ medios_ok: 0, medios_error: 10 });
    const page = await abrir(h, '/', {
      clockMs: inicio,
      shell: { answers: { get_snapshot: [ok(snap)], sync_feeds: [ok(nadie)] }, hold: ['sync_feeds'] },
    });
    await portadaLista(page);
    await asentar(page);
    await pausar(page);
    await page.clock.runFor(5 * 60_000 + 5_000);
    // The page's timers stand still now: follow the sync by its button.
    const boton = page.getByTitle('Descargar las últimas noticias de todos los medios activos');
    await expect.poll(() => boton.textContent()).toContain('Sincronizando…');
    await liberar(page, 'sync_feeds');
    await expect.poll(() => boton.textContent()).toContain('Actualizar');
    expect(await llamadas(page, 'sync_feeds')).toHaveLength(1);
    expect(await page.locator('.toast').count()).toBe(0);
    expect(await page.locator('.topbar-date').textContent()).toMatch(/^Actualizado hace [78] min · /);
  });
});

describe('toasts', () => {
  it('keeps a second toast its full 3800 ms', async () => {
    const inicio = Date.now();
    const t = Math.floor(inicio / 1000);
    const page = await abrir(h, '/', {
      clockMs: inicio,
      shell: {
        answers: {
          get_snapshot: [ok(diaDeNoticias(t))],
          sync_feeds: [ok(syncStats({ medios_ok: 1 })), ok(syncStats({ medios_ok: 2 }))],
        },
      },
    });
    await portadaLista(page);
    await asentar(page);
    await pausar(page);
    const boton = page.getByTitle('Descargar las últimas noticias de todos los medios activos');
    const toast = page.getByRole('status');
    await boton.click();
    await toast.getByText('Actualizado: 1/10').waitFor();
    await page.clock.runFor(2000);
    await boton.click();
    await toast.getByText('Actualizado: 2/10').waitFor();
    await page.clock.runFor(1900); // the first toast's timer has fired
    expect(await toast.textContent()).toContain('Actualizado: 2/10');
    await page.clock.runFor(2000);
    await expect.poll(() => toast.count()).toBe(0);
  });

  it('keeps a repeated toast with the same text its full time, and closes on ✕', async () => {
    const inicio = Date.now();
    const page = await abrir(h, '/', { clockMs: inicio });
    await page.getByRole('heading', { name: 'Las historias del día, con todos los lados' }).waitFor();
    await asentar(page);
    await pausar(page);
    const boton = page.getByTitle('Descargar las últimas noticias de todos los medios activos');
    const toast = page.getByRole('status');
    await boton.click();
    await toast.getByText('Ejecuta la app de escritorio para sincronizar noticias en vivo.').waitFor();
    await page.clock.runFor(2000);
    await boton.click();
    await page.clock.runFor(1900);
    expect(await toast.count()).toBe(1);
    await page.clock.runFor(2000);
    await expect.poll(() => toast.count()).toBe(0);
    await boton.click();
    await page.getByRole('button', { name: 'Cerrar aviso' }).click();
    expect(await toast.count()).toBe(0);
  });
});

describe('outside the desktop shell', () => {
  it('stops loading at once and offers to sync', async () => {
    const page = await abrir(h, '/');
    await page.getByText('Aún no hay noticias cargadas para esta selección.').waitFor();
    await page.getByRole('button', { name: '↻ Sincronizar medios ahora' }).click();
    await page.getByRole('status').getByText('Ejecuta la app de escritorio para sincronizar noticias en vivo.').waitFor();
    expect(erroresDe(page)).toEqual([]);
  });

  it('decides that it is in the shell at call time', async () => {
    const page = await abrir(h, '/guia/');
    await page.getByRole('heading', { name: 'Cómo usar Zelvra' }).waitFor();
    await page.evaluate(() => {
      window.__ZELVRA__ = {
        invoke: (name: string) => (name === 'sync_feeds' ? Promise.reject('falló tarde') : Promise.resolve(null)),
      };
    });
    await page.getByTitle('Descargar las últimas noticias de todos los medios activos').click();
    await page.getByRole('status').getByText('Error al sincronizar: falló tarde').waitFor();
  });

  it('keeps the data it has when a snapshot fails', async () => {
    const page = await abrir(h, '/', {
      shell: {
        answers: {
          get_snapshot: [ok(diaDeNoticias(ahora())), { err: 'SQLite open error: disk I/O error' }],
          sync_feeds: [ok(syncStats())],
        },
      },
    });
    await page.getByRole('heading', { name: /El Congreso aprueba/ }).waitFor();
    await page.getByTitle('Descargar las últimas noticias de todos los medios activos').click();
    await page.getByRole('status').getByText(/^Actualizado:/).waitFor();
    expect(await page.getByRole('heading', { name: /El Congreso aprueba/ }).count()).toBe(1);
  });
});
