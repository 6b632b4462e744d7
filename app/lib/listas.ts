// The story lists: the all-stories filters, the blindspot figures and list, and the local search
// over stories and outlets. Everything keeps the snapshot's order.
import type { Historia, Medio } from './tipos';
import { normalizarBusqueda } from './calculos';
import { conjuntoRegion, tieneFavorito } from './portada';

export interface FiltrosHistorias {
  region: string;
  subregion: string;
  favoritos: Set<string>;
  onlyFavorites: boolean;
  onlyComparable: boolean;
  onlyBlindspot: boolean;
  onlyAccessible: boolean;
  formatFilter: string;
}

/** At least one headline can be read: its outlet has no paywall, or the user subscribes to it. */
export function esAccesible(h: Historia): boolean {
  return (h.titulares ?? []).some((t) => !t.tiene_paywall || t.suscrito);
}

export function vistaHistorias(historias: readonly Historia[], f: FiltrosHistorias): Historia[] {
  const porSubregion = f.region === 'todas' || f.region === 'favoritos' || f.subregion === 'todas';
  return conjuntoRegion(historias, f.region, f.favoritos).filter(
    (h) =>
      (porSubregion || h.subregion === f.subregion) &&
      (!f.onlyFavorites || tieneFavorito(h, f.favoritos)) &&
      (!f.onlyComparable || h.medios_count >= 2) &&
      (!f.onlyBlindspot || !!h.blindspot) &&
      (f.formatFilter === 'todos' || (h.formatos ?? []).includes(f.formatFilter)) &&
      (!f.onlyAccessible || esAccesible(h)),
  );
}

export interface CifrasPuntoCiego {
  activos: number;
  sinIzquierda: number;
  sinDerecha: number;
  analizadas: number;
}

/** The blindspot figures, always over every story of the snapshot. */
export function cifrasPuntoCiego(historias: readonly Historia[]): CifrasPuntoCiego {
  const sinIzquierda = historias.filter((h) => h.blindspot === 'izquierda').length;
  const sinDerecha = historias.filter((h) => h.blindspot === 'derecha').length;
  return { activos: sinIzquierda + sinDerecha, sinIzquierda, sinDerecha, analizadas: historias.length };
}

/**
 * The blindspot list for a region and a side. The favourites region, chosen on another page,
 * keeps the stories of favourite outlets, as everywhere else.
 */
export function listaPuntoCiego(
  historias: readonly Historia[],
  region: string,
  lado: string,
  favoritos: Set<string>,
): Historia[] {
  return conjuntoRegion(historias, region, favoritos).filter(
    (h) => !!h.blindspot && (lado === 'todos' || h.blindspot === lado),
  );
}

function textoHistoria(h: Historia): string {
  return [h.titulo, h.entradilla, h.categoria, h.region, (h.titulares ?? []).map((t) => t.texto).join(' ')]
    .map((p) => p ?? '')
    .join(' ');
}

function textoMedio(m: Medio): string {
  return [m.nombre, m.pais, m.propietario, m.descripcion, m.formato].map((p) => p ?? '').join(' ');
}

export interface Resultados {
  consulta: string;
  historias: Historia[];
  medios: Medio[];
}

/** Null for a query of blanks only: nothing is searched then. */
export function buscar(historias: readonly Historia[], medios: readonly Medio[], texto: string): Resultados | null {
  const consulta = texto.trim();
  const aguja = normalizarBusqueda(consulta);
  if (!aguja) return null;
  return {
    consulta,
    historias: historias.filter((h) => normalizarBusqueda(textoHistoria(h)).includes(aguja)),
    medios: medios.filter((m) => normalizarBusqueda(textoMedio(m)).includes(aguja)),
  };
}
