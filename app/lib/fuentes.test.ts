import { describe, expect, it } from 'vitest';
import type { DiscoverResult, Medio } from './tipos';
import {
  AVISO_INCOMPLETO,
  AVISO_SIN_VERIFICAR,
  FILTROS_INICIALES,
  MEDIO_NUEVO_VACIO,
  aspectoResultado,
  descubrimientoFallido,
  entradaNuevoMedio,
  enlacesSociales,
  esMedioPropio,
  filtrarMedios,
  formularioDesdeDescubrimiento,
  mediosDeRegion,
  motivoNoGuardar,
  primeraSubregion,
  type FiltrosFuentes,
} from './fuentes';

const m = (slug: string, o: Partial<Medio> = {}): Medio =>
  ({
    slug,
    nombre: slug,
    pais: 'Chile',
    region: 'chile',
    subregion: 'nacional',
    formato: 'digital',
    sesgo: 'centro',
    propietario: '',
    descripcion: '',
    suscrito: false,
    favorito: false,
    ...o,
  }) as Medio;

const medios = [
  m('biobio-chile', { nombre: 'BíoBío Chile', formato: 'radio', sesgo: 'centro-izquierda', favorito: true }),
  m('el-sur', { nombre: 'El Sur', subregion: 'biobio', pais: 'Chile · Concepción', propietario: 'Grupo Ñandú' }),
  m('el-rancagüino', { nombre: 'El Rancagüino', subregion: 'centro', descripcion: 'Diario de la región de OHiggins' }),
  m('clarin', { nombre: 'Clarín', region: 'americas', subregion: 'latam', pais: 'Argentina', suscrito: true }),
  m('bbc', { nombre: 'BBC Mundo', region: 'internacional', subregion: 'europa', pais: 'Reino Unido', formato: 'tv' }),
];

const slugs = (f: Partial<FiltrosFuentes>) => filtrarMedios(medios, { ...FILTROS_INICIALES, ...f }).map((x) => x.slug);

describe('directory filter', () => {
  it.each<[string, Partial<FiltrosFuentes>, string[]]>([
    ['nothing chosen keeps every outlet in order', {}, ['biobio-chile', 'el-sur', 'el-rancagüino', 'clarin', 'bbc']],
    ['name and raw subregion id, without accents or case', { busqueda: 'BIOBIO' }, ['biobio-chile', 'el-sur']],
    ['accented search over a plain name', { busqueda: 'clárin' }, ['clarin']],
    ['country', { busqueda: 'reino unido' }, ['bbc']],
    ['owner with ñ typed as n', { busqueda: 'nandu' }, ['el-sur']],
    ['description', { busqueda: 'ohiggins' }, ['el-rancagüino']],
    ['subregion by its raw id', { busqueda: 'latam' }, ['clarin']],
    ['a word of a subregion label is not searched', { busqueda: 'Maule' }, []],
    ['blanks around the text are trimmed', { busqueda: '  sur  ' }, ['el-sur']],
    ['region', { region: 'chile' }, ['biobio-chile', 'el-sur', 'el-rancagüino']],
    ['region and subregion', { region: 'chile', subregion: 'biobio' }, ['el-sur']],
    ['a subregion without a region is ignored', { subregion: 'biobio' }, ['biobio-chile', 'el-sur', 'el-rancagüino', 'clarin', 'bbc']],
    ['format', { formato: 'radio' }, ['biobio-chile']],
    ['bias', { sesgo: 'centro-izquierda' }, ['biobio-chile']],
    ['only favourites', { soloFavoritos: true }, ['biobio-chile']],
    ['only subscriptions', { soloSuscritos: true }, ['clarin']],
    ['all conditions together', { region: 'chile', formato: 'digital', busqueda: 'el' }, ['el-sur', 'el-rancagüino']],
  ])('%s', (_caso, filtros, esperado) => {
    expect(slugs(filtros)).toEqual(esperado);
  });

  it('counts a region chip over all outlets, whatever the other filters', () => {
    expect(mediosDeRegion(medios, 'todas')).toHaveLength(5);
    expect(mediosDeRegion(medios, 'chile')).toHaveLength(3);
    expect(mediosDeRegion(medios, 'americas')).toHaveLength(1);
  });

  it('recognises added outlets by their exact rating source', () => {
    expect(esMedioPropio({ fuente_rating: 'Agregado por el usuario' })).toBe(true);
    expect(esMedioPropio({ fuente_rating: 'agregado por el usuario' })).toBe(false);
    expect(esMedioPropio({ fuente_rating: 'Catálogo' })).toBe(false);
  });
});

const descubierto = (o: Partial<DiscoverResult> = {}): DiscoverResult => ({
  ...descubrimientoFallido(''),
  ok: true,
  method: 'rss_auto',
  message: 'RSS oficial detectado automáticamente (12 titulares recientes).',
  sitio_web: 'https://www.diario.cl',
  rss_url: 'https://www.diario.cl/feed/',
  suggested_name: 'Diario',
  suggested_description: 'Noticias de Valdivia',
  suggested_idioma: 'es',
  suggested_formato: 'digital',
  suggested_region: 'chile',
  suggested_subregion: 'sur',
  suggested_pais: 'Chile · Valdivia',
  sample_count: 12,
  ...o,
});

describe('add wizard', () => {
  it.each<[string, Partial<DiscoverResult>, string, string]>([
    ['own feed', { method: 'rss_auto' }, 'discover-ok', '✅ Medio compatible · RSS oficial detectado'],
    ['address is a feed', { method: 'rss_direct' }, 'discover-ok', '✅ Medio compatible · RSS oficial detectado'],
    ['YouTube channel', { method: 'youtube' }, 'discover-ok', '✅ Canal de YouTube compatible'],
    ['Google News fallback', { method: 'google_news' }, 'discover-warn', '⚠️ Sin RSS propio — compatible vía Google News'],
    ['nothing readable', { ok: false, method: 'unavailable' }, 'discover-err', '❌ No se puede leer este sitio automáticamente'],
  ])('result box for %s', (_caso, o, clase, titulo) => {
    expect(aspectoResultado(descubierto(o))).toEqual({ clase, titulo });
  });

  it('fills the empty form from the suggestions, keeping its ratings', () => {
    expect(formularioDesdeDescubrimiento(descubierto(), 'diario.cl')).toEqual({
      ...MEDIO_NUEVO_VACIO,
      nombre: 'Diario',
      pais: 'Chile · Valdivia',
      region: 'chile',
      subregion: 'sur',
      idioma: 'es',
      formato: 'digital',
      sitio_web: 'https://www.diario.cl',
      rss_url: 'https://www.diario.cl/feed/',
      youtube_channel_id: '',
      descripcion: 'Noticias de Valdivia',
      favorito: true,
    });
  });

  it('falls back to the empty form and the typed address where the discovery says nothing', () => {
    const vacio = descubierto({
      sitio_web: '',
      rss_url: '',
      suggested_name: '',
      suggested_description: '',
      suggested_idioma: '',
      suggested_formato: '',
      suggested_region: '',
      suggested_subregion: '',
      suggested_pais: '',
      youtube_channel_id: 'UC1234567890abcdefghij',
    });
    const form = formularioDesdeDescubrimiento(vacio, 'https://medio.example');
    expect(form).toMatchObject({
      nombre: '',
      pais: 'Chile',
      region: 'chile',
      subregion: 'nacional',
      idioma: 'es',
      formato: 'digital',
      sitio_web: 'https://medio.example',
      rss_url: '',
      youtube_channel_id: 'UC1234567890abcdefghij',
    });
  });

  it('shows a failed command as a failed result with its text', () => {
    const r = descubrimientoFallido('Ingresa un dominio completo');
    expect(r).toMatchObject({ ok: false, method: 'unavailable', message: 'Ingresa un dominio completo', warning: null, checks: [], sample_titles: [] });
    expect(aspectoResultado(r).clase).toBe('discover-err');
  });

  it.each([
    ['chile', 'nacional'],
    ['americas', 'latam'],
    ['internacional', 'europa'],
  ])('a new region %s starts at %s', (region, sub) => {
    expect(primeraSubregion(region)).toBe(sub);
  });

  it.each<[string, DiscoverResult | null, Partial<typeof MEDIO_NUEVO_VACIO>, string | null]>([
    ['no check yet', null, { nombre: 'X', sitio_web: 'https://x.cl' }, AVISO_SIN_VERIFICAR],
    ['a failed check', descubierto({ ok: false }), { nombre: 'X', sitio_web: 'https://x.cl' }, AVISO_SIN_VERIFICAR],
    ['a blank name', descubierto(), { nombre: '   ', sitio_web: 'https://x.cl' }, AVISO_INCOMPLETO],
    ['a blank site', descubierto(), { nombre: 'X', sitio_web: ' ' }, AVISO_INCOMPLETO],
    ['a complete form', descubierto(), { nombre: 'X', sitio_web: 'https://x.cl' }, null],
  ])('save with %s', (_caso, resultado, form, aviso) => {
    expect(motivoNoGuardar(resultado, { ...MEDIO_NUEVO_VACIO, ...form })).toBe(aviso);
  });

  it.each<[string | null, string | null]>([
    ['', null],
    ['   ', null],
    [null, null],
    ['  UCabc  ', 'UCabc'],
  ])('sends the channel id %j as %j and every other text as typed', (canal, enviado) => {
    const form = { ...MEDIO_NUEVO_VACIO, nombre: '  Diario  ', subregion: ' sur ', youtube_channel_id: canal };
    expect(entradaNuevoMedio(form)).toEqual({ ...form, youtube_channel_id: enviado });
  });
});

describe('outlet page', () => {
  it('lists the social links present in page order', () => {
    const redes = { x: 'https://x.com/d', instagram: null, youtube: 'https://www.youtube.com/channel/UC1', bluesky: 'https://bsky.app/d' };
    expect(enlacesSociales({ redes })).toEqual([
      { etiqueta: '▶ YouTube ↗', url: 'https://www.youtube.com/channel/UC1' },
      { etiqueta: 'X / Twitter ↗', url: 'https://x.com/d' },
      { etiqueta: 'Bluesky ↗', url: 'https://bsky.app/d' },
    ]);
  });
});
