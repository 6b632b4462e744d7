// What a story card shows: which headline leads it, which outlets it links and in what order,
// and the title, excerpt, language and address that follow from that choice.
import type { Historia, Titular } from './tipos';
import type { MapaMedios } from './calculos';
import { contar } from './numero';

export interface EnlaceMedio {
  slug: string;
  nombre: string;
  sesgo: string;
  suscrito: boolean;
  tiene_paywall: boolean;
  formato: string;
  url: string;
  texto: string;
}

export interface EleccionTitular {
  titular: Titular | null;
  /** The card leads with a headline other than the story's own. */
  personalizado: boolean;
}

export function titularPrincipal(h: Historia): Titular | null {
  const titulares = h.titulares ?? [];
  return titulares.find((t) => t.texto === h.titulo) ?? titulares[0] ?? null;
}

const vacio = (t: string | null | undefined): boolean => !t;

export function elegirTitular(
  h: Historia,
  focusMedioSlug?: string | null,
  soloFavoritos?: Set<string> | null,
): EleccionTitular {
  const titulares = h.titulares ?? [];
  const principal = titularPrincipal(h);
  if (focusMedioSlug) {
    const propio = titulares.find((t) => t.medio === focusMedioSlug);
    if (propio) return { titular: propio, personalizado: true };
  }
  if (soloFavoritos && soloFavoritos.size > 0) {
    if (principal && soloFavoritos.has(principal.medio)) return { titular: principal, personalizado: false };
    const deFavoritos = titulares.filter((t) => soloFavoritos.has(t.medio));
    const elegido =
      deFavoritos.find((t) => (t.idioma || 'es') === 'es' && !vacio(t.bajada)) ??
      deFavoritos.find((t) => !vacio(t.bajada)) ??
      deFavoritos[0] ??
      principal;
    return { titular: elegido, personalizado: !!elegido && elegido !== principal };
  }
  return { titular: principal, personalizado: false };
}

export interface EnlacesTarjeta {
  /** Outlet links shown as chips. */
  visibles: EnlaceMedio[];
  /** Every link kept (the first is the source pill). */
  enlaces: EnlaceMedio[];
  /** Kept links beyond the chips. */
  mas: number;
  /** Outlets left out because they are not favourites. */
  otros: number;
}

export function enlacesTarjeta(
  h: Historia,
  elegido: Titular | null,
  mapa: MapaMedios,
  lead: boolean,
  soloFavoritos?: Set<string> | null,
): EnlacesTarjeta {
  const orden = elegido ? [elegido, ...(h.titulares ?? []).filter((t) => t !== elegido)] : [...(h.titulares ?? [])];
  const vistos = new Set<string>();
  let enlaces: EnlaceMedio[] = [];
  for (const t of orden) {
    if (vistos.has(t.medio)) continue;
    vistos.add(t.medio);
    const m = mapa.get(t.medio);
    enlaces.push({
      slug: t.medio,
      nombre: m?.nombre ?? t.medio,
      sesgo: m?.sesgo ?? 'centro',
      suscrito: t.suscrito,
      tiene_paywall: t.tiene_paywall,
      formato: t.formato,
      url: t.url,
      texto: t.texto_es || t.texto,
    });
  }
  let otros = 0;
  if (soloFavoritos && soloFavoritos.size > 0) {
    const favs = enlaces.filter((e) => soloFavoritos.has(e.slug));
    if (favs.length > 0) {
      otros = enlaces.length - favs.length;
      enlaces = favs;
    }
  }
  const max = lead ? 7 : 5;
  const visibles = enlaces.slice(0, max);
  return { visibles, enlaces, mas: enlaces.length - visibles.length, otros };
}

export function textoMasMedios(mas: number, otros: number): string | null {
  const otrosMedios = contar(otros, 'otro medio', 'otros medios');
  if (mas > 0 && otros > 0) return `+${mas} fav · +${otrosMedios}`;
  if (otros > 0) return `+${otrosMedios}`;
  if (mas > 0) return `+${mas} más`;
  return null;
}

export interface TextosTarjeta {
  idioma: string;
  titulo: string;
  traducido: boolean;
  extracto: string;
  href: string;
}

function primero(...textos: (string | null | undefined)[]): string {
  return textos.find((t) => !!t) ?? '';
}

export function textosTarjeta(h: Historia, eleccion: EleccionTitular, mapa: MapaMedios): TextosTarjeta {
  const t = eleccion.personalizado ? eleccion.titular : null;
  const base = `/historia/?id=${encodeURIComponent(h.id)}`;
  if (t) {
    return {
      idioma: t.idioma || mapa.get(t.medio)?.idioma || '',
      titulo: t.texto_es || t.texto,
      traducido: !!t.texto_es,
      extracto: primero(t.bajada_es, t.bajada, h.resumen_ia, h.entradilla_es, h.entradilla),
      href: `${base}&medio=${encodeURIComponent(t.medio)}`,
    };
  }
  return {
    idioma: h.idioma,
    titulo: h.titulo_es || h.titulo,
    traducido: !!h.titulo_es,
    extracto: primero(h.resumen_ia, h.entradilla_es, h.entradilla),
    href: base,
  };
}
