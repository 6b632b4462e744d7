// The settings page on fixture snapshots: the AI provider box, the form sent on saving, purging and
// testing, the whitelist, regions, local model detection, the command-line tools and the diagnosis
// of the last sync.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import type { Ajustes, CliStatus } from '../../app/lib/tipos';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, err, ok } from './pages';
import { llamadas, liberar, type Respuesta } from './fakeShell';
import { ajustes, diaDeNoticias, syncStats } from './fixtures';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const ahora = () => Math.floor(Date.now() / 1000);

interface Opciones {
  guardados?: Partial<Ajustes>;
  answers?: Record<string, Respuesta[]>;
  hold?: string[];
  clockMs?: number;
  viewport?: { width: number; height: number };
}

/** The settings page on a fresh news day whose last sync is recent (no start-up sync). */
async function abrirAjustes(o: Opciones = {}): Promise<Page> {
  const t = o.clockMs !== undefined ? Math.floor(o.clockMs / 1000) : ahora();
  const dia = diaDeNoticias(t);
  const snap = { ...dia, ajustes: { ...dia.ajustes, ...o.guardados } };
  const page = await abrir(h, '/ajustes/', {
    clockMs: o.clockMs,
    viewport: o.viewport,
    shell: {
      answers: { get_snapshot: [ok(snap)], save_ajustes: [ok(null)], purge_now: [ok(4096)], ...o.answers },
      hold: o.hold,
    },
  });
  await page.getByRole('heading', { name: 'Ajustes, traducción e IA' }).waitFor();
  // The snapshot has arrived once the database size is shown.
  await page.getByText('Base local actual: 5120 KB').waitFor();
  return page;
}

const tarjeta = (page: Page, short: string) =>
  page
    .getByRole('group', { name: 'Elegir proveedor de IA' })
    .locator('.provider-card')
    .filter({ has: page.locator('strong', { hasText: new RegExp(`^${short}$`) }) });

const listos = (page: Page) =>
  page.locator('.provider-card').filter({ has: page.getByTitle('Detectado y listo') }).locator('strong').allTextContents();

const caja = (page: Page) => page.locator('.ai-config-box');
const estadoLinea = (page: Page) => page.locator('.settings-status');
const toast = (page: Page) => page.getByRole('status');

async function ultimoGuardado(page: Page): Promise<Ajustes> {
  await expect.poll(async () => (await llamadas(page, 'save_ajustes')).length).toBeGreaterThan(0);
  const todas = await llamadas(page, 'save_ajustes');
  return todas[todas.length - 1].args.ajustes as Ajustes;
}

async function ultimaPurga(page: Page, n: number): Promise<unknown> {
  await expect.poll(async () => (await llamadas(page, 'purge_now')).length).toBe(n);
  return (await llamadas(page, 'purge_now'))[n - 1].args;
}

const guardar = (page: Page) => page.getByRole('button', { name: '💾 Guardar ajustes' }).click();

function cli(instaladas: Record<string, string>): CliStatus {
  const tool = (id: string, nombre: string) => ({
    id,
    nombre,
    installed: id in instaladas,
    path: instaladas[id] ?? null,
    logged_in: id in instaladas,
  });
  return {
    tools: [
      tool('chatgpt-plus', 'ChatGPT Plus / Codex'),
      tool('claude-cli', 'Claude Pro / Max CLI'),
      tool('gemini-cli', 'Gemini / Antigravity (agy)'),
    ],
    npm_available: true,
  };
}

describe('provider box', () => {
  it('shows the first tool for an unknown saved provider, with no card chosen and no AI active', async () => {
    const page = await abrirAjustes({ guardados: { ai_provider: 'gpt-magico', ai_model: 'modelo-x' } });
    expect(await caja(page).getByRole('heading').textContent()).toBe('ChatGPT Plus / Codex (Autónomo sin API)');
    expect(await page.locator('.provider-card[aria-pressed="true"]').count()).toBe(0);
    expect(await page.locator('.ai-activo').textContent()).toBe('Activo: Sin IA');
    // The tool status could not be read: the install wording, and dots only on the local servers.
    const pill = caja(page).getByText('No detectado todavía');
    expect(await pill.getAttribute('title')).toBe('No detectado');
    expect(await page.getByRole('button', { name: '⬇️ Instalar / Conectar ChatGPT Plus' }).count()).toBe(1);
    expect(await listos(page)).toEqual(['Ollama', 'LM Studio']);
    expect(erroresDe(page)).toEqual([]);
  });

  it('shows the saved provider and model in the pill', async () => {
    const page = await abrirAjustes({ guardados: { ai_provider: 'claude', ai_model: 'claude-3-5-haiku-latest' } });
    expect(await page.locator('.ai-activo').textContent()).toBe('Activo: Claude API · claude-3-5-haiku-latest');
    expect(await tarjeta(page, 'Claude API').getAttribute('aria-pressed')).toBe('true');
  });

  it('offers the efforts of each provider and keeps the effort for one without them', async () => {
    const page = await abrirAjustes({ guardados: { ai_provider: 'openai', ai_model: 'gpt-5-mini', ai_reasoning_effort: 'high' } });
    const esfuerzos = page.getByRole('group', { name: 'Nivel de razonamiento' });
    expect(await esfuerzos.locator('b').allTextContents()).toEqual(['Bajo', 'Medio', 'Alto', 'Extra alto']);
    expect(await esfuerzos.locator('[aria-pressed="true"] b').textContent()).toBe('Alto');

    await tarjeta(page, 'Gemini API').click();
    expect(await esfuerzos.count()).toBe(0);
    expect(await page.getByLabel('ID del modelo').inputValue()).toBe('gemini-2.5-flash');
    await guardar(page);
    expect(await ultimoGuardado(page)).toMatchObject({ ai_provider: 'gemini', ai_model: 'gemini-2.5-flash', ai_reasoning_effort: 'high' });
    await estadoLinea(page).getByText('Guardado y activo: Gemini API (gemini-2.5-flash).').waitFor();

    // The reload after saving brought back the saved settings; choose again.
    await tarjeta(page, 'Claude Pro').click();
    expect(await esfuerzos.locator('b').allTextContents()).toEqual(['Bajo', 'Medio', 'Alto']);
    expect(await esfuerzos.locator('[aria-pressed="true"] b').textContent()).toBe('Bajo');
    const presets = caja(page).locator('.preset-btn');
    expect(await presets.locator('b').allTextContents()).toEqual(['Haiku', 'Sonnet', 'Opus']);
    expect(await caja(page).locator('.preset-btn[aria-pressed="true"] b').textContent()).toBe('Haiku');
    await presets.filter({ hasText: 'Opus' }).click();
    await esfuerzos.getByRole('button', { name: /Medio/ }).click();
    expect(await page.getByLabel('ID del modelo').inputValue()).toBe('opus');
    await page.getByRole('button', { name: '💾 Guardar y usar Claude Pro' }).click();
    expect(await ultimoGuardado(page)).toMatchObject({ ai_provider: 'claude-cli', ai_model: 'opus', ai_reasoning_effort: 'medium' });
    await estadoLinea(page).getByText('Guardado y activo: Claude Pro (opus · medium).').waitFor();
    await toast(page).getByText('Ajustes guardados.').waitFor();
  });

  it('marks the default preset while the model field is empty, and offers no model field without AI', async () => {
    const page = await abrirAjustes({ guardados: { ai_provider: 'gemini-cli', ai_model: '' } });
    expect(await caja(page).locator('.preset-btn[aria-pressed="true"] b').textContent()).toBe('Gemini 4 Hidrógeno');
    expect(await page.getByLabel('ID del modelo').getAttribute('placeholder')).toBe('gemini-4-hydrogen');
    await tarjeta(page, 'Sin IA').click();
    expect(await caja(page).getByRole('heading').textContent()).toBe('Desactivado (100 % gratis local)');
    expect(await page.getByLabel('ID del modelo').count()).toBe(0);
    expect(await page.getByRole('button', { name: '⚡ Probar conexión' }).count()).toBe(0);
    expect(await page.getByRole('button', { name: '💾 Guardar y usar Sin IA' }).count()).toBe(1);
  });

  it('keeps one key across cloud providers and empties the base address', async () => {
    const page = await abrirAjustes();
    await tarjeta(page, 'ChatGPT API').click();
    const clave = caja(page).getByLabel('Clave API de ChatGPT API (cifrada solo en este PC)');
    expect(await clave.getAttribute('type')).toBe('password');
    expect(await clave.getAttribute('autocomplete')).toBe('off');
    expect(await listos(page)).not.toContain('ChatGPT API');
    await clave.fill('sk-secreta-123');
    expect(await listos(page)).toContain('ChatGPT API');
    const base = page.getByLabel('Base URL personalizada (opcional)');
    expect(await base.getAttribute('placeholder')).toBe('https://api.openai.com/v1');
    await base.fill('https://proxy.example/v1');
    await caja(page).getByRole('button', { name: 'Mostrar' }).click();
    expect(await clave.getAttribute('type')).toBe('text');

    await tarjeta(page, 'DeepSeek').click();
    const claveDs = caja(page).getByLabel('Clave API de DeepSeek (cifrada solo en este PC)');
    expect(await claveDs.inputValue()).toBe('sk-secreta-123');
    // Choosing a provider hides the key again.
    expect(await claveDs.getAttribute('type')).toBe('password');
    expect(await caja(page).getByRole('button', { name: 'Mostrar' }).count()).toBe(1);
    expect(await page.getByLabel('Base URL personalizada (opcional)').count()).toBe(0);
    expect(await listos(page)).toContain('DeepSeek');
    expect(await listos(page)).not.toContain('ChatGPT API');

    await tarjeta(page, 'Qwen').click();
    expect(await page.getByLabel('Base URL personalizada (opcional)').inputValue()).toBe('');
    expect(await page.getByLabel('Base URL personalizada (opcional)').getAttribute('placeholder')).toBe(
      'https://dashscope-intl.aliyuncs.com/compatible-mode/v1',
    );
    await tarjeta(page, 'DeepSeek').click();
    await guardar(page);
    expect(await ultimoGuardado(page)).toMatchObject({
      ai_provider: 'deepseek',
      ai_api_key: 'sk-secreta-123',
      ai_model: 'deepseek-chat',
      ai_base_url: '',
    });
  });
});

describe('saving', () => {
  it('sends the whole form, also on Enter in a field, and once while a save is on its way', async () => {
    const page = await abrirAjustes({ hold: ['save_ajustes'] });
    await tarjeta(page, 'Ollama').click();
    const modelo = page.getByLabel('ID del modelo');
    await modelo.fill('phi4');
    await modelo.press('Enter');
    const boton = page.getByRole('button', { name: 'Guardando…' }).first();
    await boton.waitFor();
    expect(await boton.isDisabled()).toBe(true);
    await modelo.press('Enter');
    await expect.poll(() => page.evaluate(() => window.__fakeShell!.pending('save_ajustes'))).toBe(1);
    await liberar(page, 'save_ajustes');
    await estadoLinea(page).getByText('Guardado y activo: Ollama (phi4).').waitFor();
    const enviados = await llamadas(page, 'save_ajustes');
    expect(enviados).toHaveLength(1);
    const a = enviados[0].args.ajustes as Ajustes;
    // Every setting travels, the ones this page does not show included.
    expect(Object.keys(a)).toEqual(Object.keys(ajustes()));
    expect(a).toMatchObject({ ai_provider: 'ollama', ai_model: 'phi4', cli_command: '', last_sync_ts: expect.any(Number) });
    expect(await page.getByRole('button', { name: '💾 Guardar ajustes' }).isEnabled()).toBe(true);
  });

  it('says nothing when saving fails and keeps the edits', async () => {
    const page = await abrirAjustes({ answers: { save_ajustes: [err('database is locked')] } });
    await page.getByLabel('Actualización automática (minutos)').fill('45');
    await guardar(page);
    await expect.poll(async () => (await llamadas(page, 'save_ajustes')).length).toBe(1);
    await page.getByRole('button', { name: '💾 Guardar ajustes' }).and(page.locator(':enabled')).waitFor();
    expect(await estadoLinea(page).count()).toBe(0);
    expect(await toast(page).count()).toBe(0);
    expect(await page.getByLabel('Actualización automática (minutos)').inputValue()).toBe('45');
    // No reload followed the failed save.
    expect(await llamadas(page, 'get_snapshot')).toHaveLength(1);
  });

  it('sends whole numbers, keeps 45 days for the purge and turns 0 into the default', async () => {
    const page = await abrirAjustes();
    const dias = page.getByLabel('Días de retención (purga automática)');
    const limpiar = page.getByRole('button', { name: '🧹 Limpiar noticias antiguas ahora' });

    await dias.fill('0');
    await limpiar.click();
    expect(await ultimaPurga(page, 1)).toEqual({ retentionDays: 5 });
    await toast(page).getByText('Limpieza completada · Base de datos: 4096 KB').waitFor();
    // The purge reloaded the snapshot, which brought back the saved 5 days.
    expect(await dias.inputValue()).toBe('5');

    await dias.fill('45');
    await limpiar.click();
    expect(await ultimaPurga(page, 2)).toEqual({ retentionDays: 45 });

    await dias.fill('7.5');
    await limpiar.click();
    expect(await ultimaPurga(page, 3)).toEqual({ retentionDays: 8 });

    await dias.fill('45');
    await page.getByLabel('Actualización automática (minutos)').fill('12.4');
    await guardar(page);
    expect(await ultimoGuardado(page)).toMatchObject({ retention_days: 45, auto_refresh_min: 12 });

    const refresco = page.getByLabel('Actualización automática (minutos)');
    await refresco.fill('');
    await refresco.blur();
    expect(await refresco.inputValue()).toBe('20');
    expect(erroresDe(page)).toEqual([]);
  });

  it('says nothing when a purge fails', async () => {
    const page = await abrirAjustes({ answers: { purge_now: [err('disk I/O error')] } });
    await page.getByRole('button', { name: '🧹 Limpiar noticias antiguas ahora' }).click();
    await ultimaPurga(page, 1);
    await page.waitForTimeout(200);
    expect(await toast(page).count()).toBe(0);
    expect(erroresDe(page)).toEqual([]);
  });

  it('discards unsaved edits when a periodic sync reloads the settings', async () => {
    const inicio = Date.now();
    const page = await abrirAjustes({ clockMs: inicio, answers: { sync_feeds: [ok(syncStats())] } });
    await page.waitForTimeout(300);
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await tarjeta(page, 'Mistral').click();
    await page.getByLabel('Días de retención (purga automática)').fill('9');
    expect(await tarjeta(page, 'Mistral').getAttribute('aria-pressed')).toBe('true');
    await page.clock.runFor(20 * 60_000 + 1000);
    await expect.poll(async () => (await llamadas(page, 'sync_feeds')).length).toBe(1);
    await expect.poll(() => tarjeta(page, 'Sin IA').getAttribute('aria-pressed')).toBe('true');
    expect(await page.getByLabel('Días de retención (purga automática)').inputValue()).toBe('5');
    // A silent sync, but its diagnosis shows here.
    await page.getByRole('heading', { name: 'Diagnóstico de última sincronización' }).waitFor();
  });
});

describe('appearance and ad blocking', () => {
  it('adds whitelist hosts on Enter without saving, once each, and removes them', async () => {
    const page = await abrirAjustes({ guardados: { adblock_whitelist: ['biobiochile.cl'] } });
    const campo = page.getByLabel('Sitio para la lista blanca');
    const chips = page.locator('.whitelist-box .chip');
    expect(await chips.allTextContents()).toEqual(['biobiochile.cl ✕']);

    await campo.fill('HTTPS://WWW.Emol.com/portada/hoy?x=1');
    await campo.press('Enter');
    expect(await chips.allTextContents()).toEqual(['biobiochile.cl ✕', 'emol.com ✕']);
    expect(await campo.inputValue()).toBe('');
    await campo.fill('emol.com');
    await page.getByRole('button', { name: '+ Permitir sitio' }).click();
    expect(await chips.allTextContents()).toEqual(['biobiochile.cl ✕', 'emol.com ✕']);
    await campo.fill('   ');
    await campo.press('Enter');
    expect(await chips.count()).toBe(2);
    // Enter in the whitelist field never submitted the form.
    await page.waitForTimeout(200);
    expect(await llamadas(page, 'save_ajustes')).toEqual([]);

    await chips.filter({ hasText: 'biobiochile.cl' }).click();
    expect(await chips.first().getAttribute('title')).toBe('Quitar de lista blanca (volver a bloquear anuncios)');
    await guardar(page);
    expect((await ultimoGuardado(page)).adblock_whitelist).toEqual(['emol.com']);
  });

  it('shows the empty whitelist note, hides the box without ad blocking, and switches the theme', async () => {
    const page = await abrirAjustes({ guardados: { auto_translate: false } });
    await page.getByText('Ningún sitio en lista blanca todavía (Adblock activo en todos los medios).').waitFor();
    await page.getByLabel(/Activar Adblock ligero/).uncheck();
    expect(await page.locator('.whitelist-box').count()).toBe(0);
    await page.getByLabel(/Traducir automáticamente al español/).check();
    await page.getByRole('button', { name: '🌙 Cambiar a Oscuro' }).click();
    expect(await page.getAttribute('html', 'data-theme')).toBe('dark');
    expect(await page.getByRole('button', { name: '☀️ Cambiar a Claro' }).count()).toBe(1);
    await guardar(page);
    expect(await ultimoGuardado(page)).toMatchObject({ adblock_enabled: false, auto_translate: true });
  });
});

describe('regions and sync', () => {
  it('never leaves the regions empty and syncs the regions of the form', async () => {
    const page = await abrirAjustes({
      guardados: { active_regions: ['americas'] },
      answers: { sync_feeds: [ok(syncStats())] },
      hold: ['sync_feeds'],
    });
    const bloques = page.getByRole('group', { name: 'Bloques geográficos a sincronizar' });
    const pulsadas = () => bloques.locator('[aria-pressed="true"]').allTextContents();
    expect(await bloques.getByRole('button').allTextContents()).toEqual(['🇨🇱 Chile', '🌎 Américas', '🌍 Internacional']);
    expect(await pulsadas()).toEqual(['🌎 Américas']);
    await bloques.getByRole('button', { name: '🌎 Américas' }).click();
    expect(await pulsadas()).toEqual(['🇨🇱 Chile']);
    await bloques.getByRole('button', { name: '🌍 Internacional' }).click();

    const sincronizar = page.getByRole('button', { name: '↻ Sincronizar ahora' });
    await sincronizar.click();
    await expect.poll(() => sincronizar.isDisabled()).toBe(true);
    expect((await llamadas(page, 'sync_feeds'))[0].args).toEqual({ regions: ['chile', 'internacional'] });
    await liberar(page, 'sync_feeds');
    await toast(page).getByText(/^Actualizado: 9\/10 medios/).waitFor();
    await expect.poll(() => sincronizar.isEnabled()).toBe(true);
  });

  it('lists at most ten feed errors in the diagnosis', async () => {
    const errores = Array.from({ length: 12 }, (_, i) => ({ medio: `Medio ${i + 1}`, url: `https://m${i}.example/feed`, error: 'HTTP 503' }));
    const page = await abrirAjustes({
      answers: { sync_feeds: [ok(syncStats({ medios_consultados: 30, medios_ok: 18, medios_error: 12, errores }))] },
    });
    expect(await page.getByRole('heading', { name: 'Diagnóstico de última sincronización' }).count()).toBe(0);
    await page.getByRole('button', { name: '↻ Sincronizar ahora' }).click();
    const panel = page.locator('section', { has: page.getByRole('heading', { name: 'Diagnóstico de última sincronización' }) });
    await panel.waitFor();
    expect(await panel.textContent()).toContain(
      '18 de 30 medios respondieron correctamente en 4.3 s · 40 artículos nuevos · 12 historias activas.',
    );
    expect(await panel.textContent()).toContain('Feeds con error temporal (12)');
    const lista = (await panel.locator('.diagnostico-errores').textContent())!.split(' · ');
    expect(lista).toHaveLength(10);
    expect(lista[0]).toBe('Medio 1 (HTTP 503)');
    expect(lista[9]).toBe('Medio 10 (HTTP 503)');
  });
});

describe('connection test and local models', () => {
  it('tests the unsaved form and reports the answer', async () => {
    const respuesta = 'Conexión verificada con ChatGPT API (gpt-4o-mini): "OK"';
    const page = await abrirAjustes({ answers: { test_ai_connection: [ok(respuesta)] }, hold: ['test_ai_connection'] });
    await tarjeta(page, 'ChatGPT API').click();
    await caja(page).getByLabel(/Clave API/).fill('sk-prueba');
    await page.getByLabel('Días de retención (purga automática)').fill('2.6');
    await page.getByRole('button', { name: '⚡ Probar conexión' }).click();
    await page.getByRole('button', { name: 'Probando…' }).waitFor();
    expect(await page.getByRole('button', { name: 'Probando…' }).isDisabled()).toBe(true);
    expect(await estadoLinea(page).textContent()).toBe('⏳ En progresoProbando conexión con ChatGPT API…');
    await liberar(page, 'test_ai_connection');
    await estadoLinea(page).getByText('✓ Listo').waitFor();
    expect(await estadoLinea(page).textContent()).toContain(respuesta);
    await toast(page).getByText(respuesta).waitFor();
    const enviado = (await llamadas(page, 'test_ai_connection'))[0].args.ajustes as Ajustes;
    expect(enviado).toMatchObject({ ai_provider: 'openai', ai_api_key: 'sk-prueba', retention_days: 3 });
    expect(await llamadas(page, 'save_ajustes')).toEqual([]);
  });

  it('shows a failed test in the status line and a toast', async () => {
    const texto = 'Falta tu API key de Mistral en Ajustes.';
    const page = await abrirAjustes({ answers: { test_ai_connection: [err(texto)] } });
    await tarjeta(page, 'Mistral').click();
    await page.getByRole('button', { name: '⚡ Probar conexión' }).click();
    await estadoLinea(page).getByText('⚠️ Error de conexión').waitFor();
    expect(await estadoLinea(page).getAttribute('class')).toContain('callout-accent');
    expect(await estadoLinea(page).textContent()).toContain(texto);
    await toast(page).getByText(texto).waitFor();
    // Choosing a provider clears the status line.
    await tarjeta(page, 'Grok').click();
    expect(await estadoLinea(page).count()).toBe(0);
  });

  it('detects the models of a local server', async () => {
    const page = await abrirAjustes({
      answers: {
        list_local_models: [
          ok(['gemma3:4b', 'phi4', 'a', 'b', 'c', 'd', 'e', 'f', 'g']),
          ok([]),
          err('No se detectó LM Studio en http://127.0.0.1:1: Connection refused'),
        ],
      },
    });
    await tarjeta(page, 'Ollama').click();
    const url = page.getByLabel('URL de Ollama local');
    expect(await url.getAttribute('placeholder')).toBe('http://localhost:11434');
    await url.fill('http://127.0.0.1:11500/');
    await page.getByRole('button', { name: '🔍 Detectar modelos' }).click();
    await toast(page).getByText('Detectados 9 modelos locales.').waitFor();
    expect((await llamadas(page, 'list_local_models'))[0].args).toEqual({ provider: 'ollama', baseUrl: 'http://127.0.0.1:11500/' });
    const chips = page.getByRole('group', { name: 'Modelos detectados' }).getByRole('button');
    expect(await chips.count()).toBe(8);
    expect(await page.getByLabel('ID del modelo').inputValue()).toBe('gemma3:4b');
    expect(await chips.first().getAttribute('aria-pressed')).toBe('true');
    await chips.filter({ hasText: 'phi4' }).click();
    expect(await page.getByLabel('ID del modelo').inputValue()).toBe('phi4');
    const opciones = await page.locator('#ajustes-modelos option').evaluateAll((os) => os.map((o) => (o as HTMLOptionElement).value));
    expect(opciones.slice(0, 3)).toEqual(['gemma3:4b', 'phi4', 'a']);
    expect(opciones).toContain('llama3.2');
    expect(new Set(opciones).size).toBe(opciones.length);

    await tarjeta(page, 'LM Studio').click();
    expect(await chips.count()).toBe(0);
    await page.getByRole('button', { name: '🔍 Detectar modelos' }).click();
    await toast(page).getByText('Servidor detectado, pero no tiene modelos cargados.').waitFor();
    expect((await llamadas(page, 'list_local_models'))[1].args).toEqual({ provider: 'lmstudio', baseUrl: 'http://localhost:1234' });
    await page.getByRole('button', { name: '🔍 Detectar modelos' }).click();
    await toast(page).getByText('No se detectó LM Studio en http://127.0.0.1:1: Connection refused').waitFor();
    expect(await estadoLinea(page).count()).toBe(0);
  });
});

describe('command-line tools', () => {
  it('signs in to an installed tool and reads the tools again 3500 ms later', async () => {
    const respuesta = 'Se abrió la terminal para iniciar sesión en Claude Pro.';
    const page = await abrirAjustes({
      clockMs: Date.now(),
      answers: {
        check_cli_status: [ok(cli({ 'claude-cli': '/home/ana/.local/bin/claude' })), ok(cli({}))],
        connect_cli_auth: [ok(respuesta)],
      },
    });
    await expect.poll(() => listos(page)).toEqual(['Claude Pro', 'Ollama', 'LM Studio']);
    await page.clock.pauseAt((await page.evaluate(() => Date.now())) + 1000);
    await tarjeta(page, 'Claude Pro').click();
    const pill = caja(page).getByText('✓ Motor detectado en tu PC');
    expect(await pill.getAttribute('title')).toBe('/home/ana/.local/bin/claude');
    await page.getByRole('button', { name: '🔑 Iniciar sesión en Claude Pro' }).click();
    await estadoLinea(page).getByText('⏳ En progreso').waitFor();
    await toast(page).getByText(respuesta).waitFor();
    expect((await llamadas(page, 'connect_cli_auth'))[0].args).toEqual({ tool: 'claude-cli' });
    expect(await llamadas(page, 'check_cli_status')).toHaveLength(1);
    await page.clock.runFor(3400);
    expect(await llamadas(page, 'check_cli_status')).toHaveLength(1);
    await page.clock.runFor(200);
    await expect.poll(async () => (await llamadas(page, 'check_cli_status')).length).toBe(2);
    await page.getByRole('button', { name: '⬇️ Instalar / Conectar Claude Pro' }).waitFor();
  });

  it('shows a failed sign-in in the status line', async () => {
    const texto = 'No se encontró Antigravity CLI (agy) en el equipo.';
    const page = await abrirAjustes({ answers: { check_cli_status: [ok(cli({}))], connect_cli_auth: [err(texto)] } });
    await tarjeta(page, 'Gemini Google').click();
    await page.getByRole('button', { name: '⬇️ Instalar / Conectar Gemini Google' }).click();
    await estadoLinea(page).getByText('⚠️ Error de conexión').waitFor();
    expect(await estadoLinea(page).textContent()).toContain(texto);
    await toast(page).getByText(texto).waitFor();
    expect((await llamadas(page, 'connect_cli_auth'))[0].args).toEqual({ tool: 'gemini-cli' });
  });
});

describe('layout', () => {
  const arriba = (page: Page, sel: string) =>
    page.locator(sel).evaluateAll((es) => es.map((e) => Math.round(e.getBoundingClientRect().top + window.scrollY)));

  it.each([1280, 900])('keeps the buttons in place when a status appears, and spaces the diagnosis, at %i px', async (ancho) => {
    const page = await abrirAjustes({ viewport: { width: ancho, height: 860 }, answers: { sync_feeds: [ok(syncStats())] } });
    const botones = '.settings-grid button';
    const antes = await arriba(page, botones);
    expect(antes.length).toBeGreaterThan(4);
    await guardar(page);
    await estadoLinea(page).getByText('✓ Listo').waitFor();
    expect(await arriba(page, botones)).toEqual(antes);

    // The diagnosis stands as far from the panels above it as they stand from each other.
    await page.getByRole('button', { name: '↻ Sincronizar ahora' }).click();
    const diagnostico = page.locator('section', { has: page.getByRole('heading', { name: 'Diagnóstico de última sincronización' }) });
    await diagnostico.waitFor();
    const [ia, rejilla, diag] = await page.evaluate(() =>
      [
        document.querySelector('.settings-form > .panel')!,
        document.querySelector('.settings-grid')!,
        document.querySelector('section[aria-labelledby="ajustes-diagnostico"]')!,
      ].map((e) => e.getBoundingClientRect().toJSON() as DOMRect),
    );
    const separacion = rejilla.top - ia.bottom;
    expect(separacion).toBeGreaterThanOrEqual(12);
    expect(diag.top - rejilla.bottom).toBe(separacion);

  });
});
