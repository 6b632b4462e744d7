// The records the native commands answer with, key for key as they arrive in JSON.

export interface RedesSociales {
  x: string | null;
  instagram: string | null;
  youtube: string | null;
  bluesky: string | null;
}

export interface Medio {
  slug: string;
  nombre: string;
  siglas: string;
  pais: string;
  region: string;
  subregion: string;
  idioma: string;
  formato: string;
  sesgo: string;
  factualidad: string;
  propiedad: string;
  propietario: string;
  sitio_web: string;
  rss_urls: string[];
  youtube_channel_id: string | null;
  redes: RedesSociales;
  tiene_paywall: boolean;
  suscrito: boolean;
  favorito: boolean;
  activo: boolean;
  descripcion: string;
  fuente_rating: string;
  articulos_hoy: number;
}

export interface AiAnalysis {
  resumen_neutral: string;
  hechos_comunes: string[];
  enfasis_izquierda: string;
  enfasis_centro: string;
  enfasis_derecha: string;
  pendiente_verificar: string[];
  proveedor: string;
  generado_ts: number;
}

export interface Titular {
  id: string;
  medio: string;
  idioma: string;
  texto: string;
  texto_es: string | null;
  bajada: string;
  bajada_es: string | null;
  url: string;
  publicado_ts: number;
  formato: string;
  es_cable_agencia: boolean;
  tiene_paywall: boolean;
  suscrito: boolean;
}

export interface Historia {
  id: string;
  titulo: string;
  titulo_es: string | null;
  entradilla: string;
  entradilla_es: string | null;
  idioma: string;
  resumen: string;
  resumen_ia: string | null;
  analisis_ia: AiAnalysis | null;
  categoria: string;
  region: string;
  subregion: string;
  actualizado_ts: number;
  publicado_ts: number;
  articulos: number;
  medios_count: number;
  cables_agencia: number;
  blindspot: string | null;
  imagen_url: string | null;
  imagen_tema: string;
  fuentes: string[];
  formatos: string[];
  timeline: number[];
  titulares: Titular[];
}

export interface Ajustes {
  retention_days: number;
  auto_refresh_min: number;
  ai_provider: string;
  ai_api_key: string;
  ai_model: string;
  ai_reasoning_effort: string;
  ai_base_url: string;
  ollama_url: string;
  lmstudio_url: string;
  cli_command: string;
  auto_translate: boolean;
  adblock_enabled: boolean;
  adblock_whitelist: string[];
  active_regions: string[];
  last_sync_ts: number;
}

/** One entry of the most-read outlets: slug, name, number of readings. */
export type MedioLeido = [string, string, number];

export interface Dieta {
  total_lecturas: number;
  izquierda: number;
  centro_izquierda: number;
  centro: number;
  centro_derecha: number;
  derecha: number;
  medios_top: MedioLeido[];
}

export interface Snapshot {
  historias: Historia[];
  medios: Medio[];
  ajustes: Ajustes;
  dieta: Dieta;
  db_size_kb: number;
  /** A sync runs natively right now (one this page did not start, when the page was loaded again meanwhile). */
  sincronizando?: boolean;
}

export interface FetchError {
  medio: string;
  url: string;
  error: string;
}

export interface SyncStats {
  medios_consultados: number;
  medios_ok: number;
  medios_error: number;
  articulos_nuevos: number;
  articulos_totales: number;
  historias_activas: number;
  duracion_ms: number;
  timestamp: number;
  errores: FetchError[];
}

export interface DiscoverResult {
  ok: boolean;
  method: string;
  message: string;
  warning: string | null;
  checks: string[];
  sitio_web: string;
  rss_url: string;
  youtube_channel_id: string | null;
  suggested_name: string;
  suggested_description: string;
  suggested_idioma: string;
  suggested_formato: string;
  suggested_region: string;
  suggested_subregion: string;
  suggested_pais: string;
  sample_count: number;
  sample_titles: string[];
}

export interface CliToolStatus {
  id: string;
  nombre: string;
  installed: boolean;
  path: string | null;
  logged_in: boolean;
}

export interface CliStatus {
  tools: CliToolStatus[];
  npm_available: boolean;
}

export interface NuevoMedioInput {
  nombre: string;
  pais: string;
  region: string;
  subregion: string | null;
  idioma: string;
  formato: string;
  sesgo: string;
  factualidad: string;
  propiedad: string;
  propietario: string;
  sitio_web: string;
  rss_url: string;
  youtube_channel_id: string | null;
  tiene_paywall: boolean;
  favorito: boolean;
  descripcion: string;
}

export interface EditarMedioInput {
  slug: string;
  sesgo: string;
  factualidad: string;
  propiedad: string;
  propietario: string;
  suscrito: boolean;
  activo: boolean;
}

export interface AgregarMedioRespuesta {
  medio: Medio;
  articulos_cargados: number;
}

/** Settings shown before the first snapshot arrives. */
export const AJUSTES_POR_DEFECTO: Ajustes = {
  retention_days: 5,
  auto_refresh_min: 20,
  ai_provider: 'none',
  ai_api_key: '',
  ai_model: 'gpt-6-luna',
  ai_reasoning_effort: 'low',
  ai_base_url: '',
  ollama_url: 'http://localhost:11434',
  lmstudio_url: 'http://localhost:1234',
  cli_command: 'codex exec',
  auto_translate: false,
  adblock_enabled: true,
  adblock_whitelist: [],
  active_regions: ['chile', 'americas', 'internacional'],
  last_sync_ts: 0,
};

export const DIETA_VACIA: Dieta = {
  total_lecturas: 0,
  izquierda: 0,
  centro_izquierda: 0,
  centro: 0,
  centro_derecha: 0,
  derecha: 0,
  medios_top: [],
};

/** The defaults overlaid key by key with whatever settings the snapshot carries. */
export function mezclarAjustes(recibidos: Partial<Ajustes> | null | undefined): Ajustes {
  const out: Ajustes = { ...AJUSTES_POR_DEFECTO };
  if (!recibidos || typeof recibidos !== 'object') return out;
  for (const key of Object.keys(AJUSTES_POR_DEFECTO) as (keyof Ajustes)[]) {
    const v = recibidos[key];
    if (v !== undefined && v !== null) (out as unknown as Record<string, unknown>)[key] = v;
  }
  return out;
}
