// Sharing a story: the message text for chat apps and the 1200 × 675 picture card drawn on a
// canvas. Every outside text reaches the card only through fillText, never as markup.
import type { Historia } from './tipos';
import { coberturaSesgo, factualidadHistoria, textoPuntoCiego, type MapaMedios } from './calculos';
import { nombreMedio } from './historia';
import { contar } from './numero';
import { etiquetaRegion } from './vocabulario';

function porcentajeGrupo(h: Historia, mapa: MapaMedios, grupo: string): number {
  return coberturaSesgo(h, mapa).filas.find((f) => f.clave === grupo)?.porcentaje ?? 0;
}

function resumenCompartido(h: Historia): string {
  return h.resumen_ia || h.entradilla_es || h.entradilla || '';
}

export function shareText(h: Historia, mapa: MapaMedios): string {
  const L = porcentajeGrupo(h, mapa, 'izquierda');
  const C = porcentajeGrupo(h, mapa, 'centro');
  const R = porcentajeGrupo(h, mapa, 'derecha');
  const fact = factualidadHistoria(h, mapa);
  const lineas = [
    `🗞️ *${h.titulo_es || h.titulo}*`,
    `📍 ${etiquetaRegion(h.region)} · ${h.categoria} · ${contar(h.medios_count, 'medio', 'medios')} (${contar(h.articulos, 'artículo', 'artículos')})`,
    '',
    '📊 *Espectro de cobertura:*',
    `🔵 Izquierda: ${L}%  |  ⚪ Centro: ${C}%  |  🔴 Derecha: ${R}%`,
    `✅ Factualidad promedio: ${fact.etiquetaNivel} (${fact.indice}/100)`,
  ];
  const ciego = textoPuntoCiego(h);
  if (ciego) lineas.push(`⚠️ *${ciego}*`);
  lineas.push('', resumenCompartido(h), '', '🔗 *Titulares comparados:*');
  for (const t of (h.titulares ?? []).slice(0, 4)) {
    lineas.push(`• ${nombreMedio(t.medio, mapa)}: "${t.texto}"\n  ${t.url}`);
  }
  lineas.push('', '— Compartido desde *Zelvra* (app de escritorio)');
  return lineas.join('\n');
}

/** The downloaded card's file name; characters a file name cannot safely hold become "_". */
export function nombreArchivoTarjeta(historiaId: string): string {
  // eslint-disable-next-line no-control-regex
  return `zelvra-${historiaId.replace(/[/\\\u0000-\u001f\u007f:*?"<>|]/g, '_')}.png`;
}

/** The part of a 2D canvas context the card uses; tests hand in a recording stand-in. */
export interface Lienzo2D {
  fillStyle: string | CanvasGradient | CanvasPattern;
  font: string;
  textAlign: CanvasTextAlign;
  fillRect(x: number, y: number, w: number, h: number): void;
  beginPath(): void;
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  arcTo(x1: number, y1: number, x2: number, y2: number, r: number): void;
  closePath(): void;
  fill(): void;
  save(): void;
  restore(): void;
  clip(): void;
  fillText(text: string, x: number, y: number): void;
  measureText(text: string): { width: number };
}

/** Splits a text into user-perceived characters, so that an accent or an emoji is never cut in half. */
export function caracteres(texto: string): string[] {
  const Segmenter = (Intl as unknown as { Segmenter?: typeof Intl.Segmenter }).Segmenter;
  if (Segmenter) return Array.from(new Segmenter('es', { granularity: 'grapheme' }).segment(texto), (s) => s.segment);
  return Array.from(texto);
}

const ELIPSIS = '…';

/**
 * Draws `texto` word by word in lines no wider than `ancho`, at most `maxLineas` lines; when the
 * text goes on past the last line, that line's last character becomes "…". Returns the base line
 * after the last line drawn.
 */
export function wrapCanvasText(
  ctx: Lienzo2D,
  texto: string,
  x: number,
  y: number,
  ancho: number,
  alto: number,
  maxLineas: number,
): number {
  const palabras = texto.split(/\s+/).filter((p) => p !== '');
  let linea = '';
  let desbordes = 0;
  for (const palabra of palabras) {
    const prueba = linea ? `${linea} ${palabra}` : palabra;
    if (linea && ctx.measureText(prueba).width > ancho) {
      desbordes += 1;
      if (desbordes >= maxLineas) {
        ctx.fillText(caracteres(linea).slice(0, -1).join('') + ELIPSIS, x, y);
        return y + alto;
      }
      ctx.fillText(linea, x, y);
      linea = palabra;
      y += alto;
    } else {
      linea = prueba;
    }
  }
  if (linea) {
    ctx.fillText(linea, x, y);
    y += alto;
  }
  return y;
}

export const ANCHO_TARJETA = 1200;
export const ALTO_TARJETA = 675;
const FUENTE = '-apple-system, BlinkMacSystemFont, "Segoe UI", sans-serif';
const fuente = (peso: number, px: number) => `${peso} ${px}px ${FUENTE}`;

function rectanguloRedondeado(ctx: Lienzo2D, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function poligono(ctx: Lienzo2D, puntos: [number, number][], color: string): void {
  ctx.beginPath();
  ctx.moveTo(puntos[0][0], puntos[0][1]);
  for (const [px, py] of puntos.slice(1)) ctx.lineTo(px, py);
  ctx.closePath();
  ctx.fillStyle = color;
  ctx.fill();
}

function texto(ctx: Lienzo2D, t: string, x: number, y: number, peso: number, px: number, color: string, derecha = false) {
  ctx.font = fuente(peso, px);
  ctx.fillStyle = color;
  ctx.textAlign = derecha ? 'right' : 'left';
  ctx.fillText(t, x, y);
  ctx.textAlign = 'left';
}

const BARRA = { x: 84, y: 497, ancho: 1032, alto: 26 };

/** Draws the share card of a story on a 1200 × 675 context. */
export function dibujarTarjeta(ctx: Lienzo2D, h: Historia, mapa: MapaMedios): void {
  const cobertura = coberturaSesgo(h, mapa);
  const fila = (g: string) => cobertura.filas.find((f) => f.clave === g)?.porcentaje ?? 0;
  const [L, C, R] = [fila('izquierda'), fila('centro'), fila('derecha')];
  const fact = factualidadHistoria(h, mapa);

  ctx.fillStyle = '#0e1319';
  ctx.fillRect(0, 0, ANCHO_TARJETA, ALTO_TARJETA);
  rectanguloRedondeado(ctx, 36, 36, 1128, 603, 20);
  ctx.fillStyle = '#ffffff';
  ctx.fill();

  rectanguloRedondeado(ctx, 84, 68, 38, 38, 9);
  ctx.fillStyle = '#0f172a';
  ctx.fill();
  poligono(ctx, [[91.5, 97], [95.7, 78], [101, 78], [96.8, 97]], '#2b6cf6');
  poligono(ctx, [[99.6, 97], [103.8, 74.5], [109.1, 74.5], [104.9, 97]], '#f1f5f9');
  poligono(ctx, [[107.6, 97], [111, 82], [116, 82], [112.5, 97]], '#e5453e');
  texto(ctx, 'ZELVRA', 134, 96, 800, 24, '#0e1319');
  texto(
    ctx,
    `${etiquetaRegion(h.region).toUpperCase()}  ·  ${(h.categoria ?? '').toUpperCase()}  ·  ${contar(h.medios_count, 'MEDIO', 'MEDIOS')}`,
    1116,
    95,
    700,
    18,
    '#6a7481',
    true,
  );

  let y = 148;
  const ciego = textoPuntoCiego(h);
  if (ciego) {
    rectanguloRedondeado(ctx, 84, y - 26, 470, 38, 19);
    ctx.fillStyle = '#ffc629';
    ctx.fill();
    texto(ctx, `◆  ${ciego}`, 102, y - 1, 700, 17, '#3d2a00');
    y += 42;
  }

  ctx.font = fuente(800, 38);
  ctx.fillStyle = '#0e1319';
  y = wrapCanvasText(ctx, h.titulo_es || h.titulo || '', 84, y + 18, 1032, 48, 3);
  ctx.font = fuente(400, 21);
  ctx.fillStyle = '#3c4653';
  wrapCanvasText(ctx, resumenCompartido(h), 84, y + 16, 1032, 30, 3);

  // The bias bar. With no rated outlet there is nothing to split, so only the empty track shows.
  rectanguloRedondeado(ctx, BARRA.x, BARRA.y, BARRA.ancho, BARRA.alto, 13);
  ctx.fillStyle = '#eceff3';
  ctx.fill();
  if (cobertura.total > 0) {
    ctx.save();
    rectanguloRedondeado(ctx, BARRA.x, BARRA.y, BARRA.ancho, BARRA.alto, 13);
    ctx.clip();
    const izq = (L / 100) * BARRA.ancho;
    const cen = (C / 100) * BARRA.ancho;
    ctx.fillStyle = '#2b6cf6';
    ctx.fillRect(BARRA.x, BARRA.y, izq, BARRA.alto);
    ctx.fillStyle = '#8b93a7';
    ctx.fillRect(BARRA.x + izq, BARRA.y, cen, BARRA.alto);
    ctx.fillStyle = '#e0453e';
    ctx.fillRect(BARRA.x + izq + cen, BARRA.y, Math.max(0, BARRA.ancho - izq - cen), BARRA.alto);
    ctx.restore();
  }

  texto(ctx, `Izquierda ${L}%`, 84, 555, 700, 20, '#2b6cf6');
  texto(ctx, `Centro ${C}%`, 294, 555, 700, 20, '#556070');
  texto(ctx, `Derecha ${R}%`, 474, 555, 700, 20, '#e0453e');
  texto(ctx, `Factualidad: ${fact.etiquetaNivel} (${fact.indice}/100)`, 1116, 555, 700, 20, '#17865c', true);
  texto(ctx, 'Compara cobertura, sesgo, factualidad y propiedad · Zelvra', 84, 611, 500, 15, '#98a0ac');
}

/** The bytes of a base64 data address (such as the card's) as a Blob of its declared type. */
export function blobDeDireccionDatos(direccion: string): Blob {
  const coma = direccion.indexOf(',');
  const cabecera = direccion.slice(5, coma);
  const tipo = cabecera.split(';')[0] || 'application/octet-stream';
  const binario = atob(direccion.slice(coma + 1));
  const bytes = new Uint8Array(binario.length);
  for (let i = 0; i < binario.length; i++) bytes[i] = binario.charCodeAt(i);
  return new Blob([bytes], { type: tipo });
}

/** The share card as a PNG data address; null where no 2D drawing context is available. */
export function shareCard(h: Historia, mapa: MapaMedios, doc: Document = document): string | null {
  try {
    const canvas = doc.createElement('canvas');
    canvas.width = ANCHO_TARJETA;
    canvas.height = ALTO_TARJETA;
    const ctx = canvas.getContext('2d');
    if (!ctx) return null;
    dibujarTarjeta(ctx, h, mapa);
    return canvas.toDataURL('image/png');
  } catch {
    return null;
  }
}
