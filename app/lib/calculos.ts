// Story figures shown on every page: bias coverage, factuality, ownership, blindspots, timeline
// labels, relative times and search normalisation. Pure functions over snapshot records.
import type { Historia, Medio } from './tipos';
import { contar } from './numero';
import { FACTUALIDAD, GRUPOS_SESGO, PROPIEDAD, SESGOS, infoSesgo, type Etiquetado } from './vocabulario';

export interface FilaConteo {
  clave: string;
  etiqueta: string;
  clase: string;
  cuenta: number;
  porcentaje: number;
  medios: Medio[];
}

export type MapaMedios = Map<string, Medio>;

/** Anything with an outlet list: a story, or a pseudo-story built from a list of mentions. */
export interface ConFuentes {
  fuentes?: string[] | null;
}

/**
 * Whole percent of n over total, halves rounded up, computed in integers so that no binary
 * fraction can tip a half the wrong way (23 of 40 is 57.5 %, shown as 58).
 */
export function porcentaje(n: number, total: number): number {
  if (!total) return 0;
  return Math.floor((200 * n + total) / (2 * total));
}

export function mediosDeHistoria(historia: ConFuentes | null | undefined, mapa: MapaMedios | null | undefined): Medio[] {
  if (!historia?.fuentes || !mapa) return [];
  const out: Medio[] = [];
  for (const slug of historia.fuentes) {
    const m = mapa.get(slug);
    if (m) out.push(m);
  }
  return out;
}

function fila(info: { clave: string; etiqueta: string; clase: string }, medios: Medio[], total: number): FilaConteo {
  return {
    clave: info.clave,
    etiqueta: info.etiqueta,
    clase: info.clase,
    cuenta: medios.length,
    porcentaje: porcentaje(medios.length, total),
    medios,
  };
}

export interface Cobertura {
  total: number;
  filas: FilaConteo[];
  filas5: FilaConteo[];
}

export function coberturaSesgo(historia: ConFuentes | null | undefined, mapa: MapaMedios | null | undefined): Cobertura {
  const medios = mediosDeHistoria(historia, mapa);
  const total = medios.length;
  const filas = GRUPOS_SESGO.map((g) =>
    fila(g, medios.filter((m) => infoSesgo(m.sesgo).grupo === g.clave), total),
  );
  const filas5 = SESGOS.map((s) => fila(s, medios.filter((m) => m.sesgo === s.clave), total));
  return { total, filas, filas5 };
}

const PESO_FACTUALIDAD: Record<string, number> = { alta: 2, mixta: 1, baja: 0 };

export interface Factualidad {
  total: number;
  filas: FilaConteo[];
  indice: number;
  nivel: string;
  etiquetaNivel: string;
  claseNivel: string;
}

export function factualidadHistoria(historia: ConFuentes | null | undefined, mapa: MapaMedios | null | undefined): Factualidad {
  const medios = mediosDeHistoria(historia, mapa);
  const total = medios.length;
  const filas = FACTUALIDAD.map((f) => fila(f, medios.filter((m) => m.factualidad === f.clave), total));
  const suma = medios.reduce((acc, m) => acc + (PESO_FACTUALIDAD[m.factualidad] ?? 1), 0);
  // round(suma / (2 total) * 100) with halves up, in integers.
  const indice = total ? Math.floor((200 * suma + 2 * total) / (4 * total)) : 0;
  const nivel = indice >= 75 ? 'alta' : indice < 50 ? 'baja' : 'mixta';
  const info = FACTUALIDAD.find((f) => f.clave === nivel) as Etiquetado;
  return { total, filas, indice, nivel, etiquetaNivel: info.etiqueta, claseNivel: info.clase };
}

export interface Propiedad {
  total: number;
  filas: FilaConteo[];
  propietariosDistintos: number;
  fuentes: Medio[];
}

export function propiedadHistoria(historia: ConFuentes | null | undefined, mapa: MapaMedios | null | undefined): Propiedad {
  const medios = mediosDeHistoria(historia, mapa);
  const total = medios.length;
  const filas = PROPIEDAD.map((p) => fila(p, medios.filter((m) => m.propiedad === p.clave), total))
    .filter((f) => f.cuenta > 0)
    // Array.prototype.sort is stable: equal counts keep the table order.
    .sort((a, b) => b.cuenta - a.cuenta);
  const propietariosDistintos = new Set(medios.map((m) => m.propietario)).size;
  return { total, filas, propietariosDistintos, fuentes: medios };
}

export function grupoDominante(historia: ConFuentes | null | undefined, mapa: MapaMedios | null | undefined): FilaConteo | null {
  const { total, filas } = coberturaSesgo(historia, mapa);
  if (total === 0) return null;
  let mejor: FilaConteo | null = null;
  for (const f of filas) if (!mejor || f.cuenta > mejor.cuenta) mejor = f;
  return mejor && mejor.cuenta > 0 ? mejor : null;
}

export function textoPuntoCiego(historia: Pick<Historia, 'blindspot'> | null | undefined): string | null {
  if (!historia?.blindspot) return null;
  return `Punto ciego: sin cobertura de ${historia.blindspot === 'izquierda' ? 'la izquierda' : 'la derecha'}`;
}

export function ladoPuntoCiego(blindspot: string | null | undefined): string {
  return blindspot === 'izquierda' ? 'la izquierda' : 'la derecha';
}

export const etiquetasTimeline: string[] = [
  '-24 h', '-22 h', '-20 h', '-18 h', '-16 h', '-14 h', '-12 h', '-10 h', '-8 h', '-6 h', '-4 h', 'ahora',
];

export function maxTimeline(historia: Pick<Historia, 'timeline'> | null | undefined): number {
  let max = 1;
  for (const v of historia?.timeline ?? []) if (v > max) max = v;
  return max;
}

export function ahoraSegundos(): number {
  return Math.floor(Date.now() / 1000);
}

export function tiempoRelativo(ts: number | null | undefined, ahora: number = ahoraSegundos()): string {
  if (!ts) return 'Reciente';
  const a = Math.max(0, ahora - ts);
  if (a < 60) return 'Hace instantes';
  if (a < 3600) return `Hace ${Math.floor(a / 60)} min`;
  if (a < 86400) return `Hace ${Math.floor(a / 3600)} h`;
  const d = Math.floor(a / 86400);
  return `Hace ${contar(d, 'día', 'días')}`;
}

// The Chilean long date ("Sábado, 5 de diciembre") from fixed names: building an Intl date format
// loads locale data, which costs more than the whole first render of the home page.
const DIAS = ['domingo', 'lunes', 'martes', 'miércoles', 'jueves', 'viernes', 'sábado'];
const MESES = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto', 'septiembre', 'octubre', 'noviembre', 'diciembre'];

export function fechaHoy(fecha: Date = new Date()): string {
  if (Number.isNaN(fecha.getTime())) return '';
  const texto = `${DIAS[fecha.getDay()]}, ${fecha.getDate()} de ${MESES[fecha.getMonth()]}`;
  return texto.charAt(0).toUpperCase() + texto.slice(1);
}

export function normalizarBusqueda(texto: string | null | undefined): string {
  if (!texto) return '';
  return texto.toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}
