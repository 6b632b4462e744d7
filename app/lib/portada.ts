// The front page's selections: which stories a region, subregion, favourite and topic keep, and
// the figures of its side panels.
import type { Dieta, Historia, Medio } from './tipos';
import { porcentaje, type FilaConteo } from './calculos';

export const LIMITE_PORTADA = 28;

export function slugsFavoritos(medios: readonly Medio[]): Set<string> {
  return new Set(medios.filter((m) => m.favorito).map((m) => m.slug));
}

export function tieneFavorito(h: Historia, favs: Set<string>): boolean {
  return (h.fuentes ?? []).some((s) => favs.has(s));
}

/** Stories of the chosen region ("favoritos" keeps those covered by a favourite outlet). */
export function conjuntoRegion(historias: readonly Historia[], region: string, favs: Set<string>): Historia[] {
  if (region === 'favoritos') return historias.filter((h) => tieneFavorito(h, favs));
  if (region === 'todas') return [...historias];
  return historias.filter((h) => h.region === region);
}

/** The view: the region set narrowed by the subregion, or by one favourite outlet. */
export function vistaPortada(
  conjunto: readonly Historia[],
  region: string,
  subregion: string,
  favoritoActivo: string,
): Historia[] {
  if (region === 'favoritos') {
    if (favoritoActivo === 'todos') return [...conjunto];
    return conjunto.filter((h) => (h.fuentes ?? []).includes(favoritoActivo));
  }
  if (region === 'todas' || subregion === 'todas') return [...conjunto];
  return conjunto.filter((h) => h.subregion === subregion);
}

export function temasDe(vista: readonly Historia[]): string[] {
  const temas: string[] = [];
  for (const h of vista) if (h.categoria && !temas.includes(h.categoria)) temas.push(h.categoria);
  return temas;
}

/** Cards of the list built before the program's first frame; the rest follow right after it. */
export const TARJETAS_PRIMER_CUADRO = 4;

/** The list's cards to build now: all of them, or only the first ones until the first frame is painted. */
export function tarjetasAConstruir<T>(resto: readonly T[], completa: boolean): readonly T[] {
  return completa ? resto : resto.slice(0, TARJETAS_PRIMER_CUADRO);
}

export function historiasMostradas(vista: readonly Historia[], tema: string): Historia[] {
  const filtradas = tema === 'Todas' ? vista : vista.filter((h) => h.categoria === tema);
  return filtradas.slice(0, LIMITE_PORTADA);
}

export function puntosCiegos(vista: readonly Historia[]): Historia[] {
  return vista.filter((h) => !!h.blindspot).slice(0, 4);
}

/** Every outlet mention of the view, repeats kept; only favourites in the favourites region. */
export function menciones(vista: readonly Historia[], region: string, favs: Set<string>): string[] {
  const todas = vista.flatMap((h) => h.fuentes ?? []);
  return region === 'favoritos' ? todas.filter((s) => favs.has(s)) : todas;
}

export function filasDieta(dieta: Dieta): FilaConteo[] {
  const total = dieta.total_lecturas;
  const filas: [string, string, string, number][] = [
    ['izquierda', 'Izquierda', 'bias-left', dieta.izquierda + dieta.centro_izquierda],
    ['centro', 'Centro', 'bias-center', dieta.centro],
    ['derecha', 'Derecha', 'bias-right', dieta.centro_derecha + dieta.derecha],
  ];
  return filas.map(([clave, etiqueta, clase, cuenta]) => ({
    clave,
    etiqueta,
    clase,
    cuenta,
    porcentaje: porcentaje(cuenta, total),
    medios: [],
  }));
}

export function mediosMasActivos(medios: readonly Medio[], region: string, subregion: string): Medio[] {
  let lista: Medio[];
  if (region === 'todas') lista = [...medios];
  else if (region === 'favoritos') lista = medios.filter((m) => m.favorito);
  else lista = medios.filter((m) => m.region === region);
  if (subregion !== 'todas') lista = lista.filter((m) => m.subregion === subregion);
  return lista.sort((a, b) => b.articulos_hoy - a.articulos_hoy).slice(0, 5);
}
