// The story page from fixture snapshots: how the story is chosen, the head and its actions, the
// data panels with their cuts, the headline filter, related stories and the share dialog.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFile } from 'node:fs/promises';
import type { Page } from 'playwright-core';
import type {} from '../../app/lib/shell';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, err, ok } from './pages';
import { llamadas, type Respuesta } from './fakeShell';
import { ajustes, diaDeNoticias, historia, medio, snapshot, titular } from './fixtures';
import { conMedioLargo, HISTORIA_LARGA } from './historiaFixtures';
import type { Snapshot } from '../../app/lib/tipos';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

const ahora = () => Math.floor(Date.now() / 1000);

// Eight rated outlets, three on the left and five on the right (37.5 % and 62.5 %), each with its
// own owner, plus one outlet missing from the catalogue.
const SESGOS_PANEL = ['izquierda', 'centro-izquierda', 'centro-izquierda', 'centro-derecha', 'derecha', 'derecha', 'derecha', 'centro-derecha'];
const PANEL = SESGOS_PANEL.map((_, i) => `medio-${i + 1}`);

function conPaneles(t: number): Snapshot {
  const base = diaDeNoticias(t);
  const medios = [
    ...base.medios,
    ...PANEL.map((slug, i) =>
      medio(slug, {
        nombre: `Medio ${i + 1}`,
        siglas: `M${i + 1}`,
        sesgo: SESGOS_PANEL[i],
        factualidad: i < 4 ? 'alta' : 'mixta',
        propiedad: i % 2 ? 'familiar' : 'conglomerado',
        propietario: `Dueño ${i + 1}`,
      }),
    ),
  ];
  const fuentes = [...PANEL, 'desconocido'];
  const titulares = Array.from({ length: 12 }, (_, i) =>
    titular(`p${i + 1}`, fuentes[i % fuentes.length], {
      texto: `Titular número ${i + 1}`,
      publicado_ts: t - 600,
      ...(i === 0 ? { idioma: 'en', texto: 'Pension reform passes' } : {}),
    }),
  );
  const panel = historia('h-0000000000aa', {
    titulo: 'Titular número 2',
    categoria: 'Economía',
    fuentes,
    articulos: 12,
    medios_count: 9,
    cables_agencia: 3,
    timeline: [2, 5],
    actualizado_ts: t - 300,
    publicado_ts: t - 7200,
    titulares,
  });
  return { ...base, medios, historias: [panel, ...base.historias] };
}

type Ventana = { width: number; height: number };

/** The widest and the narrowest window the program opens. */
const ANCHOS = [1280, 900];
const ventana = (ancho: number): Ventana => ({ width: ancho, height: 860 });

interface Opciones {
  snap?: Snapshot;
  answers?: Record<string, Respuesta[]>;
  viewport?: Ventana;
}

async function abrirHistoria(ruta: string, o: Opciones = {}): Promise<Page> {
  const page = await abrir(h, ruta, {
    viewport: o.viewport,
    shell: { answers: { get_snapshot: [ok(o.snap ?? conPaneles(ahora()))], open_reader: [ok(null)], ...o.answers } },
  });
  await page.locator('.detail-title, .empty').first().waitFor();
  await page.waitForFunction(() => !document.body.innerText.includes('Cargando historia…'));
  return page;
}

async function abrirPortada(): Promise<Page> {
  const page = await abrir(h, '/', { shell: { answers: { get_snapshot: [ok(conPaneles(ahora()))] } } });
  await page.locator('.story-card.lead').waitFor();
  return page;
}

const titulo = (page: Page) => page.locator('h1.detail-title').textContent();
const toast = (page: Page, texto: string) => page.getByRole('status').getByText(texto, { exact: true }).waitFor();

describe('choosing the story', () => {
  it('opens the story of the address, leading with the outlet it names', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000001&medio=tv-derecha');
    expect(await titulo(page)).toBe('Oposición advierte costos de la reforma↗');
    expect(await page.locator('.lead-source-pill').textContent()).toBe('TV Derecha · TV / Video · Centro-der.');
    expect(await page.locator('.lead-source-banner .kicker').textContent()).toBe('Chile · Nacional · Política · 5 medios');
    expect(await page.getByRole('navigation', { name: 'Ruta' }).textContent()).toBe(
      'Inicio / Historias / Chile / Nacional / Política',
    );
    expect(await page.getByRole('button', { name: '▶ Ver video (TV Derecha)' }).count()).toBe(1);
    expect(erroresDe(page)).toEqual([]);
  });

  it('falls back to the headline with the story title when the named outlet has no headline', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000001&medio=sur-noticias');
    expect(await titulo(page)).toBe('El Congreso aprueba la reforma de pensiones tras una larga noche de votaciones↗');
    expect(await page.locator('.lead-source-pill b').textContent()).toBe('Diario Central');
    // The outlets box lists the lead headline's outlet first, one chip per outlet.
    const chips = page.locator('.detail-outlets-box .outlet-chip');
    expect(await chips.count()).toBe(5);
    expect(await chips.first().getAttribute('title')).toBe(
      'Diario Central (Centro): "El Congreso aprueba la reforma de pensiones tras una larga noche de votaciones"',
    );
    expect(await page.locator('.detail-outlets-label').textContent()).toBe(
      'Elige qué medio leer (5 medios) — clic abre la nota directa',
    );
  });

  it('opens the story chosen from a list when the address names none', async () => {
    const page = await abrirPortada();
    await page.locator('.feed-list .story-card', { hasText: 'Selección chilena' }).locator('.story-excerpt, .story-meta').first().click();
    await page.waitForURL(/\/historia\/\?id=h-000000000004$/);
    await page.locator('h1.detail-title').waitFor();
    // Forget the session copy: only the shared state still knows the chosen story.
    await page.evaluate(() => sessionStorage.clear());
    await page.getByRole('link', { name: 'Zelvra, inicio' }).click();
    await page.locator('.story-card.lead').waitFor();
    await page.evaluate(() => (window as unknown as { next: { router: { push(u: string): void } } }).next.router.push('/historia/'));
    await page.waitForURL(/\/historia\/$/);
    await expect.poll(() => titulo(page)).toBe('Selección chilena anuncia nómina para las clasificatorias↗');
  });

  it('opens the story kept in the session after a reload', async () => {
    const page = await abrirPortada();
    await page.evaluate(() => sessionStorage.setItem('mirvale-last-story', 'h-000000000002'));
    await page.goto(h.server.origin + '/historia/');
    await page.locator('h1.detail-title').waitFor();
    expect(await titulo(page)).toBe('Temporal en el Biobío deja cortes de luz en 40 mil hogares↗');
  });

  it.each(['/historia/?id=h-purgada', '/historia/'])('shows the empty state for %s', async (ruta) => {
    const page = await abrirHistoria(ruta);
    await page.getByText('No se encontró esta historia (puede haber sido purgada o re-agrupada).').waitFor();
    await page.getByRole('link', { name: 'Volver a la portada' }).click();
    await page.getByRole('heading', { name: 'Las historias del día, con todos los lados' }).waitFor();
  });

  it('shows a story without headlines with its own texts and no reading buttons', async () => {
    const t = ahora();
    const sola = historia('h-0000000000bb', { titulo: 'Sin titulares', resumen: 'Resumen local.', fuentes: ['a', 'b'], titulares: [], articulos: 4 });
    const page = await abrirHistoria('/historia/?id=h-0000000000bb', { snap: snapshot({ historias: [sola], ajustes: ajustes({ last_sync_ts: t }) }) });
    expect(await titulo(page)).toBe('Sin titulares');
    expect(await page.locator('.detail-hero .kicker').textContent()).toBe('Chile · Nacional · Política · 2 medios · 4 artículos');
    expect(await page.locator('.lead-source-pill, .detail-outlets-box').count()).toBe(0);
    expect(await page.getByRole('button', { name: /Leer nota|Ver video|Leer traducida/ }).count()).toBe(0);
    expect(await page.locator('.summary-box').textContent()).toBe('◆ Resumen comparativo automático (local, sin IA)Resumen local.');
  });
});

describe('panels', () => {
  it('shows the coverage figures and a twelve-bar chart for a short timeline', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa');
    const cobertura = page.locator('section#cobertura');
    expect(await cobertura.locator('.stat').allTextContents()).toEqual([
      '12Artículos / Videos',
      '8Medios distintos',
      '9Redacción propia',
      '3Cables de agencia',
    ]);
    const chart = cobertura.getByRole('img', { name: 'Artículos publicados en las últimas 24 horas' });
    expect(await chart.locator('.chart-col').count()).toBe(12);
    expect(await chart.locator('.chart-col').nth(1).getAttribute('title')).toBe('-22 h: 5 publicaciones');
    expect(await chart.locator('.chart-bar').evaluateAll((bs) => bs.map((b) => (b as HTMLElement).style.height))).toEqual([
      '40%', '100%', '4%', '4%', '4%', '4%', '4%', '4%', '4%', '4%', '4%', '4%',
    ]);
  });

  it('rounds bias percentages to whole numbers with halves up', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa');
    const sesgo = page.locator('section#sesgo');
    expect(await sesgo.locator('.stat').allTextContents()).toEqual(['38%Izquierda', '0%Centro', '63%Derecha']);
    expect(await sesgo.locator('.bar-value').allTextContents()).toEqual(['13% (1)', '25% (2)', '0% (0)', '25% (2)', '38% (3)']);
    expect(await sesgo.locator('.callout').textContent()).toBe(
      'Cobertura sin punto ciego extremoDerecha concentra el 63% de los medios que cubren esta historia (5 de 8).',
    );
  });

  it('cuts the owner table at five rows and offers the rest', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa');
    const propiedad = page.locator('section#propiedad');
    expect(await propiedad.locator('tbody tr').count()).toBe(5);
    const boton = propiedad.getByRole('button', { name: 'Ver todos los propietarios de esta noticia (+3 más)' });
    await boton.click();
    expect(await propiedad.locator('tbody tr').count()).toBe(8);
    expect(await propiedad.locator('tbody tr').last().textContent()).toBe('Medio 8Dueño 8Privado familiar');
    await propiedad.getByRole('button', { name: 'Ver menos propietarios' }).click();
    expect(await propiedad.locator('tbody tr').count()).toBe(5);
    expect(await propiedad.getByRole('link', { name: 'Ver directorio completo →' }).getAttribute('href')).toBe('/fuentes/');

    // A story with five outlets or fewer has no cut, only the directory link.
    await page.goto(h.server.origin + '/historia/?id=h-000000000002');
    await page.locator('h1.detail-title').waitFor();
    expect(await page.locator('section#propiedad button').count()).toBe(0);
    expect(await page.getByRole('link', { name: 'Ver todos los medios en Fuentes →' }).count()).toBe(1);
  });

  it('opens the factuality of each outlet', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa');
    const fact = page.locator('section#factualidad');
    expect(await fact.locator('.stat').first().textContent()).toBe('75/100Índice de cobertura');
    await fact.getByRole('button', { name: 'Ver factualidad por medio (8)' }).click();
    expect(await fact.locator('.source-row').count()).toBe(8);
    expect(await fact.locator('.source-row').first().textContent()).toBe('M1Medio 1Chile · Digital · Dueño 1Factualidad alta');
    await fact.getByRole('button', { name: 'Ocultar detalle por medio' }).click();
    expect(await fact.locator('.source-row').count()).toBe(0);
  });

  it('marks the tab of the panel in view', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa');
    const tabs = page.getByRole('navigation', { name: 'Datos de la cobertura' });
    expect(await tabs.locator('[aria-current]').textContent()).toBe('Cobertura Coverage');
    await tabs.getByRole('link', { name: /Sesgo/ }).click();
    expect(await tabs.locator('[aria-current]').textContent()).toBe('Sesgo Bias');
    await page.locator('section#titulares').evaluate((e) => e.scrollIntoView({ block: 'start' }));
    await expect.poll(() => tabs.locator('[aria-current]').textContent()).toBe('Titulares Articles');
  });
});

describe('headlines', () => {
  it('shows ten, then the rest, and filters by side', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa');
    const panel = page.locator('section#titulares');
    const items = panel.locator('.headline-item');
    expect(await items.count()).toBe(10);
    expect(await panel.locator('.panel-head-row .pill').textContent()).toBe('12 titulares');
    await panel.getByRole('button', { name: 'Ver los 2 titulares restantes (total 12)' }).click();
    expect(await items.count()).toBe(12);
    await panel.getByRole('button', { name: 'Mostrar solo los primeros 10 titulares' }).click();
    expect(await items.count()).toBe(10);

    const filtros = panel.getByRole('group', { name: 'Filtrar titulares por espectro' });
    expect(await filtros.getByRole('button').allTextContents()).toEqual(['Todos (12)', 'Izquierda / C-Izq', 'Centro', 'Derecha / C-Der']);
    await filtros.getByRole('button', { name: 'Derecha / C-Der' }).click();
    expect(await panel.locator('.headline-text').allTextContents()).toEqual([
      'Titular número 4',
      'Titular número 5',
      'Titular número 6',
      'Titular número 7',
      'Titular número 8',
    ]);
    expect(await panel.locator('.panel-head-row .pill').textContent()).toBe('5 titulares');
    // The outlet missing from the catalogue counts as centre and shows its slug in bold.
    await filtros.getByRole('button', { name: 'Centro' }).click();
    expect(await panel.locator('.headline-item b').allTextContents()).toEqual(['desconocido']);
  });

  it('opens, translates and allows ads for one headline', async () => {
    const page = await abrirHistoria('/historia/?id=h-0000000000aa', {
      answers: { translate_article: [err('Traducción: HTTP 503 Service Unavailable')], save_ajustes: [ok(null)] },
    });
    const item = page.locator('section#titulares .headline-item').first();
    expect(await item.locator('.pill.lang').textContent()).toBe('EN');
    await item.getByRole('button', { name: '🌐 Leer traducido (ES)' }).click();
    await item.getByRole('button', { name: 'Traducir titular' }).click();
    await toast(page, 'Traducción: HTTP 503 Service Unavailable');
    expect((await llamadas(page, 'translate_article'))[0].args).toEqual({ articuloId: 'p1', titulo: 'Pension reform passes', bajada: '' });
    expect(await item.getByRole('button', { name: 'Traducir titular' }).isEnabled()).toBe(true);
    expect((await llamadas(page, 'open_reader'))[0].args).toEqual({
      url: 'https://medio-1.example/nota/p1',
      titulo: 'Pension reform passes',
      medioSlug: 'medio-1',
      translated: true,
    });
    await item.getByRole('button', { name: '🛡️ Permitir anuncios' }).click();
    await expect.poll(async () => (await llamadas(page, 'save_ajustes')).length).toBe(1);
    const guardados = (await llamadas(page, 'save_ajustes'))[0].args as { ajustes: { adblock_whitelist: string[] } };
    expect(guardados.ajustes.adblock_whitelist).toEqual(['medio-1.example']);
    // A Spanish headline offers neither translation.
    const espanol = page.locator('section#titulares .headline-item').nth(1);
    expect(await espanol.getByRole('button', { name: /Traducir titular|Leer traducido/ }).count()).toBe(0);
  });

  it('hides "Traducir titular" once the snapshot brings the translation', async () => {
    const t = ahora();
    const snap = conPaneles(t);
    snap.historias[0].titulares[0].texto_es = 'La reforma de pensiones se aprueba';
    const page = await abrirHistoria('/historia/?id=h-0000000000aa', { snap });
    const item = page.locator('section#titulares .headline-item').first();
    expect(await item.locator('.headline-text').textContent()).toBe('La reforma de pensiones se aprueba');
    expect(await item.locator('.headline-orig').textContent()).toBe('Original: Pension reform passes');
    expect(await item.getByRole('button', { name: 'Traducir titular' }).count()).toBe(0);
  });
});

describe('story actions', () => {
  it('with no AI provider only shows the hint', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000001');
    const boton = page.getByRole('button', { name: '✦ Activar IA (opcional)' });
    await boton.click();
    await toast(
      page,
      'Activa un proveedor de IA en Ajustes (Gemini, DeepSeek, Claude, ChatGPT, Grok, Mistral, Qwen, CLI, Ollama o LM Studio).',
    );
    expect(await llamadas(page, 'analyze_story_ai')).toEqual([]);
  });

  it('shows a failed analysis and a failed translation as toasts of their texts', async () => {
    const t = ahora();
    const snap = conPaneles(t);
    snap.ajustes = ajustes({ last_sync_ts: t, ai_provider: 'gemini' });
    const page = await abrirHistoria('/historia/?id=h-0000000000aa', {
      snap,
      answers: {
        analyze_story_ai: [err('Gemini: HTTP 401 Unauthorized')],
        translate_story: [err('Command translate_story not found')],
      },
    });
    await page.getByRole('button', { name: '✦ Analizar encuadre con IA' }).click();
    await toast(page, 'Gemini: HTTP 401 Unauthorized');
    expect((await llamadas(page, 'analyze_story_ai'))[0].args).toEqual({ historiaId: 'h-0000000000aa' });
    await page.getByRole('button', { name: '🌐 Traducir titulares' }).click();
    await toast(page, 'Command translate_story not found');
    expect(await page.getByRole('button', { name: '🌐 Traducir titulares' }).isEnabled()).toBe(true);
  });

  it('shows the AI analysis and the translated summary', async () => {
    const t = ahora();
    const snap = conPaneles(t);
    const [panel] = snap.historias;
    snap.historias[0] = {
      ...panel,
      analisis_ia: {
        resumen_neutral: 'Resumen neutral.',
        hechos_comunes: ['Se aprobó', 'Pasa al Senado'],
        enfasis_izquierda: 'Derechos.',
        enfasis_centro: '',
        enfasis_derecha: 'Costos.',
        pendiente_verificar: ['Cifra A', 'Cifra B'],
        proveedor: 'Gemini',
        generado_ts: t,
      },
    };
    const traducida = historia('h-0000000000cc', {
      titulo: 'Pension reform',
      titulo_es: 'Reforma de pensiones',
      idioma: 'en',
      resumen: 'Original summary.',
      entradilla_es: 'Resumen en español.',
      titulares: [],
    });
    snap.historias.push(traducida);
    const page = await abrirHistoria('/historia/?id=h-0000000000aa', { snap });
    const ai = page.locator('.ai-box');
    expect(await ai.locator('.summary-label').textContent()).toBe('✦ Síntesis y análisis de encuadre · Gemini');
    expect(await ai.locator('.ai-bullets li').allTextContents()).toEqual(['Se aprobó', 'Pasa al Senado']);
    expect(await ai.locator('.ai-card').allTextContents()).toEqual([
      'Énfasis IzquierdaDerechos.',
      'Énfasis CentroSin datos.',
      'Énfasis DerechaCostos.',
    ]);
    expect(await ai.textContent()).toContain('En disputa o por verificar: Cifra A · Cifra B');

    await page.goto(h.server.origin + '/historia/?id=h-0000000000cc');
    await page.locator('h1.detail-title').waitFor();
    expect(await titulo(page)).toBe('Reforma de pensiones');
    expect(await page.locator('.detail-hero > .headline-orig').textContent()).toBe('Original (EN): Pension reform');
    const resumen = page.locator('.summary-box');
    expect(await resumen.textContent()).toBe(
      '🌐 Resumen traducido al español (Google Translate)Ver originalResumen en español.',
    );
    await resumen.getByRole('button', { name: 'Ver original' }).click();
    expect(await titulo(page)).toBe('Pension reform');
    expect(await resumen.textContent()).toBe('◆ Resumen comparativo automático (local, sin IA)Ver en españolOriginal summary.');
  });
});

describe('related stories', () => {
  it('lists up to three other stories of the region', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000001');
    await page.getByRole('heading', { name: 'Otras historias de Chile' }).waitFor();
    expect(await page.locator('.related .story-title').allTextContents()).toEqual([
      'Titular número 2',
      'Temporal en el Biobío deja cortes de luz en 40 mil hogares',
      'Selección chilena anuncia nómina para las clasificatorias',
    ]);
    await page.locator('.related .story-title a').nth(1).click();
    await page.waitForURL(/\?id=h-000000000002$/);
    await expect.poll(() => titulo(page)).toBe('Temporal en el Biobío deja cortes de luz en 40 mil hogares↗');
  });

  it('has none for a story alone in its region', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000005');
    expect(await page.locator('.related').count()).toBe(0);
  });
});

/** Width and height from a PNG's header. */
function tamanoPng(bytes: Buffer): [number, number] {
  expect(bytes.subarray(1, 4).toString('latin1')).toBe('PNG');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe('share dialog', () => {
  it('prepares the text and a 1200 × 675 card to download', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000002');
    await page.getByRole('button', { name: '📤 Compartir' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Compartir comparación con amigos' });
    await dialogo.waitFor();
    const texto = await dialogo.getByLabel('Vista previa del mensaje listo para enviar:').inputValue();
    expect(texto.split('\n').slice(0, 8)).toEqual([
      '🗞️ *Temporal en el Biobío deja cortes de luz en 40 mil hogares*',
      '📍 Chile · Sociedad · 3 medios (3 artículos)',
      '',
      '📊 *Espectro de cobertura:*',
      '🔵 Izquierda: 0%  |  ⚪ Centro: 33%  |  🔴 Derecha: 67%',
      '✅ Factualidad promedio: Alta (83/100)',
      '⚠️ *Punto ciego: sin cobertura de la izquierda*',
      '',
    ]);
    const img = dialogo.getByRole('img', { name: 'Tarjeta de comparación de sesgo' });
    expect(await img.evaluate((i: HTMLImageElement) => (i.complete ? [i.naturalWidth, i.naturalHeight] : null))).toEqual([1200, 675]);

    const [descarga] = await Promise.all([
      page.waitForEvent('download'),
      dialogo.getByRole('button', { name: '🖼️ Descargar tarjeta PNG' }).click(),
    ]);
    expect(descarga.suggestedFilename()).toBe('zelvra-h-000000000002.png');
    expect(tamanoPng(await readFile((await descarga.path())!))).toEqual([1200, 675]);
    await toast(page, 'Tarjeta visual PNG descargada.');

    // A click inside keeps the dialog; the backdrop closes it.
    await dialogo.getByRole('heading').click();
    expect(await dialogo.count()).toBe(1);
    await page.locator('.modal-backdrop').click({ position: { x: 5, y: 5 } });
    expect(await dialogo.count()).toBe(0);
  });

  it('copies the edited text, or tells how to copy it by hand', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000001');
    await page.evaluate(() => {
      const w = window as unknown as { __copiado: string[] };
      w.__copiado = [];
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: { writeText: (t: string) => (w.__copiado.push(t), Promise.resolve()) },
      });
    });
    await page.getByRole('button', { name: '📤 Compartir' }).click();
    const caja = page.getByLabel('Vista previa del mensaje listo para enviar:');
    await caja.fill('Mi propio mensaje');
    await page.getByRole('button', { name: '📋 Copiar texto para WhatsApp / X' }).click();
    await toast(page, 'Resumen comparativo copiado. Pégalo en WhatsApp, Telegram o X.');
    expect(await page.evaluate(() => (window as unknown as { __copiado: string[] }).__copiado)).toEqual(['Mi propio mensaje']);

    await page.evaluate(() => {
      Object.defineProperty(navigator, 'clipboard', {
        configurable: true,
        value: { writeText: () => Promise.reject(new DOMException('denied', 'NotAllowedError')) },
      });
    });
    await page.getByRole('button', { name: '📋 Copiar texto para WhatsApp / X' }).click();
    await toast(page, 'Selecciona el texto y presiona Ctrl+C para copiar.');
  });
});

describe('outside text', () => {
  it('is shown as text everywhere on the page', async () => {
    const t = ahora();
    const marca = '<img src=x onerror="window.__inyectado=1"><b>Negrita</b>';
    const snap = snapshot({
      historias: [
        historia('h-0000000000dd', {
          titulo: `Título ${marca}`,
          resumen: `<script>window.__inyectado=2</script>`,
          fuentes: ['raro'],
          titulares: [titular('x1', 'raro', { texto: `Título ${marca}`, bajada: '<i>bajada</i>' })],
        }),
      ],
      medios: [medio('raro', { nombre: '<u>Medio</u>', propietario: '<em>Dueño</em>' })],
      ajustes: ajustes({ last_sync_ts: t }),
    });
    const page = await abrirHistoria('/historia/?id=h-0000000000dd', { snap });
    expect(await titulo(page)).toBe(`Título ${marca}↗`);
    expect(await page.locator('.summary-box p').textContent()).toBe('<script>window.__inyectado=2</script>');
    expect(await page.locator('.lead-source-pill b').textContent()).toBe('<u>Medio</u>');
    expect(await page.locator('section#titulares .headline-bajada').textContent()).toBe('<i>bajada</i>');
    expect(await page.locator('section#propiedad tbody td').nth(1).textContent()).toBe('<em>Dueño</em>');
    await page.getByRole('button', { name: '📤 Compartir' }).click();
    expect(await page.getByLabel('Vista previa del mensaje listo para enviar:').inputValue()).toContain(`• <u>Medio</u>: "Título ${marca}"`);
    expect(await page.locator('main img:not(.share-preview), main b:has-text("Negrita"), main u, main em, main i').count()).toBe(0);
    expect(await page.evaluate(() => (window as unknown as { __inyectado?: number }).__inyectado)).toBeUndefined();
    expect(erroresDe(page)).toEqual([]);
  });
});

/**
 * The text of every element matched by `sel` whose box or text reaches out of the content box (inside
 * border and padding) of its nearest ancestor matching `caja`, or that clips its own content.
 */
function fueraDeSuCaja(page: Page, sel: string, caja: string): Promise<string[]> {
  return page.evaluate(
    ([sel, caja]) =>
      [...document.querySelectorAll<HTMLElement>(sel)].flatMap((el) => {
        const padre = el.closest(caja)!;
        const cs = getComputedStyle(padre);
        const p = padre.getBoundingClientRect();
        const izquierda = p.left + parseFloat(cs.borderLeftWidth) + parseFloat(cs.paddingLeft);
        const derecha = p.right - parseFloat(cs.borderRightWidth) - parseFloat(cs.paddingRight);
        const rango = document.createRange();
        rango.selectNodeContents(el);
        const b = el.getBoundingClientRect();
        const t = rango.getBoundingClientRect();
        const fuera = Math.min(b.left, t.left) < izquierda - 0.5 || Math.max(b.right, t.right) > derecha + 0.5;
        return fuera || el.scrollWidth > el.clientWidth ? [el.textContent ?? ''] : [];
      }),
    [sel, caja] as const,
  );
}

describe('layout', () => {
  it.each(ANCHOS)('keeps chips, pills and figures inside their cards at %i px', async (ancho) => {
    const page = await abrirHistoria(`/historia/?id=${HISTORIA_LARGA}`, { snap: conMedioLargo(ahora()), viewport: ventana(ancho) });
    // The longest chip shows its language and paywall marks whole.
    const nyt = page.locator('.detail-outlets-box .outlet-chip', { hasText: 'The New York Times' });
    expect(await nyt.textContent()).toBe('The New York Times · C-Izq.(EN)🔒');
    expect(await fueraDeSuCaja(page, '.detail-outlets-box .outlet-chip', '.detail-outlets-box')).toEqual([]);
    expect(await fueraDeSuCaja(page, '.lead-source-pill', '.lead-source-banner')).toEqual([]);
    // Percentages with their counts stay inside the padding of the panels.
    expect(await page.locator('section#sesgo .bar-value').first().textContent()).toMatch(/^\d+% \(\d+\)$/);
    expect(await fueraDeSuCaja(page, '.analytics-grid .bar-row > *', '.panel')).toEqual([]);

    // Each outlet's factuality pill is as wide as its dot and text, with room between the two.
    await page.getByRole('button', { name: 'Ver factualidad por medio (6)' }).click();
    const pills = await page.locator('section#factualidad .source-row .pill').evaluateAll((ps) =>
      ps.map((p) => {
        const cs = getComputedStyle(p);
        const marco = ['paddingLeft', 'paddingRight', 'borderLeftWidth', 'borderRightWidth'] as const;
        const dot = p.querySelector('.dot')!.getBoundingClientRect();
        const rango = document.createRange();
        rango.selectNodeContents(p);
        const texto = document.createRange();
        texto.selectNodeContents(p.lastChild!);
        return {
          sobra: p.getBoundingClientRect().width - rango.getBoundingClientRect().width - marco.reduce((s, k) => s + parseFloat(cs[k]), 0),
          separacion: texto.getBoundingClientRect().left - dot.right,
        };
      }),
    );
    expect(pills).toHaveLength(6);
    for (const { sobra, separacion } of pills) {
      expect(sobra).toBeLessThanOrEqual(1);
      expect(separacion).toBeGreaterThanOrEqual(4);
    }
    expect(await fueraDeSuCaja(page, 'section#factualidad .source-row .pill', '.source-row')).toEqual([]);
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('share dialog in the window', () => {
  it.each(ANCHOS)('keeps its buttons in place when the card appears at %i px', async (ancho) => {
    const page = await abrirHistoria('/historia/?id=h-000000000001', { viewport: ventana(ancho) });
    // Where the download button stands while the card is still being drawn.
    await page.evaluate(() => {
      const w = window as unknown as { __antes?: number };
      const original = HTMLCanvasElement.prototype.toDataURL;
      HTMLCanvasElement.prototype.toDataURL = function (this: HTMLCanvasElement, ...args: Parameters<typeof original>) {
        const boton = [...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent?.includes('Descargar'));
        w.__antes = boton?.getBoundingClientRect().top;
        return original.apply(this, args);
      };
    });
    await page.getByRole('button', { name: '📤 Compartir' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Compartir comparación con amigos' });
    const img = dialogo.getByRole('img', { name: 'Tarjeta de comparación de sesgo' });
    await img.waitFor();
    const antes = await page.evaluate(() => (window as unknown as { __antes?: number }).__antes);
    expect(antes).toBeGreaterThan(0);
    const despues = await dialogo.getByRole('button', { name: '🖼️ Descargar tarjeta PNG' }).evaluate((b) => b.getBoundingClientRect().top);
    expect(despues).toBe(antes);
    // The card keeps its own proportions.
    const [w, hImg] = await img.evaluate((i) => [i.getBoundingClientRect().width, i.getBoundingClientRect().height]);
    expect(Math.abs(w / hImg - 1200 / 675)).toBeLessThan(0.01);
  });

  it('closes on Escape and holds the page still behind it', async () => {
    const page = await abrirHistoria('/historia/?id=h-000000000001');
    await page.evaluate(() => window.scrollTo(0, 200));
    await page.getByRole('button', { name: '📤 Compartir' }).click();
    const dialogo = page.getByRole('dialog', { name: 'Compartir comparación con amigos' });
    await dialogo.getByRole('img', { name: 'Tarjeta de comparación de sesgo' }).waitFor();
    const y = await page.evaluate(() => window.scrollY);
    expect(y).toBeGreaterThan(0);
    // The wheel over the dimmed page, and over the dialog once its own content has scrolled to the end.
    await page.mouse.move(5, 400);
    await page.mouse.wheel(0, 800);
    const caja = (await dialogo.boundingBox())!;
    await page.mouse.move(caja.x + caja.width / 2, caja.y + caja.height / 2);
    for (let i = 0; i < 4; i++) await page.mouse.wheel(0, 800);
    await page.waitForTimeout(300);
    expect(await page.evaluate(() => window.scrollY)).toBe(y);

    await page.keyboard.press('Escape');
    await expect.poll(() => dialogo.count()).toBe(0);
    expect(await page.evaluate(() => window.scrollY)).toBe(y);
    await page.mouse.wheel(0, 400);
    await expect.poll(() => page.evaluate(() => window.scrollY)).toBeGreaterThan(y);
  });
});
