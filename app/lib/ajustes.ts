// The settings form's computations: which provider entry the form and the saved settings stand for,
// what choosing a provider or a region changes, how a typed whitelist entry becomes a host, and the
// whole numbers the native side expects when the form is sent.
import type { Ajustes, CliStatus, CliToolStatus, SyncStats } from './tipos';
import { contar, formaDe } from './numero';
import { segundosUnDecimal } from './sincronizacion';
import { ESFUERZOS, PROVEEDORES_IA, type Esfuerzo, type ProveedorIa } from './vocabulario';

const POR_ID = new Map(PROVEEDORES_IA.map((p) => [p.id, p]));
const CHATGPT_PLUS = POR_ID.get('chatgpt-plus')!;
const SIN_IA = PROVEEDORES_IA[PROVEEDORES_IA.length - 1];

/** The entry the form is configuring; an id not in the table shows the first tool's box. */
export function proveedorActual(id: string | null | undefined): ProveedorIa {
  return (id && POR_ID.get(id)) || CHATGPT_PLUS;
}

/** The entry of the saved settings; an id not in the table reads as no AI at all. */
export function proveedorGuardado(id: string | null | undefined): ProveedorIa {
  return (id && POR_ID.get(id)) || SIN_IA;
}

/** "Activo: {short}", plus the saved model when a provider is in use. */
export function textoActivo(guardados: Pick<Ajustes, 'ai_provider' | 'ai_model'>): string {
  const p = proveedorGuardado(guardados.ai_provider);
  return p.id !== 'none' && guardados.ai_model ? `Activo: ${p.short} · ${guardados.ai_model}` : `Activo: ${p.short}`;
}

/** The command-line tool's status for a provider, when the status is known. */
export function estadoHerramienta(estado: CliStatus | null, proveedor: ProveedorIa): CliToolStatus | null {
  return estado?.tools?.find((t) => t.id === proveedor.id) ?? null;
}

/** Whether a provider card carries the "Detectado y listo" dot. */
export function proveedorListo(p: ProveedorIa, form: Pick<Ajustes, 'ai_provider' | 'ai_api_key'>, estado: CliStatus | null): boolean {
  switch (p.group) {
    case 'autonomous':
      return !!estadoHerramienta(estado, p)?.installed;
    case 'local':
      return true;
    case 'cloud':
      return form.ai_provider === p.id && (form.ai_api_key ?? '').trim() !== '';
    default:
      return false;
  }
}

/** Detected local models first, then the provider's own, each name once. */
export function sugerenciasModelo(detectados: readonly string[], p: ProveedorIa): string[] {
  return [...new Set([...detectados, ...p.models])];
}

export function esfuerzosDe(p: ProveedorIa): Esfuerzo[] {
  return p.maxEfforts ? ESFUERZOS.slice(0, p.maxEfforts) : ESFUERZOS;
}

export function esfuerzoActivo(form: Pick<Ajustes, 'ai_reasoning_effort'>, p: ProveedorIa): string {
  return form.ai_reasoning_effort || p.defaultEffort || 'low';
}

/** The preset shown as chosen: the form's model, or the provider's default while none is typed. */
export function presetActivo(form: Pick<Ajustes, 'ai_model'>, p: ProveedorIa): string {
  return form.ai_model || p.defaultModel;
}

/** The form after choosing a provider card. The key stays: one key serves every cloud provider. */
export function elegirProveedor(form: Ajustes, p: ProveedorIa): Ajustes {
  return {
    ...form,
    ai_provider: p.id,
    ai_model: p.defaultModel,
    ai_reasoning_effort: p.defaultEffort || form.ai_reasoning_effort || 'low',
    ai_base_url: '',
  };
}

/** Adds or removes a region; the list is never left empty. */
export function alternarRegion(regiones: readonly string[], region: string): string[] {
  const nuevas = regiones.includes(region) ? regiones.filter((r) => r !== region) : [...regiones, region];
  return nuevas.length > 0 ? nuevas : ['chile'];
}

/** The host a typed whitelist entry stands for: no scheme, no "www.", nothing after the host. */
export function hostDeEntrada(texto: string): string {
  let t = texto.trim().toLowerCase();
  if (t.startsWith('http://')) t = t.slice(7);
  else if (t.startsWith('https://')) t = t.slice(8);
  if (t.startsWith('www.')) t = t.slice(4);
  const fin = t.search(/[/?#]/);
  return fin >= 0 ? t.slice(0, fin) : t;
}

/** What a number field holds: the typed number, or the fallback for anything else and for 0. */
export function numeroDeCampo(texto: string, porDefecto: number): number {
  const n = texto.trim() === '' ? NaN : Number(texto);
  return Number.isFinite(n) && n !== 0 ? n : porDefecto;
}

export const RETENCION_POR_DEFECTO = 5;
export const REFRESCO_POR_DEFECTO = 20;

/** A whole number the native side accepts as a 64-bit integer. */
export function entero(n: number, porDefecto: number): number {
  if (!Number.isFinite(n)) return porDefecto;
  const r = Math.round(n);
  return Math.max(-Number.MAX_SAFE_INTEGER, Math.min(Number.MAX_SAFE_INTEGER, r));
}

/** The form as it is sent: its numbers whole, everything else as typed. */
export function ajustesParaEnviar(form: Ajustes): Ajustes {
  return {
    ...form,
    retention_days: entero(form.retention_days, RETENCION_POR_DEFECTO),
    auto_refresh_min: entero(form.auto_refresh_min, REFRESCO_POR_DEFECTO),
    last_sync_ts: entero(form.last_sync_ts, 0),
  };
}

/** The status line after a successful save. */
export function textoGuardado(form: Ajustes): string {
  const p = proveedorActual(form.ai_provider);
  let texto = `Guardado y activo: ${p.short}`;
  if (form.ai_model) {
    texto += ` (${form.ai_model}`;
    if (p.supportsEffort) texto += ` · ${form.ai_reasoning_effort}`;
    texto += ')';
  }
  return `${texto}.`;
}

/** The toast after a local server listed its models. */
export function textoModelosDetectados(n: number): string {
  return `${formaDe(n, 'Detectado', 'Detectados')} ${contar(n, 'modelo local', 'modelos locales')}.`;
}

/** Default base addresses of the providers whose base can be changed, shown as examples. */
export const BASE_URL_EJEMPLO: Record<string, string> = {
  openai: 'https://api.openai.com/v1',
  qwen: 'https://dashscope-intl.aliyuncs.com/compatible-mode/v1',
};

export const MAX_ERRORES_DIAGNOSTICO = 10;

/** The diagnosis of the last sync: its summary line and the feed errors to list. */
export function diagnostico(s: SyncStats): { resumen: string; errores: string[] } {
  return {
    resumen:
      `${s.medios_ok} de ${contar(s.medios_consultados, 'medio', 'medios')} ` +
      `${formaDe(s.medios_ok, 'respondió', 'respondieron')} correctamente en ${segundosUnDecimal(s.duracion_ms)} s · ` +
      `${contar(s.articulos_nuevos, 'artículo nuevo', 'artículos nuevos')} · ` +
      `${contar(s.historias_activas, 'historia activa', 'historias activas')}.`,
    errores: (s.errores ?? []).slice(0, MAX_ERRORES_DIAGNOSTICO).map((e) => `${e.medio} (${e.error})`),
  };
}
