import { describe, expect, it } from 'vitest';
import { MARGEN_COLUMNA, TOPE_COLUMNA, topeColumnaLateral } from './columnaLateral';

describe('side column sticky offset', () => {
  it.each([
    // window, column, top
    [860, 500, TOPE_COLUMNA],
    [860, 860 - TOPE_COLUMNA - MARGEN_COLUMNA, TOPE_COLUMNA],
    [860, 860 - TOPE_COLUMNA - MARGEN_COLUMNA + 1, TOPE_COLUMNA - 1],
    [860, 971, 860 - 971 - MARGEN_COLUMNA],
    [600, 1400, -816],
  ])('window %i, column %i: top %i', (ventana, columna, tope) => {
    expect(topeColumnaLateral(ventana, columna)).toBe(tope);
  });
});
