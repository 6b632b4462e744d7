import { describe, expect, it } from 'vitest';
import {
  coberturaSesgo,
  factualidadHistoria,
  grupoDominante,
  maxTimeline,
  normalizarBusqueda,
  porcentaje,
  propiedadHistoria,
  textoPuntoCiego,
  tiempoRelativo,
  fechaHoy,
} from './calculos';
import type { Medio } from './tipos';
import { etiquetaSubregion, infoSesgo } from './vocabulario';

function m(slug: string, o: Partial<Medio> = {}): Medio {
  return { slug, nombre: slug, sesgo: 'centro', factualidad: 'alta', propiedad: 'independiente', propietario: slug, ...o } as Medio;
}
const mapa = (...ms: Medio[]) => new Map(ms.map((x) => [x.slug, x]));

describe('porcentaje', () => {
  it.each([
    [23, 40, 58], // 57.5: the half goes up
    [1, 8, 13], // 12.5
    [1, 3, 33],
    [2, 3, 67],
    [1, 200, 1], // 0.5
    [0, 5, 0],
    [5, 5, 100],
    [3, 0, 0],
    [7, 16, 44], // 43.75
    [29, 200, 15], // 14.5 (0.145 * 100 is 14.499999999999998 in floating point)
  ])('%i of %i is %i', (n, total, esperado) => {
    expect(porcentaje(n, total)).toBe(esperado);
  });
});

describe('factualidadHistoria', () => {
  it.each([
    [['alta', 'baja'], 50, 'mixta'],
    [['alta', 'mixta'], 75, 'alta'],
    [['alta', 'alta', 'alta', 'mixta', 'baja', 'baja', 'baja', 'baja'], 44, 'baja'], // 7/16 = 43.75
    [['mixta', 'mixta'], 50, 'mixta'],
    [['alta', 'alta', 'mixta', 'baja'], 63, 'mixta'], // 62.5 goes up
    [['desconocida'], 50, 'mixta'], // other values weigh 1
    [['baja'], 0, 'baja'],
  ])('%j gives index %i (%s)', (niveles, indice, nivel) => {
    const medios = niveles.map((f, i) => m(`m${i}`, { factualidad: f }));
    const r = factualidadHistoria({ fuentes: medios.map((x) => x.slug) }, mapa(...medios));
    expect(r.indice).toBe(indice);
    expect(r.nivel).toBe(nivel);
  });

  it('counts only exact levels in its rows', () => {
    const medios = [m('a', { factualidad: 'alta' }), m('b', { factualidad: 'Alta' })];
    const r = factualidadHistoria({ fuentes: ['a', 'b'] }, mapa(...medios));
    expect(r.filas.map((f) => f.cuenta)).toEqual([1, 0, 0]);
    expect(r.total).toBe(2);
  });

  it('gives index 0 and level baja when no outlet is known', () => {
    const r = factualidadHistoria({ fuentes: ['x', 'y'] }, mapa());
    expect([r.total, r.indice, r.nivel, r.etiquetaNivel, r.claseNivel]).toEqual([0, 0, 'baja', 'Baja', 'fact-low']);
  });
});

describe('coberturaSesgo', () => {
  it('counts an unknown bias as centro in the groups but in no step row', () => {
    const medios = [m('a', { sesgo: 'izquierda' }), m('b', { sesgo: 'centro-derecha' }), m('c', { sesgo: 'neutral' })];
    const r = coberturaSesgo({ fuentes: ['a', 'b', 'c', 'fantasma'] }, mapa(...medios));
    expect(r.total).toBe(3);
    expect(r.filas.map((f) => [f.clave, f.cuenta, f.porcentaje])).toEqual([
      ['izquierda', 1, 33],
      ['centro', 1, 33],
      ['derecha', 1, 33],
    ]);
    expect(r.filas5.map((f) => f.cuenta)).toEqual([1, 0, 0, 1, 0]);
    expect(r.filas5.reduce((s, f) => s + f.cuenta, 0)).toBe(2);
  });

  it('counts an outlet once per mention', () => {
    const r = coberturaSesgo({ fuentes: ['a', 'a', 'b'] }, mapa(m('a', { sesgo: 'derecha' }), m('b')));
    expect(r.filas.map((f) => f.cuenta)).toEqual([0, 1, 2]);
    expect(r.filas[2].porcentaje).toBe(67);
  });
});

describe('grupoDominante', () => {
  it.each([
    [['izquierda', 'derecha'], 'izquierda'],
    [['centro', 'derecha', 'derecha', 'centro'], 'centro'],
    [['centro-derecha', 'derecha', 'izquierda'], 'derecha'],
  ])('%j is led by %s', (sesgos, esperado) => {
    const medios = sesgos.map((s, i) => m(`m${i}`, { sesgo: s }));
    expect(grupoDominante({ fuentes: medios.map((x) => x.slug) }, mapa(...medios))?.clave).toBe(esperado);
  });

  it('is none when nothing is counted', () => {
    expect(grupoDominante({ fuentes: ['x'] }, mapa())).toBeNull();
    expect(grupoDominante({ fuentes: [] }, mapa())).toBeNull();
  });
});

describe('propiedadHistoria', () => {
  it('keeps counted types, most first, ties in table order', () => {
    const medios = [
      m('a', { propiedad: 'familiar', propietario: 'Uno' }),
      m('b', { propiedad: 'publico', propietario: 'Uno' }),
      m('c', { propiedad: 'familiar', propietario: 'Dos' }),
      m('d', { propiedad: 'conglomerado', propietario: 'Tres' }),
    ];
    const r = propiedadHistoria({ fuentes: ['a', 'b', 'c', 'd'] }, mapa(...medios));
    expect(r.filas.map((f) => [f.clave, f.cuenta])).toEqual([
      ['familiar', 2],
      ['conglomerado', 1],
      ['publico', 1],
    ]);
    expect(r.propietariosDistintos).toBe(3);
  });
});

describe('texts', () => {
  const ahora = 1_800_000_000;
  it.each([
    [0, 'Reciente'],
    [ahora - 59, 'Hace instantes'],
    [ahora + 500, 'Hace instantes'],
    [ahora - 60, 'Hace 1 min'],
    [ahora - 3599, 'Hace 59 min'],
    [ahora - 3600, 'Hace 1 h'],
    [ahora - 86399, 'Hace 23 h'],
    [ahora - 86400, 'Hace 1 día'],
    [ahora - 3 * 86400 - 5, 'Hace 3 días'],
  ])('tiempoRelativo(%i)', (ts, texto) => {
    expect(tiempoRelativo(ts, ahora)).toBe(texto);
  });

  it('writes today in Chilean Spanish with a capital', () => {
    expect(fechaHoy(new Date(2026, 11, 5, 12))).toBe('Sábado, 5 de diciembre');
    // The same text as the locale's own long date, every day of a year.
    const formato = new Intl.DateTimeFormat('es-CL', { weekday: 'long', day: 'numeric', month: 'long' });
    for (let d = 0; d < 366; d++) {
      const fecha = new Date(2028, 0, 1 + d, 12);
      const esperado = formato.format(fecha);
      expect(fechaHoy(fecha)).toBe(esperado.charAt(0).toUpperCase() + esperado.slice(1));
    }
    expect(fechaHoy(new Date(Number.NaN))).toBe('');
  });

  it('normalises search text', () => {
    expect(normalizarBusqueda('ÓSCAR Ñuñoa Pingüino')).toBe('oscar nunoa pinguino');
    expect(normalizarBusqueda(undefined)).toBe('');
  });

  it('names the blindspot side', () => {
    expect(textoPuntoCiego({ blindspot: 'izquierda' })).toBe('Punto ciego: sin cobertura de la izquierda');
    expect(textoPuntoCiego({ blindspot: 'otra' })).toBe('Punto ciego: sin cobertura de la derecha');
    expect(textoPuntoCiego({ blindspot: null })).toBeNull();
  });

  it('keeps the timeline maximum at least 1', () => {
    expect(maxTimeline({ timeline: [0, 0] })).toBe(1);
    expect(maxTimeline({ timeline: [2, 9, 4] })).toBe(9);
  });

  it('looks up vocabulary with its fallbacks', () => {
    expect(infoSesgo('').clave).toBe('centro');
    expect(etiquetaSubregion('centro')).toBe("Valparaíso, O'Higgins y Maule");
    expect(etiquetaSubregion('todas')).toBe('Todo Chile');
    expect(etiquetaSubregion('atlantida')).toBe('atlantida');
    expect(etiquetaSubregion('')).toBe('');
  });
});
