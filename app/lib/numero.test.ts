import { describe, expect, it } from 'vitest';
import { contar, formaDe } from './numero';
import { textoSincronizado } from './sincronizacion';
import { diagnostico, textoModelosDetectados } from './ajustes';
import { textoMasMedios } from './tarjeta';
import { tiempoRelativo } from './calculos';
import type { SyncStats } from './tipos';

describe('grammatical number', () => {
  it.each([
    [0, 'medio', 'medios', '0 medios'],
    [1, 'medio', 'medios', '1 medio'],
    [2, 'medio', 'medios', '2 medios'],
    [21, 'medio', 'medios', '21 medios'],
    [1, 'historia agrupada', 'historias agrupadas', '1 historia agrupada'],
    [0, 'historia agrupada', 'historias agrupadas', '0 historias agrupadas'],
    [1, 'suscripción', 'suscripciones', '1 suscripción'],
    [1, 'MEDIO', 'MEDIOS', '1 MEDIO'],
    [2, 'MEDIO', 'MEDIOS', '2 MEDIOS'],
  ])('%i with %s / %s reads "%s"', (n, singular, plural, texto) => {
    expect(contar(n, singular, plural)).toBe(texto);
  });

  it.each([
    [0, 'reciben'],
    [1, 'recibe'],
    [2, 'reciben'],
  ])('a word that agrees with %i reads "%s"', (n, forma) => {
    expect(formaDe(n, 'recibe', 'reciben')).toBe(forma);
  });
});

const BASE: SyncStats = { medios_consultados: 10, medios_ok: 9, medios_error: 1, articulos_nuevos: 40, articulos_totales: 400, historias_activas: 12, duracion_ms: 4250, timestamp: 0, errores: [] };
const stats = (o: Partial<SyncStats>): SyncStats => ({ ...BASE, ...o });

describe('count texts built in app/lib', () => {
  const dia = 86400;
  it.each<[string, () => string | null, string | null]>([
    ['sync toast, 0 stories', () => textoSincronizado(stats({ historias_activas: 0 })), 'Actualizado: 9/10 medios · 0 historias (4.3 s)'],
    ['sync toast, one outlet and one story', () => textoSincronizado(stats({ medios_consultados: 1, medios_ok: 1, historias_activas: 1 })), 'Actualizado: 1/1 medio · 1 historia (4.3 s)'],
    ['sync toast, 2', () => textoSincronizado(stats({ medios_consultados: 2, medios_ok: 2, historias_activas: 2 })), 'Actualizado: 2/2 medios · 2 historias (4.3 s)'],
    [
      'diagnosis, 0',
      () => diagnostico(stats({ medios_consultados: 0, medios_ok: 0, articulos_nuevos: 0, historias_activas: 0 })).resumen,
      '0 de 0 medios respondieron correctamente en 4.3 s · 0 artículos nuevos · 0 historias activas.',
    ],
    [
      'diagnosis, 1',
      () => diagnostico(stats({ medios_consultados: 1, medios_ok: 1, articulos_nuevos: 1, historias_activas: 1 })).resumen,
      '1 de 1 medio respondió correctamente en 4.3 s · 1 artículo nuevo · 1 historia activa.',
    ],
    [
      'diagnosis, one of several outlets answered',
      () => diagnostico(stats({ medios_consultados: 2, medios_ok: 1 })).resumen,
      '1 de 2 medios respondió correctamente en 4.3 s · 40 artículos nuevos · 12 historias activas.',
    ],
    [
      'diagnosis, 2',
      () => diagnostico(stats({ medios_consultados: 2, medios_ok: 2, articulos_nuevos: 2, historias_activas: 2 })).resumen,
      '2 de 2 medios respondieron correctamente en 4.3 s · 2 artículos nuevos · 2 historias activas.',
    ],
    ['local models, 1', () => textoModelosDetectados(1), 'Detectado 1 modelo local.'],
    ['local models, 2', () => textoModelosDetectados(2), 'Detectados 2 modelos locales.'],
    ['other outlets, 1', () => textoMasMedios(0, 1), '+1 otro medio'],
    ['other outlets, 2', () => textoMasMedios(0, 2), '+2 otros medios'],
    ['favourites beyond and 1 other outlet', () => textoMasMedios(3, 1), '+3 fav · +1 otro medio'],
    ['favourites beyond and 2 other outlets', () => textoMasMedios(3, 2), '+3 fav · +2 otros medios'],
    ['relative time, 1 day', () => tiempoRelativo(1_000_000 - dia, 1_000_000), 'Hace 1 día'],
    ['relative time, 2 days', () => tiempoRelativo(1_000_000 - 2 * dia, 1_000_000), 'Hace 2 días'],
  ])('%s', (_caso, texto, esperado) => {
    expect(texto()).toBe(esperado);
  });
});
