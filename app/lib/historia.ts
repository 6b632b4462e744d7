// What the story page shows for one story: which story and headline it opens on, the texts of its
// head, the outlets box, the headline filter, the 24-hour chart, the list cuts and the related
// stories. Pure functions over snapshot records.
import type { Historia, Titular } from './tipos';
import type { MapaMedios } from './calculos';
import { etiquetasTimeline } from './calculos';
import { infoSesgo } from './vocabulario';

/** The story to open: the address's id, else the one chosen from a list, else the one kept in the session. */
export function idHistoriaElegida(
  deLaDireccion: string | null | undefined,
  seleccionada: string | null | undefined,
  guardada: string | null | undefined,
): string | null {
  return deLaDireccion || seleccionada || guardada || null;
}

export interface TitularesFoco {
  /** The headline of the outlet named in the address, when that outlet covered the story. */
  foco: Titular | null;
  /** The headline the page leads with. */
  principal: Titular | null;
}

export function titularesFoco(h: Historia, medio: string | null | undefined): TitularesFoco {
  const titulares = h.titulares ?? [];
  const foco = medio ? (titulares.find((t) => t.medio === medio) ?? null) : null;
  const principal = foco ?? titulares.find((t) => t.texto === h.titulo) ?? titulares[0] ?? null;
  return { foco, principal };
}

export interface TextosCabecera {
  titulo: string;
  resumen: string;
  /** The untranslated text shown under a translated title, with its language in capitals. */
  original: { idioma: string; texto: string } | null;
}

export function textosCabecera(h: Historia, foco: Titular | null, verOriginal: boolean): TextosCabecera {
  const resumen = verOriginal ? h.resumen : h.entradilla_es || h.resumen;
  if (foco) {
    return {
      titulo: verOriginal ? foco.texto : foco.texto_es || foco.texto,
      resumen,
      original: foco.texto_es && !verOriginal ? { idioma: (foco.idioma || 'en').toUpperCase(), texto: foco.texto } : null,
    };
  }
  return {
    titulo: verOriginal ? h.titulo : h.titulo_es || h.titulo,
    resumen,
    original: h.titulo_es && !verOriginal ? { idioma: (h.idioma || 'en').toUpperCase(), texto: h.titulo } : null,
  };
}

/** A headline's language: its own, else its outlet's, else Spanish. */
export function idiomaTitular(t: Titular, mapa: MapaMedios): string {
  return t.idioma || mapa.get(t.medio)?.idioma || 'es';
}

export function esExtranjero(t: Titular, mapa: MapaMedios): boolean {
  return idiomaTitular(t, mapa) !== 'es';
}

export function nombreMedio(slug: string, mapa: MapaMedios): string {
  return mapa.get(slug)?.nombre ?? slug;
}

/** The story has something to translate: a foreign story or at least one foreign headline. */
export function esTraducible(h: Historia): boolean {
  if (h.idioma && h.idioma !== 'es') return true;
  return (h.titulares ?? []).some((t) => (t.idioma || 'es') !== 'es');
}

/** One headline per outlet, the lead headline first, then the others in their order. */
export function titularesPorMedio(h: Historia, principal: Titular | null): Titular[] {
  const orden = principal ? [principal, ...(h.titulares ?? []).filter((t) => t !== principal)] : (h.titulares ?? []);
  const vistos = new Set<string>();
  const out: Titular[] = [];
  for (const t of orden) {
    if (vistos.has(t.medio)) continue;
    vistos.add(t.medio);
    out.push(t);
  }
  return out;
}

export type FiltroGrupo = 'todos' | 'izquierda' | 'centro' | 'derecha';

export const FILTROS_TITULARES: { id: FiltroGrupo; etiqueta: string }[] = [
  { id: 'todos', etiqueta: 'Todos' },
  { id: 'izquierda', etiqueta: 'Izquierda / C-Izq' },
  { id: 'centro', etiqueta: 'Centro' },
  { id: 'derecha', etiqueta: 'Derecha / C-Der' },
];

/** The spectrum group of a headline's outlet; an unknown outlet or step counts as centro. */
export function grupoTitular(t: Titular, mapa: MapaMedios): string {
  const m = mapa.get(t.medio);
  return m ? infoSesgo(m.sesgo).grupo : 'centro';
}

export function filtrarTitulares(titulares: readonly Titular[], filtro: FiltroGrupo, mapa: MapaMedios): Titular[] {
  if (filtro === 'todos') return [...titulares];
  return titulares.filter((t) => grupoTitular(t, mapa) === filtro);
}

export interface Corte<T> {
  visibles: T[];
  /** Items left out of the short list (0 while everything is shown). */
  ocultos: number;
  /** The list is longer than the short cut, so a button can switch between both forms. */
  recortable: boolean;
}

/** The first `limite` items, or all of them while `todos` is set. */
export function cortar<T>(items: readonly T[], limite: number, todos: boolean): Corte<T> {
  const visibles = todos ? [...items] : items.slice(0, limite);
  return { visibles, ocultos: items.length - visibles.length, recortable: items.length > limite };
}

export const LIMITE_TITULARES = 10;
export const LIMITE_PROPIETARIOS = 5;

export interface BarraTimeline {
  etiqueta: string;
  valor: number;
  /** Height in percent of the chart. */
  altura: number;
}


/**
 * The 24-hour chart: always one bar per two-hour bucket, twelve in all. Buckets missing from a
 * short or damaged timeline read as 0 and any beyond the twelfth are left out, so the bars always
 * line up with the axis labels; the tallest shown bar sets the scale.
 */
export function barrasTimeline(timeline: readonly number[] | null | undefined): BarraTimeline[] {
  const valores = etiquetasTimeline.map((_, i) => {
    const v = timeline?.[i];
    return typeof v === 'number' && Number.isFinite(v) && v > 0 ? v : 0;
  });
  const max = Math.max(1, ...valores);
  return valores.map((valor, i) => ({
    etiqueta: etiquetasTimeline[i],
    valor,
    altura: Math.max(4, (valor / max) * 100),
  }));
}

/** The first three other stories of the same region, in snapshot order. */
export function historiasRelacionadas(historias: readonly Historia[], h: Historia): Historia[] {
  return historias.filter((o) => o.id !== h.id && o.region === h.region).slice(0, 3);
}

export function tituloRelacionadas(region: string): string {
  if (region === 'chile') return 'Otras historias de Chile';
  if (region === 'americas') return 'Otras historias de América';
  return 'Otras historias internacionales';
}
