// A small outlet directory for the sources pages: every region, format and paywall state, one
// paused outlet, two outlets the user added, and discovery answers of every kind.
import type { Page } from 'playwright-core';
import type { DiscoverResult, Snapshot } from '../../app/lib/tipos';
import { ajustes, historia, medio, snapshot, titular } from './fixtures';
import type { Respuesta } from './fakeShell';

export const AGREGADO = 'Agregado por el usuario';

export function directorio(ahora: number, o: Partial<Snapshot> = {}): Snapshot {
  const medios = [
    medio('radio-bio-bio', {
      nombre: 'Radio Bío-Bío',
      siglas: 'RB',
      formato: 'radio',
      sesgo: 'centro-izquierda',
      subregion: 'biobio',
      pais: 'Chile · Concepción',
      propietario: 'Grupo Ñandú',
      descripcion: 'Radio regional del sur.',
      favorito: true,
      articulos_hoy: 12,
    }),
    medio('diario-del-valle', {
      nombre: 'Diario del Valle',
      siglas: 'DV',
      formato: 'prensa',
      sesgo: 'centro-derecha',
      subregion: 'centro',
      pais: 'Chile · Rancagua',
      propietario: 'Familia Pérez',
      descripcion: 'Noticias de Rancagua.',
      tiene_paywall: true,
      suscrito: true,
      articulos_hoy: 4,
    }),
    medio('canal-andino', {
      nombre: 'Canal Andino',
      siglas: 'CA',
      formato: 'tv',
      region: 'americas',
      subregion: 'latam',
      pais: 'Perú',
      youtube_channel_id: 'UCandino0000000000000',
      tiene_paywall: true,
      activo: false,
    }),
    medio('world-report', {
      nombre: 'World Report',
      siglas: 'WR',
      region: 'internacional',
      subregion: 'europa',
      pais: 'Reino Unido',
      idioma: 'en',
      factualidad: 'mixta',
    }),
    medio('mi-blog-local', {
      nombre: 'Mi Blog Local',
      siglas: 'MB',
      sitio_web: 'https://www.miblog.cl/portada',
      fuente_rating: AGREGADO,
      favorito: true,
      articulos_hoy: 3,
      redes: { x: null, instagram: null, youtube: 'https://www.youtube.com/channel/UCblog', bluesky: 'https://bsky.app/profile/miblog.cl' },
    }),
    medio('otro-propio', { nombre: 'Otro Propio', siglas: 'OP', fuente_rating: AGREGADO }),
  ];
  const historias = [
    historia('h-000000000001', {
      titulo: 'Lluvias en Concepción dejan calles anegadas',
      fuentes: ['radio-bio-bio', 'mi-blog-local'],
      titulares: [
        titular('t1', 'radio-bio-bio', { texto: 'Lluvias en Concepción dejan calles anegadas' }),
        titular('t2', 'mi-blog-local', { texto: 'Mi barrio bajo el agua', bajada: 'Crónica del temporal.' }),
      ],
      actualizado_ts: ahora - 600,
    }),
    historia('h-000000000002', {
      titulo: 'Nuevo puerto en San Antonio',
      fuentes: ['diario-del-valle'],
      actualizado_ts: ahora - 1200,
    }),
  ];
  return snapshot({
    medios,
    historias,
    ajustes: ajustes({ last_sync_ts: ahora - 60, adblock_whitelist: ['miblog.cl'] }),
    ...o,
  });
}

export function descubierto(o: Partial<DiscoverResult> = {}): DiscoverResult {
  return {
    ok: true,
    method: 'rss_auto',
    message: 'RSS oficial detectado automáticamente (12 titulares recientes).',
    warning: null,
    checks: [
      'Portada declara 1 posible(s) enlace(s) RSS/Atom.',
      'RSS oficial verificado en https://www.diariofrontera.cl/feed/ (12 titulares).',
    ],
    sitio_web: 'https://www.diariofrontera.cl',
    rss_url: 'https://www.diariofrontera.cl/feed/',
    youtube_channel_id: null,
    suggested_name: 'Diario La Frontera',
    suggested_description: 'Noticias de la Araucanía',
    suggested_idioma: 'es',
    suggested_formato: 'digital',
    suggested_region: 'chile',
    suggested_subregion: 'sur',
    suggested_pais: 'Chile · Temuco',
    sample_count: 12,
    sample_titles: ['Temuco amplía su ciclovía', 'Feria costumbrista en Villarrica', 'Corte de agua en Padre Las Casas'],
    ...o,
  };
}

export const GOOGLE_NEWS = descubierto({
  method: 'google_news',
  message: 'Compatible vía Google News (8 noticias encontradas), aunque el sitio no publica RSS propio.',
  warning:
    'Este medio no ofrece un feed RSS directo accesible. Zelvra usará el índice de Google News para traer sus titulares; puede ser un poco más lento o tener menos extractos que un RSS oficial.',
  rss_url: 'https://news.google.com/rss/search?q=site:diariofrontera.cl&hl=es-419&gl=CL&ceid=CL:es-419',
  sample_count: 8,
});

export const YOUTUBE = descubierto({
  method: 'youtube',
  message: 'Canal de YouTube verificado con 15 videos recientes.',
  checks: ['Feed oficial de YouTube verificado (15 videos recientes)'],
  sitio_web: 'https://www.youtube.com/@canalsur',
  rss_url: '',
  youtube_channel_id: 'UCcanalsur00000000000',
  suggested_name: 'Canal Sur TV',
  suggested_description: 'Canal oficial de YouTube agregado por el usuario.',
  suggested_formato: 'tv',
  suggested_subregion: 'nacional',
  suggested_pais: 'Chile',
  sample_count: 15,
  sample_titles: ['Noticiero central'],
});

export const SIN_FEED = descubierto({
  ok: false,
  method: 'unavailable',
  message:
    'diariofrontera.cl no publica un feed RSS/Atom público y tampoco aparece indexado en Google News, por lo que Zelvra no puede descargar sus noticias automáticamente.',
  checks: [
    'Portada cargó bien, pero no declara ningún enlace RSS en su código HTML.',
    'Ninguna ruta RSS estándar (/feed/, /rss, /rss.xml, /atom.xml) respondió con noticias.',
    'Respaldo Google News (site:diariofrontera.cl) no devolvió noticias indexadas.',
  ],
  rss_url: '',
  sample_count: 0,
  sample_titles: [],
});

export const ahora = () => Math.floor(Date.now() / 1000);

/** Replaces the answers of one command from now on. */
export async function responder(page: Page, name: string, list: Respuesta[]): Promise<void> {
  await page.evaluate(([n, l]) => window.__fakeShell!.setAnswers(n as string, l as Respuesta[]), [name, list] as const);
}

/** The names of the outlet rows, in the order shown. */
export function nombresFilas(page: Page): Promise<string[]> {
  return page.locator('.source-row .source-name').allTextContents();
}
