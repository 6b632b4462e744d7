// Where the front page's side column sticks while the list scrolls past it.

/** The column's offset from the window's top while it fits: clear of the sticky header. */
export const TOPE_COLUMNA = 80;
/** The room left under the column's last panel when the column is taller than the window. */
export const MARGEN_COLUMNA = 16;

/**
 * The sticky `top` of a column of the given height in a window of the given height. A column that
 * fits sticks just below the header; a taller one gets a higher (negative) offset, so the page
 * first scrolls it until its last panel is in view, and it sticks there.
 */
export function topeColumnaLateral(alturaVentana: number, alturaColumna: number): number {
  return Math.min(TOPE_COLUMNA, alturaVentana - alturaColumna - MARGEN_COLUMNA);
}
