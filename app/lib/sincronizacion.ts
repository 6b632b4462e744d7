// When the pages sync on their own: at start-up when the data is missing or stale, and on a
// repeating timer while the window is open.
import { contar } from './numero';
import type { Snapshot, SyncStats } from './tipos';

function minutosOVeinte(autoRefreshMin: number | null | undefined): number {
  return autoRefreshMin ? autoRefreshMin : 20;
}

/** Whether the start-up check should start a silent sync for this snapshot at `ahora` (seconds). */
export function debeSincronizarAlInicio(snapshot: Pick<Snapshot, 'historias' | 'ajustes'>, ahora: number): boolean {
  const ultima = snapshot.ajustes?.last_sync_ts ?? 0;
  const intervalo = 60 * minutosOVeinte(snapshot.ajustes?.auto_refresh_min);
  return (snapshot.historias ?? []).length === 0 || ahora - ultima > intervalo;
}

/**
 * What the start-up check does with a snapshot: wait for the sync that already runs natively (the
 * page was loaded again while a sync went on, and takes that sync's outcome instead of starting
 * another), start the start-up sync, or nothing.
 */
export type InicioSincronizacion = 'unirse' | 'sincronizar' | 'nada';

export function decisionAlInicio(
  snapshot: Pick<Snapshot, 'historias' | 'ajustes' | 'sincronizando'>,
  ahora: number,
): InicioSincronizacion {
  if (snapshot.sincronizando) return 'unirse';
  return debeSincronizarAlInicio(snapshot, ahora) ? 'sincronizar' : 'nada';
}

/** Period of the automatic sync timer in milliseconds; never shorter than five minutes. */
export function periodoSincronizacionMs(autoRefreshMin: number | null | undefined): number {
  return 60_000 * Math.max(5, minutosOVeinte(autoRefreshMin));
}

/** A duration in seconds with one decimal ("4.3" for 4250 ms). */
export function segundosUnDecimal(ms: number): string {
  // Tenths of a second, halves up, in integers.
  const decimas = Math.floor((ms + 50) / 100);
  return `${Math.floor(decimas / 10)}.${decimas % 10}`;
}

export function textoSincronizado(s: SyncStats): string {
  const segundos = segundosUnDecimal(s.duracion_ms);
  return (
    `Actualizado: ${s.medios_ok}/${contar(s.medios_consultados, 'medio', 'medios')} · ` +
    `${contar(s.historias_activas, 'historia', 'historias')} (${segundos} s)`
  );
}

/**
 * The failure text of a sync in which no outlet answered, naming the first error; null when at
 * least one outlet answered (or none was asked), so that the sync counts as done.
 */
export function falloSincronizacion(s: SyncStats): string | null {
  if (s.medios_consultados === 0 || s.medios_ok > 0) return null;
  const primero = s.errores?.[0];
  return primero ? `ningún medio respondió · ${primero.medio} (${primero.error})` : 'ningún medio respondió';
}

/**
 * Who hears of a sync's outcome: a sync the user asked for reports it either way, the start-up
 * sync only a failure (its success shows in the header's time), the periodic one nothing.
 */
export type AvisoSincronizacion = 'siempre' | 'solo-fallo' | 'nunca';

/** What a sync ended with: the command's answer, or the text it failed with. */
export type FinSincronizacion = { stats: SyncStats } | { error: string };

/** The failure of a sync, as the shared state records it; null when the sync counts as done. */
export function errorDeSincronizacion(fin: FinSincronizacion): string | null {
  return 'error' in fin ? fin.error : falloSincronizacion(fin.stats);
}

/** The toast line of a sync's outcome; null when this sync keeps quiet about it. */
export function avisoDeSincronizacion(
  fin: FinSincronizacion,
  aviso: AvisoSincronizacion,
): { texto: string; error: boolean } | null {
  if (aviso === 'nunca') return null;
  const error = errorDeSincronizacion(fin);
  if (error !== null) return { texto: `Error al sincronizar: ${error}`, error: true };
  if (aviso === 'solo-fallo' || 'error' in fin) return null;
  return { texto: textoSincronizado(fin.stats), error: false };
}
