// The sources pages' computations: the directory filter and its counts, the add wizard's result
// box, its form filled from a discovery and the record sent to save it, and the local edit form.
import type { DiscoverResult, EditarMedioInput, Historia, Medio, NuevoMedioInput } from './tipos';
import { normalizarBusqueda } from './calculos';
import { SUBREGIONES } from './vocabulario';

/** The rating source the native side stores for outlets the user added; only those can be deleted. */
export const FUENTE_USUARIO = 'Agregado por el usuario';

export function esMedioPropio(m: Pick<Medio, 'fuente_rating'>): boolean {
  return m.fuente_rating === FUENTE_USUARIO;
}

// ---------- Directory filter ----------

export interface FiltrosFuentes {
  busqueda: string;
  region: string;
  subregion: string;
  formato: string;
  sesgo: string;
  soloSuscritos: boolean;
  soloFavoritos: boolean;
}

export const FILTROS_INICIALES: FiltrosFuentes = {
  busqueda: '',
  region: 'todas',
  subregion: 'todas',
  formato: 'todos',
  sesgo: 'todos',
  soloSuscritos: false,
  soloFavoritos: false,
};

/** What the search looks through: the subregion as its raw id, not its label. */
function textoBuscable(m: Medio): string {
  return normalizarBusqueda([m.nombre, m.pais, m.subregion, m.propietario, m.descripcion].join(' '));
}

/** The outlets every condition keeps, in snapshot order. */
export function filtrarMedios(medios: readonly Medio[], f: FiltrosFuentes): Medio[] {
  const aguja = normalizarBusqueda(f.busqueda.trim());
  return medios.filter(
    (m) =>
      (f.region === 'todas' || m.region === f.region) &&
      (f.region === 'todas' || f.subregion === 'todas' || m.subregion === f.subregion) &&
      (f.formato === 'todos' || m.formato === f.formato) &&
      (f.sesgo === 'todos' || m.sesgo === f.sesgo) &&
      (!f.soloSuscritos || m.suscrito) &&
      (!f.soloFavoritos || m.favorito) &&
      (aguja === '' || textoBuscable(m).includes(aguja)),
  );
}

/** Outlets of a region chip: all of them for "todas". */
export function mediosDeRegion(medios: readonly Medio[], region: string): Medio[] {
  return region === 'todas' ? [...medios] : medios.filter((m) => m.region === region);
}

// ---------- Add wizard ----------

export const MEDIO_NUEVO_VACIO: NuevoMedioInput = {
  nombre: '',
  pais: 'Chile',
  region: 'chile',
  subregion: 'nacional',
  idioma: 'es',
  formato: 'digital',
  sesgo: 'centro',
  factualidad: 'alta',
  propiedad: 'independiente',
  propietario: '',
  sitio_web: '',
  rss_url: '',
  youtube_channel_id: '',
  tiene_paywall: false,
  favorito: true,
  descripcion: '',
};

/** The first real subregion of a region (the entry after "todas"); empty for an unknown region. */
export function primeraSubregion(region: string): string {
  return SUBREGIONES[region]?.[1]?.id ?? '';
}

/** The subregion choices of the add form: the region's entries without "todas". */
export function opcionesSubregion(region: string) {
  return (SUBREGIONES[region] ?? []).filter((s) => s.id !== 'todas');
}

/** The empty form filled from a usable discovery; the ratings keep the empty form's values. */
export function formularioDesdeDescubrimiento(r: DiscoverResult, direccion: string): NuevoMedioInput {
  return {
    ...MEDIO_NUEVO_VACIO,
    nombre: r.suggested_name || '',
    pais: r.suggested_pais || MEDIO_NUEVO_VACIO.pais,
    region: r.suggested_region || MEDIO_NUEVO_VACIO.region,
    subregion: r.suggested_subregion || MEDIO_NUEVO_VACIO.subregion,
    idioma: r.suggested_idioma || MEDIO_NUEVO_VACIO.idioma,
    formato: r.suggested_formato || MEDIO_NUEVO_VACIO.formato,
    sitio_web: r.sitio_web || direccion,
    rss_url: r.rss_url || '',
    youtube_channel_id: r.youtube_channel_id || '',
    descripcion: r.suggested_description || '',
    favorito: true,
  };
}

/** What the page shows when the discovery command itself fails. */
export function descubrimientoFallido(error: string): DiscoverResult {
  return {
    ok: false,
    method: 'unavailable',
    message: error,
    warning: null,
    checks: [],
    sitio_web: '',
    rss_url: '',
    youtube_channel_id: null,
    suggested_name: '',
    suggested_description: '',
    suggested_idioma: '',
    suggested_formato: '',
    suggested_region: '',
    suggested_subregion: '',
    suggested_pais: '',
    sample_count: 0,
    sample_titles: [],
  };
}

export interface AspectoResultado {
  clase: 'discover-ok' | 'discover-warn' | 'discover-err';
  titulo: string;
}

export function aspectoResultado(r: Pick<DiscoverResult, 'ok' | 'method'>): AspectoResultado {
  if (!r.ok) return { clase: 'discover-err', titulo: '❌ No se puede leer este sitio automáticamente' };
  if (r.method === 'google_news') return { clase: 'discover-warn', titulo: '⚠️ Sin RSS propio — compatible vía Google News' };
  if (r.method === 'youtube') return { clase: 'discover-ok', titulo: '✅ Canal de YouTube compatible' };
  return { clase: 'discover-ok', titulo: '✅ Medio compatible · RSS oficial detectado' };
}

export const AVISO_SIN_VERIFICAR = 'Primero verifica el sitio para comprobar que se pueden leer sus noticias.';
export const AVISO_INCOMPLETO = 'Completa el nombre y el sitio web del medio.';

/** The toast that stops a save, or null when the form may be sent. */
export function motivoNoGuardar(resultado: DiscoverResult | null, form: NuevoMedioInput): string | null {
  if (!resultado?.ok) return AVISO_SIN_VERIFICAR;
  if (!form.nombre.trim() || !form.sitio_web.trim()) return AVISO_INCOMPLETO;
  return null;
}

/** The record sent to save: the channel id trimmed and null when blank, every other text as typed. */
export function entradaNuevoMedio(form: NuevoMedioInput): NuevoMedioInput {
  const canal = (form.youtube_channel_id ?? '').trim();
  return { ...form, youtube_channel_id: canal === '' ? null : canal };
}

// ---------- One outlet ----------

export function formularioEdicion(m: Medio): EditarMedioInput {
  return {
    slug: m.slug,
    sesgo: m.sesgo,
    factualidad: m.factualidad,
    propiedad: m.propiedad,
    propietario: m.propietario,
    suscrito: m.suscrito,
    activo: m.activo,
  };
}

export function historiasDeMedio(historias: readonly Historia[], slug: string): Historia[] {
  return historias.filter((h) => (h.fuentes ?? []).includes(slug));
}

export function hrefMedio(slug: string): string {
  return `/fuente/?slug=${encodeURIComponent(slug)}`;
}

/** The outlet's social links that are present, in the order the page shows them. */
export function enlacesSociales(m: Pick<Medio, 'redes'>): { etiqueta: string; url: string }[] {
  const redes = m.redes ?? { x: null, instagram: null, youtube: null, bluesky: null };
  const todos: [string, string | null][] = [
    ['▶ YouTube ↗', redes.youtube],
    ['X / Twitter ↗', redes.x],
    ['Instagram ↗', redes.instagram],
    ['Bluesky ↗', redes.bluesky],
  ];
  return todos.filter(([, url]) => !!url).map(([etiqueta, url]) => ({ etiqueta, url: url as string }));
}
