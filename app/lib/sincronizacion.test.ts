import { describe, expect, it } from 'vitest';
import {
  avisoDeSincronizacion,
  debeSincronizarAlInicio,
  decisionAlInicio,
  errorDeSincronizacion,
  falloSincronizacion,
  periodoSincronizacionMs,
  textoSincronizado,
  type AvisoSincronizacion,
  type FinSincronizacion,
} from './sincronizacion';
import { AJUSTES_POR_DEFECTO, mezclarAjustes, type Historia } from './tipos';

const ahora = 1_800_000_000;
const una = [{ id: 'h' } as Historia];

describe('start-up sync decision', () => {
  it.each([
    ['no stories, synced a minute ago', [], ahora - 60, 20, true],
    ['stories, synced 20 minutes ago to the second', una, ahora - 1200, 20, false],
    ['stories, synced 20 minutes and 1 s ago', una, ahora - 1201, 20, true],
    ['stories, never synced', una, 0, 20, true],
    ['stories, refresh 0 counts as 20 minutes', una, ahora - 1000, 0, false],
    ['stories, refresh 1 minute, synced 2 minutes ago', una, ahora - 120, 1, true],
  ])('%s', (_caso, historias, ultima, refresh, esperado) => {
    const snap = { historias, ajustes: { ...AJUSTES_POR_DEFECTO, last_sync_ts: ultima, auto_refresh_min: refresh } };
    expect(debeSincronizarAlInicio(snap, ahora)).toBe(esperado);
  });
});

describe('start-up with a sync already running natively', () => {
  // A page loaded again while a sync goes on waits for that sync whatever the data looks like, and
  // never starts one beside it.
  it.each([
    ['running, no stories', [], ahora - 60, true, 'unirse'],
    ['running, stories an hour old', una, ahora - 3600, true, 'unirse'],
    ['running, fresh stories', una, ahora - 60, true, 'unirse'],
    ['not running, stories an hour old', una, ahora - 3600, false, 'sincronizar'],
    ['not running, fresh stories', una, ahora - 60, false, 'nada'],
    ['no flag (an older snapshot), no stories', [], ahora - 60, undefined, 'sincronizar'],
  ])('%s', (_caso, historias, ultima, sincronizando, esperado) => {
    const snap = { historias, ajustes: { ...AJUSTES_POR_DEFECTO, last_sync_ts: ultima }, sincronizando };
    expect(decisionAlInicio(snap, ahora)).toBe(esperado);
  });
});

describe('sync timer period', () => {
  it.each([
    [1, 5 * 60_000],
    [0, 20 * 60_000],
    [undefined, 20 * 60_000],
    [5, 5 * 60_000],
    [45, 45 * 60_000],
  ])('auto_refresh_min %s gives %i ms', (min, ms) => {
    expect(periodoSincronizacionMs(min)).toBe(ms);
  });
});

describe('sync toast', () => {
  it('shows the seconds with one decimal', () => {
    const base = { medios_consultados: 10, medios_ok: 9, medios_error: 1, articulos_nuevos: 0, articulos_totales: 0, historias_activas: 12, timestamp: 0, errores: [] };
    expect(textoSincronizado({ ...base, duracion_ms: 4250 })).toBe('Actualizado: 9/10 medios · 12 historias (4.3 s)');
    expect(textoSincronizado({ ...base, duracion_ms: 800 })).toBe('Actualizado: 9/10 medios · 12 historias (0.8 s)');
    expect(textoSincronizado({ ...base, duracion_ms: 12000 })).toBe('Actualizado: 9/10 medios · 12 historias (12.0 s)');
  });
});

describe('failed sync', () => {
  const base = { medios_consultados: 10, medios_ok: 0, medios_error: 10, articulos_nuevos: 0, articulos_totales: 0, historias_activas: 0, duracion_ms: 900, timestamp: 0 };
  const errores = [
    { medio: 'El Mostrador', url: 'https://m.example/rss', error: 'HTTP 503' },
    { medio: 'Medio X', url: 'https://x.example/feed', error: 'tiempo agotado' },
  ];
  it.each([
    ['no outlet answered: the first error is named', { ...base, errores }, 'ningún medio respondió · El Mostrador (HTTP 503)'],
    ['no outlet answered and no error was listed', { ...base, errores: [] }, 'ningún medio respondió'],
    ['one outlet answered', { ...base, medios_ok: 1, medios_error: 9, errores }, null],
    ['no outlet was asked', { ...base, medios_consultados: 0, medios_error: 0, errores: [] }, null],
  ])('%s', (_caso, stats, esperado) => {
    expect(falloSincronizacion(stats)).toBe(esperado);
  });
});

describe('what each kind of sync tells of its outcome', () => {
  const stats = { medios_consultados: 10, medios_ok: 9, medios_error: 1, articulos_nuevos: 0, articulos_totales: 0, historias_activas: 12, duracion_ms: 4250, timestamp: 0, errores: [] };
  const actualizado: FinSincronizacion = { stats };
  const nadie: FinSincronizacion = {
    stats: { ...stats, medios_ok: 0, medios_error: 10, errores: [{ medio: 'El Mostrador', url: 'https://m.example/rss', error: 'Red: Connection refused' }] },
  };
  const nadaActivo: FinSincronizacion = { stats: { ...stats, medios_consultados: 0, medios_ok: 0, medios_error: 0 } };
  const rechazo: FinSincronizacion = { error: 'SQLite open error: disk I/O error' };
  const fallaNadie = 'Error al sincronizar: ningún medio respondió · El Mostrador (Red: Connection refused)';
  const fallaRechazo = 'Error al sincronizar: SQLite open error: disk I/O error';
  it.each<[string, FinSincronizacion, AvisoSincronizacion, { texto: string; error: boolean } | null]>([
    ['asked for, updated', actualizado, 'siempre', { texto: 'Actualizado: 9/10 medios · 12 historias (4.3 s)', error: false }],
    ['asked for, no outlet answered', nadie, 'siempre', { texto: fallaNadie, error: true }],
    ['asked for, command failed', rechazo, 'siempre', { texto: fallaRechazo, error: true }],
    ['start-up, updated', actualizado, 'solo-fallo', null],
    ['start-up, nothing active to ask', nadaActivo, 'solo-fallo', null],
    ['start-up, no outlet answered', nadie, 'solo-fallo', { texto: fallaNadie, error: true }],
    ['start-up, command failed', rechazo, 'solo-fallo', { texto: fallaRechazo, error: true }],
    ['periodic, no outlet answered', nadie, 'nunca', null],
    ['periodic, command failed', rechazo, 'nunca', null],
  ])('%s', (_caso, fin, aviso, esperado) => {
    expect(avisoDeSincronizacion(fin, aviso)).toEqual(esperado);
  });

  it('records the failure whatever the kind of sync', () => {
    expect(errorDeSincronizacion(nadie)).toBe('ningún medio respondió · El Mostrador (Red: Connection refused)');
    expect(errorDeSincronizacion(rechazo)).toBe('SQLite open error: disk I/O error');
    expect(errorDeSincronizacion(actualizado)).toBeNull();
    expect(errorDeSincronizacion(nadaActivo)).toBeNull();
  });
});

describe('settings overlay', () => {
  it('keeps the defaults for keys the snapshot lacks', () => {
    const a = mezclarAjustes({ retention_days: 9 });
    expect(a.retention_days).toBe(9);
    expect(a.cli_command).toBe('codex exec');
    expect(mezclarAjustes(undefined)).toEqual(AJUSTES_POR_DEFECTO);
  });
});
