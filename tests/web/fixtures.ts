// Snapshot fixtures with exactly the keys, in the order, that the native side writes.
import { AJUSTES_POR_DEFECTO, DIETA_VACIA } from '../../app/lib/tipos';
import type { Ajustes, Dieta, Historia, Medio, Snapshot, SyncStats, Titular } from '../../app/lib/tipos';

export function medio(slug: string, o: Partial<Medio> = {}): Medio {
  return {
    slug,
    nombre: o.nombre ?? slug.toUpperCase(),
    siglas: o.siglas ?? slug.slice(0, 2).toUpperCase(),
    pais: 'Chile',
    region: 'chile',
    subregion: 'nacional',
    idioma: 'es',
    formato: 'digital',
    sesgo: 'centro',
    factualidad: 'alta',
    propiedad: 'independiente',
    propietario: 'Propietario',
    sitio_web: `https://${slug}.example`,
    rss_urls: [`https://${slug}.example/feed`],
    youtube_channel_id: null,
    redes: { x: null, instagram: null, youtube: null, bluesky: null },
    tiene_paywall: false,
    suscrito: false,
    favorito: false,
    activo: true,
    descripcion: 'Medio de prueba.',
    fuente_rating: 'Catálogo',
    articulos_hoy: 0,
    ...o,
  };
}

export function titular(id: string, medioSlug: string, o: Partial<Titular> = {}): Titular {
  return {
    id,
    medio: medioSlug,
    idioma: 'es',
    texto: `Titular ${id}`,
    texto_es: null,
    bajada: '',
    bajada_es: null,
    url: `https://${medioSlug}.example/nota/${id}`,
    publicado_ts: 1_700_000_000,
    formato: 'articulo',
    es_cable_agencia: false,
    tiene_paywall: false,
    suscrito: false,
    ...o,
  };
}

export function historia(id: string, o: Partial<Historia> = {}): Historia {
  const fuentes = o.fuentes ?? [];
  return {
    id,
    titulo: `Historia ${id}`,
    titulo_es: null,
    entradilla: `Entradilla de ${id}.`,
    entradilla_es: null,
    idioma: 'es',
    resumen: '',
    resumen_ia: null,
    analisis_ia: null,
    categoria: 'Política',
    region: 'chile',
    subregion: 'nacional',
    actualizado_ts: 1_700_000_000,
    publicado_ts: 1_700_000_000,
    articulos: fuentes.length,
    medios_count: fuentes.length,
    cables_agencia: 0,
    blindspot: null,
    imagen_url: null,
    imagen_tema: 'ciudad',
    fuentes,
    formatos: ['digital'],
    timeline: [0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1],
    titulares: o.titulares ?? fuentes.map((slug, i) => titular(`${id}-${i}`, slug)),
    ...o,
  };
}

export function ajustes(o: Partial<Ajustes> = {}): Ajustes {
  // The native defaults: the same as the pages' own, except for the command line text.
  return { ...AJUSTES_POR_DEFECTO, cli_command: '', ...o };
}

export function dieta(o: Partial<Dieta> = {}): Dieta {
  return { ...DIETA_VACIA, ...o };
}

export function snapshot(o: Partial<Snapshot> = {}): Snapshot {
  return {
    historias: o.historias ?? [],
    medios: o.medios ?? [],
    ajustes: o.ajustes ?? ajustes(),
    dieta: o.dieta ?? dieta(),
    db_size_kb: o.db_size_kb ?? 2048,
    sincronizando: o.sincronizando ?? false,
  };
}

export function syncStats(o: Partial<SyncStats> = {}): SyncStats {
  return {
    medios_consultados: 10,
    medios_ok: 9,
    medios_error: 1,
    articulos_nuevos: 40,
    articulos_totales: 400,
    historias_activas: 12,
    duracion_ms: 4250,
    timestamp: 1_700_000_000,
    errores: [{ medio: 'Medio X', url: 'https://x.example/feed', error: 'HTTP 500' }],
    ...o,
  };
}

/** A small but varied news day: outlets on every step of the spectrum and in every region. */
export function diaDeNoticias(ahora: number): Snapshot {
  const medios = [
    medio('el-izquierdo', { nombre: 'El Izquierdo', siglas: 'EI', sesgo: 'izquierda', articulos_hoy: 14, favorito: true }),
    medio('radio-centro-izq', { nombre: 'Radio Centro Izq', siglas: 'RCI', sesgo: 'centro-izquierda', formato: 'radio', articulos_hoy: 9 }),
    medio('diario-central', { nombre: 'Diario Central', siglas: 'DC', sesgo: 'centro', formato: 'prensa', articulos_hoy: 22, suscrito: true, tiene_paywall: true }),
    medio('tv-derecha', { nombre: 'TV Derecha', siglas: 'TVD', sesgo: 'centro-derecha', formato: 'tv', articulos_hoy: 7, favorito: true }),
    medio('el-derechista', { nombre: 'El Derechista', siglas: 'ED', sesgo: 'derecha', factualidad: 'mixta', articulos_hoy: 11, tiene_paywall: true }),
    medio('sur-noticias', { nombre: 'Sur Noticias', siglas: 'SN', subregion: 'biobio', pais: 'Chile · Biobío', articulos_hoy: 5 }),
    medio('global-post', { nombre: 'Global Post', siglas: 'GP', region: 'internacional', subregion: 'europa', pais: 'Reino Unido', idioma: 'en', articulos_hoy: 30 }),
    medio('andes-hoy', { nombre: 'Andes Hoy', siglas: 'AH', region: 'americas', subregion: 'latam', pais: 'Argentina', sesgo: 'centro-izquierda', articulos_hoy: 8 }),
  ];
  const hace = (min: number) => ahora - min * 60;
  const historias = [
    historia('h-000000000001', {
      titulo: 'El Congreso aprueba la reforma de pensiones tras una larga noche de votaciones',
      entradilla: 'La cámara despachó el proyecto con 88 votos a favor; el Senado lo revisará la próxima semana.',
      categoria: 'Política',
      fuentes: ['el-izquierdo', 'radio-centro-izq', 'diario-central', 'tv-derecha', 'el-derechista'],
      actualizado_ts: hace(12),
      imagen_tema: 'vivienda',
      formatos: ['digital', 'radio', 'prensa', 'tv'],
      titulares: [
        titular('a1', 'diario-central', { texto: 'El Congreso aprueba la reforma de pensiones tras una larga noche de votaciones', bajada: 'Una votación ajustada.', tiene_paywall: true, suscrito: true }),
        titular('a2', 'el-izquierdo', { texto: 'Reforma de pensiones: lo que gana y lo que pierde cada trabajador', bajada: 'Análisis de la reforma.' }),
        titular('a3', 'tv-derecha', { texto: 'Oposición advierte costos de la reforma', formato: 'video', url: 'https://www.youtube.com/watch?v=abcDEF12345' }),
        titular('a4', 'radio-centro-izq', { texto: 'Sindicatos celebran la aprobación' }),
        titular('a5', 'el-derechista', { texto: 'Empresarios piden cambios en el Senado', tiene_paywall: true }),
      ],
    }),
    historia('h-000000000002', {
      titulo: 'Temporal en el Biobío deja cortes de luz en 40 mil hogares',
      categoria: 'Sociedad',
      subregion: 'biobio',
      fuentes: ['sur-noticias', 'el-derechista', 'tv-derecha'],
      blindspot: 'izquierda',
      actualizado_ts: hace(55),
      imagen_tema: 'agua',
    }),
    historia('h-000000000003', {
      titulo: 'European ministers agree on new energy pact',
      titulo_es: null,
      idioma: 'en',
      categoria: 'Internacional',
      region: 'internacional',
      subregion: 'europa',
      fuentes: ['global-post'],
      actualizado_ts: hace(180),
      imagen_tema: 'energia',
    }),
    historia('h-000000000004', {
      titulo: 'Selección chilena anuncia nómina para las clasificatorias',
      categoria: 'Deportes',
      fuentes: ['diario-central', 'el-izquierdo'],
      actualizado_ts: hace(240),
      imagen_tema: 'deporte',
    }),
    historia('h-000000000005', {
      titulo: 'Argentina ajusta su meta de inflación para el próximo año',
      categoria: 'Economía',
      region: 'americas',
      subregion: 'latam',
      fuentes: ['andes-hoy'],
      actualizado_ts: hace(400),
      imagen_tema: 'energia',
    }),
  ];
  return snapshot({
    historias,
    medios,
    ajustes: ajustes({ last_sync_ts: ahora - 120 }),
    dieta: dieta({ total_lecturas: 10, izquierda: 2, centro_izquierda: 1, centro: 4, centro_derecha: 2, derecha: 1 }),
    db_size_kb: 5120,
  });
}
