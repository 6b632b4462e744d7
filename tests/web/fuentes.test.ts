// The sources directory on a fixture snapshot: search and filters, counts, the row buttons, removal
// of the user's own outlets and the add wizard from check to save.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { abrir, erroresDe, err, ok } from './pages';
import { liberar, llamadas, type Respuesta } from './fakeShell';
import { medio } from './fixtures';
import {
  AGREGADO,
  GOOGLE_NEWS,
  SIN_FEED,
  YOUTUBE,
  ahora,
  descubierto,
  directorio,
  nombresFilas,
  responder,
} from './fuentesFixtures';
import type { Snapshot } from '../../app/lib/tipos';

let h: Harness;
beforeAll(async () => {
  h = await startHarness();
});
afterAll(async () => h?.close());

async function fuentes(
  o: { snap?: Snapshot; answers?: Record<string, Respuesta[]>; hold?: string[] } = {},
): Promise<Page> {
  const page = await abrir(h, '/fuentes/', {
    shell: {
      answers: {
        get_snapshot: [ok(o.snap ?? directorio(ahora()))],
        toggle_favorito: [ok(null)],
        toggle_suscripcion: [ok(null)],
        open_outlet_login: [ok(null)],
        save_ajustes: [ok(null)],
        eliminar_medio: [ok(null)],
        ...o.answers,
      },
      hold: o.hold,
    },
  });
  await page.locator('.source-row').first().waitFor();
  return page;
}

const mostrando = (page: Page) => page.getByText(/^Mostrando \d+ de \d+ medios$/).textContent();
const regiones = (page: Page) => page.getByRole('group', { name: 'Filtrar por región' });
const fila = (page: Page, nombre: string) => page.locator('.source-row', { has: page.getByRole('link', { name: nombre, exact: true }) });
const toast = (page: Page) => page.getByRole('status');

type Paso = (page: Page) => Promise<void>;
const buscar = (texto: string): Paso => (page) => page.getByRole('searchbox', { name: 'Buscar medios' }).fill(texto);
const chip = (grupo: string, nombre: string | RegExp): Paso => (page) =>
  page.getByRole('group', { name: grupo }).getByRole('button', { name: nombre }).click();

describe('directory filters', () => {
  // One page for the whole table: each case starts from the filters as the page opens.
  let page: Page;
  beforeAll(async () => {
    page = await fuentes();
  });

  // Each chip as the page opens it: pressed or not.
  const INICIO: [string, string | RegExp, boolean][] = [
    ['Filtrar por región', /^Todas las regiones/, true],
    ['Filtrar por región', /^⭐ Favoritos/, false],
    ['Filtrar por región', /^✓ Mis suscripciones/, false],
    ['Filtrar por formato', 'Todos los formatos', true],
    ['Filtrar por sesgo', 'Todos los sesgos', true],
  ];
  async function limpiar(p: Page) {
    await buscar('')(p);
    for (const [grupo, nombre, pulsado] of INICIO) {
      const boton = p.getByRole('group', { name: grupo }).getByRole('button', { name: nombre });
      if (((await boton.getAttribute('aria-pressed')) === 'true') !== pulsado) await boton.click();
    }
  }

  it.each<[string, Paso[], string[]]>([
    ['nothing chosen', [], ['Radio Bío-Bío', 'Diario del Valle', 'Canal Andino', 'World Report', 'Mi Blog Local', 'Otro Propio']],
    ['a name typed without accents in capitals', [buscar('BIO-BIO')], ['Radio Bío-Bío']],
    ['an owner with ñ typed as n', [buscar('nandu')], ['Radio Bío-Bío']],
    ['an accented country typed plain', [buscar('peru')], ['Canal Andino']],
    ['the country and the description', [buscar('  Rancagua ')], ['Diario del Valle']],
    ['the subregion by its raw id', [buscar('centro')], ['Diario del Valle']],
    ["a place named only in the subregion's label", [buscar("O'Higgins")], []],
    ['a region', [chip('Filtrar por región', /Chile/)], ['Radio Bío-Bío', 'Diario del Valle', 'Mi Blog Local', 'Otro Propio']],
    ['a region and a zone', [chip('Filtrar por región', /Chile/), chip('Zonas de Chile', /Biobío y Ñuble/)], ['Radio Bío-Bío']],
    [
      'another region resets the zone',
      [chip('Filtrar por región', /Chile/), chip('Zonas de Chile', /Biobío/), chip('Filtrar por región', /Américas/), chip('Filtrar por región', /Chile/)],
      ['Radio Bío-Bío', 'Diario del Valle', 'Mi Blog Local', 'Otro Propio'],
    ],
    ['a format', [chip('Filtrar por formato', '📻 Radio')], ['Radio Bío-Bío']],
    ['a bias step', [chip('Filtrar por sesgo', 'Centro-der.')], ['Diario del Valle']],
    ['favourites', [chip('Filtrar por región', /Favoritos/)], ['Radio Bío-Bío', 'Mi Blog Local']],
    ['favourites switched off again', [chip('Filtrar por región', /Favoritos/), chip('Filtrar por región', /Favoritos/)], ['Radio Bío-Bío', 'Diario del Valle', 'Canal Andino', 'World Report', 'Mi Blog Local', 'Otro Propio']],
    ['subscriptions', [chip('Filtrar por región', /Mis suscripciones/)], ['Diario del Valle']],
    ['everything together', [chip('Filtrar por región', /Chile/), chip('Filtrar por formato', '🌐 Digital'), buscar('propio')], ['Otro Propio']],
  ])('%s', async (_caso, pasos, esperado) => {
    await limpiar(page);
    for (const paso of pasos) await paso(page);
    expect(await nombresFilas(page)).toEqual(esperado);
    expect(await mostrando(page)).toBe(`Mostrando ${esperado.length} de 6 medios`);
    expect(erroresDe(page)).toEqual([]);
  });

  it('counts every outlet in the head and the chips, whatever is filtered', async () => {
    const page = await fuentes();
    expect(await page.locator('.page-sub').textContent()).toMatch(/^6 medios de prensa, radio, TV y YouTube/);
    await buscar('radio')(page);
    const chips = await regiones(page).getByRole('button').allTextContents();
    expect(chips).toEqual([
      'Todas las regiones (6)',
      '🇨🇱 Chile (4)',
      '🌎 Américas (1)',
      '🌍 Internacional (1)',
      '⭐ Favoritos (2)',
      '✓ Mis suscripciones (1)',
    ]);
    expect(await page.getByRole('group', { name: 'Zonas de Chile' }).count()).toBe(0);
    await chip('Filtrar por región', /Chile/)(page);
    const zonas = await page.getByRole('group', { name: 'Zonas de Chile' }).getByRole('button').allTextContents();
    expect(zonas).toEqual([
      'Todo Chile (4)',
      'Nacional (2)',
      'Norte (Arica a Coquimbo) (0)',
      "Valparaíso, O'Higgins y Maule (1)",
      'Biobío y Ñuble (1)',
      'Araucanía, Los Ríos y Los Lagos (0)',
      'Aysén y Magallanes (0)',
    ]);
  });
});

describe('outlet rows', () => {
  it('shows each outlet with its ratings and marks', async () => {
    const page = await fuentes();
    const radio = fila(page, 'Radio Bío-Bío');
    expect(await radio.getByRole('link').getAttribute('href')).toBe('/fuente/?slug=radio-bio-bio');
    expect(await radio.locator('.avatar').textContent()).toBe('RB');
    expect(await radio.locator('.source-sub').textContent()).toBe('Chile · Concepción · Biobío y Ñuble · 12 publicaciones');
    expect(await radio.locator('.source-desc').textContent()).toBe('Grupo Ñandú · Radio regional del sur.');
    expect(await radio.locator('.source-pills .pill').allTextContents()).toEqual(['Centro-izq.', 'Alta', '📻 Radio']);

    expect(await fila(page, 'Diario del Valle').locator('.source-pills .pill').allTextContents()).toEqual([
      'Centro-der.',
      'Alta',
      '📰 Prensa',
      '✓ Suscrito',
    ]);
    const andino = fila(page, 'Canal Andino');
    expect(await andino.getByText('Pausado').count()).toBe(1);
    expect(await andino.locator('.source-pills .pill').allTextContents()).toEqual([
      'Centro',
      'Alta',
      '📺 TV / Video',
      '▶ YouTube',
      '🔒 Paywall',
    ]);
    expect(await fila(page, 'World Report').locator('.source-pills').textContent()).toContain('🌐 EN → Google Translate');
    expect(await fila(page, 'Mi Blog Local').locator('.source-pills').textContent()).toContain('★ Medio propio');
    expect(await page.getByText('Pausado').count()).toBe(1);
  });

  it('sends the row buttons with the opposite value and reloads', async () => {
    const page = await fuentes();
    const snaps = (await llamadas(page, 'get_snapshot')).length;
    const radio = fila(page, 'Radio Bío-Bío');
    await radio.getByRole('button', { name: '⭐ Favorito' }).click();
    await toast(page).getByText('Radio Bío-Bío quitado de favoritos.').waitFor();
    const valle = fila(page, 'Diario del Valle');
    await valle.getByRole('button', { name: '✓ Suscrito' }).click();
    await toast(page).getByText('Suscripción desmarcada.').waitFor();
    await fila(page, 'World Report').getByRole('button', { name: '☆ Favorito' }).click();
    await toast(page).getByText('⭐ World Report agregado a tus favoritos.').waitFor();
    expect((await llamadas(page, 'toggle_favorito')).map((c) => c.args)).toEqual([
      { slug: 'radio-bio-bio', favorito: false },
      { slug: 'world-report', favorito: true },
    ]);
    expect((await llamadas(page, 'toggle_suscripcion')).map((c) => c.args)).toEqual([
      { slug: 'diario-del-valle', suscrito: false },
    ]);
    expect((await llamadas(page, 'get_snapshot')).length).toBe(snaps + 3);
  });

  it('opens the sign-in window on the outlet site', async () => {
    const page = await fuentes();
    await fila(page, 'Diario del Valle').getByRole('button', { name: '🔑 Iniciar sesión' }).click();
    await toast(page).getByText('Inicia sesión en Diario del Valle; tu sesión quedará guardada solo en tu PC.').waitFor();
    expect((await llamadas(page, 'open_outlet_login'))[0].args).toEqual({
      url: 'https://diario-del-valle.example',
      nombre: 'Diario del Valle',
    });
  });

  it('offers the ads permission only while ad blocking is on', async () => {
    const page = await fuentes();
    expect(await fila(page, 'Mi Blog Local').getByRole('button', { name: '🛡️ Anuncios OK' }).count()).toBe(1);
    await fila(page, 'Radio Bío-Bío').getByRole('button', { name: '🛡️ Permitir ads' }).click();
    await toast(page).getByText('🛡️ Anuncios permitidos en Radio Bío-Bío (lista blanca).').waitFor();
    const guardado = (await llamadas(page, 'save_ajustes'))[0].args.ajustes as { adblock_whitelist: string[] };
    expect(guardado.adblock_whitelist).toEqual(['miblog.cl', 'radio-bio-bio.example']);

    const t = ahora();
    const sinBloqueo = directorio(t);
    sinBloqueo.ajustes.adblock_enabled = false;
    const otra = await fuentes({ snap: sinBloqueo });
    expect(await otra.getByRole('button', { name: /🛡️/ }).count()).toBe(0);
  });

  it('shows nothing and keeps the row when a toggle fails', async () => {
    const page = await fuentes({ answers: { toggle_favorito: [err('database is locked')] } });
    const snaps = (await llamadas(page, 'get_snapshot')).length;
    await fila(page, 'Radio Bío-Bío').getByRole('button', { name: '⭐ Favorito' }).click();
    await expect.poll(async () => (await llamadas(page, 'toggle_favorito')).length).toBe(1);
    await page.waitForTimeout(300);
    expect(await toast(page).count()).toBe(0);
    expect((await llamadas(page, 'get_snapshot')).length).toBe(snaps);
    expect(await fila(page, 'Radio Bío-Bío').getByRole('button', { name: '⭐ Favorito' }).count()).toBe(1);
    expect(erroresDe(page)).toEqual([]);
  });
});

describe('removing an outlet', () => {
  it('is offered only for outlets the user added', async () => {
    const page = await fuentes();
    const conBoton = await page
      .locator('.source-row', { has: page.getByRole('button', { name: '🗑 Eliminar' }) })
      .locator('.source-name')
      .allTextContents();
    expect(conBoton).toEqual(['Mi Blog Local', 'Otro Propio']);
    expect(await fila(page, 'Mi Blog Local').getByRole('button', { name: '🗑 Eliminar' }).getAttribute('title')).toBe(
      'Eliminar este medio que agregaste manualmente',
    );
  });

  it('asks in place, one outlet at a time, and removes only after confirming', async () => {
    const page = await fuentes();
    const blog = fila(page, 'Mi Blog Local');
    const otro = fila(page, 'Otro Propio');
    await blog.getByRole('button', { name: '🗑 Eliminar' }).click();
    await blog.getByRole('button', { name: 'Cancelar' }).click();
    expect(await blog.getByRole('button', { name: '🗑 Eliminar' }).count()).toBe(1);

    await blog.getByRole('button', { name: '🗑 Eliminar' }).click();
    await otro.getByRole('button', { name: '🗑 Eliminar' }).click();
    expect(await blog.getByRole('button', { name: 'Sí, eliminar' }).count()).toBe(0);
    expect(await llamadas(page, 'eliminar_medio')).toEqual([]);

    const despues = directorio(ahora());
    despues.medios = despues.medios.filter((m) => m.slug !== 'otro-propio');
    await responder(page, 'get_snapshot', [ok(despues)]);
    await otro.getByRole('button', { name: 'Sí, eliminar' }).click();
    await toast(page).getByText('Medio "Otro Propio" eliminado de tu base local.').waitFor();
    expect((await llamadas(page, 'eliminar_medio')).map((c) => c.args)).toEqual([{ slug: 'otro-propio' }]);
    expect(await nombresFilas(page)).not.toContain('Otro Propio');
    expect(await mostrando(page)).toBe('Mostrando 5 de 5 medios');
  });
});

const campoDireccion = (page: Page) => page.getByRole('textbox', { name: 'Sitio web, feed RSS o canal de YouTube' });
const botonVerificar = (page: Page) => page.getByRole('button', { name: /^🔍 Verific/ });
const caja = (page: Page) => page.locator('.discover-box');
const botonGuardar = (page: Page) => page.getByRole('button', { name: /Guardar y cargar sus noticias|Guardando y descargando/ });

async function verificar(page: Page, direccion: string) {
  await campoDireccion(page).fill(direccion);
  await botonVerificar(page).click();
}

async function abrirAsistente(page: Page) {
  await page.getByRole('button', { name: '+ Agregar medio propio' }).click();
  await page.getByRole('heading', { name: 'Agregar un medio nuevo (verificación en vivo)' }).waitFor();
}

describe('add wizard', () => {
  it.each<[string, Respuesta, string, string, string | null, boolean]>([
    ['an official feed', ok(descubierto()), 'discover-ok', '✅ Medio compatible · RSS oficial detectado', '12 titulares encontrados', false],
    ['a Google News fallback', ok(GOOGLE_NEWS), 'discover-warn', '⚠️ Sin RSS propio — compatible vía Google News', '8 titulares encontrados', false],
    ['a YouTube channel', ok(YOUTUBE), 'discover-ok', '✅ Canal de YouTube compatible', '15 titulares encontrados', false],
    ['a feed with one headline', ok(descubierto({ sample_count: 1, sample_titles: ['Temuco amplía su ciclovía'] })), 'discover-ok', '✅ Medio compatible · RSS oficial detectado', '1 titular encontrado', false],
    ['a site without any feed', ok(SIN_FEED), 'discover-err', '❌ No se puede leer este sitio automáticamente', null, true],
  ])('shows the result box for %s', async (_caso, respuesta, clase, titulo, pildora, fallido) => {
    const page = await fuentes({ answers: { discover_outlet: [respuesta] } });
    await abrirAsistente(page);
    await verificar(page, '  diariofrontera.cl  ');
    await caja(page).waitFor();
    expect((await llamadas(page, 'discover_outlet'))[0].args).toEqual({ url: 'diariofrontera.cl' });
    const r = 'ok' in respuesta ? (respuesta.ok as typeof SIN_FEED) : SIN_FEED;
    expect(await caja(page).getAttribute('class')).toBe(`discover-box ${clase}`);
    expect(await caja(page).locator('.discover-head').textContent()).toBe(titulo);
    expect(await caja(page).locator('.pill').allTextContents()).toEqual(pildora ? [pildora] : []);
    expect(await caja(page).locator('.discover-msg').textContent()).toBe(r.message);
    expect(await caja(page).locator('.discover-warn-note').allTextContents()).toEqual(r.warning ? [r.warning] : []);
    expect(await caja(page).locator('.discover-samples li').allTextContents()).toEqual(r.sample_titles);
    const checks = caja(page).locator('details');
    expect(await checks.locator('summary').textContent()).toBe(`Ver qué comprobamos (${r.checks.length})`);
    expect(await checks.evaluate((d) => (d as HTMLDetailsElement).open)).toBe(fallido);
    expect(await botonGuardar(page).count()).toBe(fallido ? 0 : 1);
  });

  it('shows a failing check command as a failed result with its text', async () => {
    const page = await fuentes({ answers: { discover_outlet: [err('Ingresa un dominio completo (ej: biobiochile.cl o bbc.co.uk).')] } });
    await abrirAsistente(page);
    await verificar(page, 'diario');
    await caja(page).waitFor();
    expect(await caja(page).getAttribute('class')).toBe('discover-box discover-err');
    expect(await caja(page).locator('.discover-msg').textContent()).toBe('Ingresa un dominio completo (ej: biobiochile.cl o bbc.co.uk).');
    expect(await caja(page).locator('details, .discover-warn-note, .discover-samples').count()).toBe(0);
    expect(await botonGuardar(page).count()).toBe(0);
  });

  it('disables the check while the address is blank or a check runs', async () => {
    const page = await fuentes({ answers: { discover_outlet: [ok(descubierto())] }, hold: ['discover_outlet'] });
    await abrirAsistente(page);
    expect(await botonVerificar(page).isDisabled()).toBe(true);
    await campoDireccion(page).fill('   ');
    expect(await botonVerificar(page).isDisabled()).toBe(true);
    await verificar(page, 'diariofrontera.cl');
    await expect.poll(() => botonVerificar(page).textContent()).toBe('🔍 Verificando…');
    expect(await botonVerificar(page).isDisabled()).toBe(true);
    expect(await campoDireccion(page).isDisabled()).toBe(true);
    await liberar(page, 'discover_outlet');
    await caja(page).waitFor();
    expect(await botonVerificar(page).textContent()).toBe('🔍 Verificar sitio');
  });

  it('fills the form from the suggestions', async () => {
    const page = await fuentes({ answers: { discover_outlet: [ok(descubierto())] } });
    await abrirAsistente(page);
    await verificar(page, 'diariofrontera.cl');
    await botonGuardar(page).waitFor();
    expect(await page.getByLabel('Nombre del medio *', { exact: true }).inputValue()).toBe('Diario La Frontera');
    expect(await page.getByLabel('Nombre del medio *', { exact: true }).getAttribute('placeholder')).toBe('Ej: Diario Austral');
    expect(await page.getByLabel('País / Región local *', { exact: true }).inputValue()).toBe('Chile · Temuco');
    expect(await page.getByLabel('Bloque geográfico', { exact: true }).inputValue()).toBe('chile');
    expect(await page.getByLabel('Zona / Subregión', { exact: true }).inputValue()).toBe('sur');
    expect(await page.getByLabel('Zona / Subregión', { exact: true }).locator('option').allTextContents()).toEqual([
      'Nacional',
      'Norte (Arica a Coquimbo)',
      "Valparaíso, O'Higgins y Maule",
      'Biobío y Ñuble',
      'Araucanía, Los Ríos y Los Lagos',
      'Aysén y Magallanes',
    ]);
    expect(await page.getByLabel('Idioma', { exact: true }).inputValue()).toBe('es');
    expect(await page.getByLabel('Formato', { exact: true }).inputValue()).toBe('digital');
    await page.getByText('Opciones editoriales avanzadas (sesgo, factualidad, propietario, RSS)').click();
    expect(await page.getByLabel('Sesgo editorial', { exact: true }).inputValue()).toBe('centro');
    expect(await page.getByLabel('Factualidad', { exact: true }).inputValue()).toBe('alta');
    expect(await page.getByLabel('Tipo de propiedad', { exact: true }).inputValue()).toBe('independiente');
    expect(await page.getByLabel('Propietario', { exact: true }).inputValue()).toBe('');
    expect(await page.getByLabel('Feed RSS verificado', { exact: true }).inputValue()).toBe('https://www.diariofrontera.cl/feed/');
    expect(await page.getByLabel('Descripción breve', { exact: true }).inputValue()).toBe('Noticias de la Araucanía');
    expect(await page.getByLabel('⭐ Agregar directamente a Mis favoritos', { exact: true }).isChecked()).toBe(true);
    expect(await page.getByLabel('🔒 Tiene muro de pago (suscripción)', { exact: true }).isChecked()).toBe(false);

    await page.getByLabel('Bloque geográfico', { exact: true }).selectOption('internacional');
    expect(await page.getByLabel('Zona / Subregión', { exact: true }).inputValue()).toBe('europa');
    await page.getByLabel('Bloque geográfico', { exact: true }).selectOption('americas');
    expect(await page.getByLabel('Zona / Subregión', { exact: true }).inputValue()).toBe('latam');
  });

  it('drops the result when the address changes and refills from the next check', async () => {
    const otra = descubierto({ suggested_name: 'El Austral', suggested_subregion: 'austral', rss_url: 'https://austral.cl/rss' });
    const page = await fuentes({ answers: { discover_outlet: [ok(descubierto()), ok(otra)] } });
    await abrirAsistente(page);
    await verificar(page, 'diariofrontera.cl');
    await page.getByLabel('Nombre del medio *', { exact: true }).fill('Mi propio nombre');
    await campoDireccion(page).fill('austral.cl');
    expect(await caja(page).count()).toBe(0);
    expect(await botonGuardar(page).count()).toBe(0);
    await botonVerificar(page).click();
    await botonGuardar(page).waitFor();
    expect(await page.getByLabel('Nombre del medio *', { exact: true }).inputValue()).toBe('El Austral');
    expect(await page.getByLabel('Zona / Subregión', { exact: true }).inputValue()).toBe('austral');
  });

  it('closing the panel drops the result but keeps the typed address', async () => {
    const page = await fuentes({ answers: { discover_outlet: [ok(descubierto())] } });
    await abrirAsistente(page);
    await verificar(page, 'diariofrontera.cl');
    await caja(page).waitFor();
    await page.getByRole('button', { name: 'Cerrar formulario' }).click();
    expect(await page.getByRole('heading', { name: /Agregar un medio nuevo/ }).count()).toBe(0);
    await abrirAsistente(page);
    expect(await caja(page).count()).toBe(0);
    expect(await botonGuardar(page).count()).toBe(0);
    expect(await campoDireccion(page).inputValue()).toBe('diariofrontera.cl');
  });

  it('saves the outlet with a blank channel id as null, then closes and shows it in the list', async () => {
    const t = ahora();
    const page = await fuentes({
      answers: {
        discover_outlet: [ok(descubierto())],
        agregar_medio: [ok({ medio: medio('diario-la-frontera', { nombre: 'Diario La Frontera', fuente_rating: AGREGADO }), articulos_cargados: 7 })],
      },
      hold: ['agregar_medio'],
    });
    await abrirAsistente(page);
    await verificar(page, 'diariofrontera.cl');
    await page.getByLabel('🔒 Tiene muro de pago (suscripción)', { exact: true }).check();
    await page.getByText('Opciones editoriales avanzadas').click();
    await page.getByLabel('Sesgo editorial', { exact: true }).selectOption('centro-izquierda');
    await page.getByLabel('Propietario', { exact: true }).fill(' Sociedad Frontera ');

    const despues = directorio(t);
    despues.medios.push(medio('diario-la-frontera', { nombre: 'Diario La Frontera', fuente_rating: AGREGADO, articulos_hoy: 7 }));
    await responder(page, 'get_snapshot', [ok(despues)]);
    await botonGuardar(page).click();
    await expect.poll(() => botonGuardar(page).textContent()).toBe('Guardando y descargando noticias…');
    expect(await botonGuardar(page).isDisabled()).toBe(true);
    await liberar(page, 'agregar_medio');
    await toast(page).getByText('✅ "Diario La Frontera" guardado con 7 noticias listas para leer.').waitFor();

    expect((await llamadas(page, 'agregar_medio'))[0].args).toEqual({
      input: {
        nombre: 'Diario La Frontera',
        pais: 'Chile · Temuco',
        region: 'chile',
        subregion: 'sur',
        idioma: 'es',
        formato: 'digital',
        sesgo: 'centro-izquierda',
        factualidad: 'alta',
        propiedad: 'independiente',
        propietario: ' Sociedad Frontera ',
        sitio_web: 'https://www.diariofrontera.cl',
        rss_url: 'https://www.diariofrontera.cl/feed/',
        youtube_channel_id: null,
        tiene_paywall: true,
        favorito: true,
        descripcion: 'Noticias de la Araucanía',
      },
    });
    expect(await page.getByRole('button', { name: '+ Agregar medio propio' }).count()).toBe(1);
    expect(await nombresFilas(page)).toContain('Diario La Frontera');
    await abrirAsistente(page);
    expect(await campoDireccion(page).inputValue()).toBe('');
    expect(await caja(page).count()).toBe(0);
  });

  it('sends the channel id of a YouTube check and a suggested zone outside the list unchanged', async () => {
    const canal = { ...YOUTUBE, youtube_channel_id: ' UCcanalsur00000000000 ', suggested_region: 'americas', suggested_subregion: 'andina' };
    const page = await fuentes({ answers: { discover_outlet: [ok(canal)], agregar_medio: [ok({ medio: null, articulos_cargados: 0 })] } });
    await abrirAsistente(page);
    await verificar(page, 'https://www.youtube.com/@canalsur');
    await botonGuardar(page).click();
    await toast(page).getByText('✅ "Canal Sur TV" guardado. Pulsa Actualizar si aún no aparecen sus titulares.').waitFor();
    const input = (await llamadas(page, 'agregar_medio'))[0].args.input as Record<string, unknown>;
    expect(input).toMatchObject({
      youtube_channel_id: 'UCcanalsur00000000000',
      region: 'americas',
      subregion: 'andina',
      formato: 'tv',
      rss_url: '',
      sitio_web: 'https://www.youtube.com/@canalsur',
    });
  });

  it('stops a save without a name, and keeps the form when saving fails', async () => {
    const page = await fuentes({
      answers: { discover_outlet: [ok(descubierto())], agregar_medio: [err('UNIQUE constraint failed: medios.slug')] },
    });
    await abrirAsistente(page);
    await verificar(page, 'diariofrontera.cl');
    await page.getByLabel('Nombre del medio *', { exact: true }).fill('   ');
    await botonGuardar(page).click();
    await toast(page).getByText('Completa el nombre y el sitio web del medio.').waitFor();
    expect(await llamadas(page, 'agregar_medio')).toEqual([]);

    await page.getByLabel('Nombre del medio *', { exact: true }).fill('La Frontera');
    await botonGuardar(page).click();
    await toast(page).getByText('UNIQUE constraint failed: medios.slug').waitFor();
    expect(await page.getByLabel('Nombre del medio *', { exact: true }).inputValue()).toBe('La Frontera');
    expect(await botonGuardar(page).isEnabled()).toBe(true);
    expect(await caja(page).count()).toBe(1);
    expect(erroresDe(page)).toEqual([]);
  });
});
