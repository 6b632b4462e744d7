import { describe, expect, it } from 'vitest';
import { caracteres, dibujarTarjeta, nombreArchivoTarjeta, shareCard, shareText, wrapCanvasText, type Lienzo2D } from './compartir';
import type { Historia, Medio, Titular } from './tipos';

const medio = (slug: string, sesgo: string, factualidad = 'alta'): Medio => ({ slug, nombre: `Medio ${slug}`, sesgo, factualidad }) as Medio;

const t = (id: string, medioSlug: string): Titular =>
  ({ id, medio: medioSlug, texto: `Titular ${id}`, url: `https://${medioSlug}.example/${id}` }) as Titular;

function historia(o: Partial<Historia> = {}): Historia {
  return {
    id: 'h-1',
    titulo: 'Reforma aprobada',
    titulo_es: null,
    entradilla: 'Entradilla.',
    entradilla_es: null,
    resumen_ia: null,
    region: 'chile',
    categoria: 'Política',
    medios_count: 8,
    articulos: 9,
    blindspot: null,
    fuentes: [],
    titulares: [],
    ...o,
  } as Historia;
}

// Eight outlets: 3 on the left (37.5 %) and 5 on the right (62.5 %), both halves going up.
const ocho = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'];
const mapa = new Map<string, Medio>(
  ocho.map((s, i) => [s, medio(s, i < 3 ? 'izquierda' : 'centro-derecha', i < 4 ? 'alta' : 'mixta')]),
);

describe('share text', () => {
  it('writes every line in order, with four compared headlines', () => {
    const h = historia({
      titulo_es: 'Título en español',
      resumen_ia: 'Resumen IA.',
      blindspot: 'izquierda',
      fuentes: ocho,
      titulares: ['1', '2', '3', '4', '5'].map((id, i) => t(id, ocho[i])),
    });
    expect(shareText(h, mapa).split('\n')).toEqual([
      '🗞️ *Título en español*',
      '📍 Chile · Política · 8 medios (9 artículos)',
      '',
      '📊 *Espectro de cobertura:*',
      '🔵 Izquierda: 38%  |  ⚪ Centro: 0%  |  🔴 Derecha: 63%',
      '✅ Factualidad promedio: Alta (75/100)',
      '⚠️ *Punto ciego: sin cobertura de la izquierda*',
      '',
      'Resumen IA.',
      '',
      '🔗 *Titulares comparados:*',
      '• Medio a: "Titular 1"',
      '  https://a.example/1',
      '• Medio b: "Titular 2"',
      '  https://b.example/2',
      '• Medio c: "Titular 3"',
      '  https://c.example/3',
      '• Medio d: "Titular 4"',
      '  https://d.example/4',
      '',
      '— Compartido desde *Zelvra* (app de escritorio)',
    ]);
  });

  it('has no warning line without a blindspot, and names unknown outlets by slug', () => {
    const lineas = shareText(historia({ fuentes: ['x'], titulares: [t('1', 'x')] }), mapa).split('\n');
    expect(lineas.slice(4, 8)).toEqual([
      '🔵 Izquierda: 0%  |  ⚪ Centro: 0%  |  🔴 Derecha: 0%',
      '✅ Factualidad promedio: Baja (0/100)',
      '',
      'Entradilla.',
    ]);
    expect(lineas).toContain('• x: "Titular 1"');
  });
});

/** Records what is drawn; every character is 10 units wide, whatever it is made of. */
class LienzoFalso implements Lienzo2D {
  fillStyle: string | CanvasGradient | CanvasPattern = '#000000';
  font = '';
  textAlign: CanvasTextAlign = 'left';
  textos: { texto: string; x: number; y: number; font: string; color: string; align: string }[] = [];
  rects: { x: number; y: number; w: number; h: number; color: string }[] = [];
  rellenos: string[] = [];
  recortes = 0;
  fillRect(x: number, y: number, w: number, h: number) {
    this.rects.push({ x, y, w, h, color: String(this.fillStyle) });
  }
  beginPath() {}
  moveTo() {}
  lineTo() {}
  arcTo() {}
  closePath() {}
  fill() {
    this.rellenos.push(String(this.fillStyle));
  }
  save() {}
  restore() {}
  clip() {
    this.recortes += 1;
  }
  fillText(texto: string, x: number, y: number) {
    this.textos.push({ texto, x, y, font: this.font, color: String(this.fillStyle), align: this.textAlign });
  }
  measureText(texto: string) {
    return { width: caracteres(texto).length * 10 };
  }
}

describe('wrapped canvas text', () => {
  it('wraps word by word and returns the base line after the last line', () => {
    const ctx = new LienzoFalso();
    expect(wrapCanvasText(ctx, 'uno dos  tres\ncuatro', 0, 100, 70, 20, 3)).toBe(160);
    expect(ctx.textos.map((x) => [x.texto, x.y])).toEqual([
      ['uno dos', 100],
      ['tres', 120],
      ['cuatro', 140],
    ]);
  });

  it('leaves the base line alone for an empty text', () => {
    const ctx = new LienzoFalso();
    expect(wrapCanvasText(ctx, '   ', 0, 100, 70, 20, 3)).toBe(100);
    expect(ctx.textos).toEqual([]);
  });

  it.each([
    ['an emoji made of several code points', 'Ñandú 👨‍👩‍👧', 'Ñandú …'],
    ['a flag', 'Ñandú 🇨🇱', 'Ñandú …'],
    ['a letter with a combining accent', 'Ñandú pingüine\u0301', 'Ñandú pingüin…'],
  ])('ends a cut title with "…" in place of a whole character: %s', (_caso, tercera, esperada) => {
    const ctx = new LienzoFalso();
    const titulo = `Primera línea Segunda línea ${tercera} anticonstitucionalmente y más`;
    const y = wrapCanvasText(ctx, titulo, 84, 166, 150, 48, 3);
    expect(ctx.textos.map((x) => x.texto)).toEqual(['Primera línea', 'Segunda línea', esperada]);
    expect(y).toBe(166 + 3 * 48);
  });

  it('draws a text that fits exactly in three lines without an ellipsis', () => {
    const ctx = new LienzoFalso();
    wrapCanvasText(ctx, 'aaaa bbbb cccc', 0, 0, 40, 10, 3);
    expect(ctx.textos.map((x) => x.texto)).toEqual(['aaaa', 'bbbb', 'cccc']);
  });
});

describe('share card', () => {
  const barra = (ctx: LienzoFalso) => ctx.rects.filter((r) => r.y === 497);

  it('splits the bar by the rounded percentages', () => {
    const ctx = new LienzoFalso();
    dibujarTarjeta(ctx, historia({ fuentes: ocho }), mapa);
    expect(barra(ctx).map((r) => [r.color, Math.round(r.x * 100) / 100, Math.round(r.w * 100) / 100])).toEqual([
      ['#2b6cf6', 84, 392.16],
      ['#8b93a7', 476.16, 0],
      ['#e0453e', 476.16, 639.84],
    ]);
    expect(ctx.textos.map((x) => x.texto)).toEqual(
      expect.arrayContaining(['Izquierda 38%', 'Centro 0%', 'Derecha 63%', 'Factualidad: Alta (75/100)']),
    );
  });

  it('draws only the empty track when no outlet of the story is rated', () => {
    const ctx = new LienzoFalso();
    dibujarTarjeta(ctx, historia({ fuentes: ['desconocido'] }), mapa);
    expect(barra(ctx)).toEqual([]);
    expect(ctx.recortes).toBe(0);
    expect(ctx.rellenos).toContain('#eceff3');
    expect(ctx.textos.map((x) => x.texto)).toEqual(expect.arrayContaining(['Izquierda 0%', 'Centro 0%', 'Derecha 0%']));
  });

  it('places the blindspot pill and moves the title down', () => {
    const sin = new LienzoFalso();
    dibujarTarjeta(sin, historia(), mapa);
    const con = new LienzoFalso();
    dibujarTarjeta(con, historia({ blindspot: 'derecha' }), mapa);
    const titulo = (c: LienzoFalso) => c.textos.find((x) => x.texto === 'Reforma aprobada')!;
    expect(titulo(sin).y).toBe(166);
    expect(titulo(con).y).toBe(208);
    expect(con.textos).toContainEqual(
      expect.objectContaining({ texto: '◆  Punto ciego: sin cobertura de la derecha', x: 102, y: 147, color: '#3d2a00' }),
    );
    expect(con.rellenos).toContain('#ffc629');
    expect(sin.textos).toContainEqual(
      expect.objectContaining({ texto: 'CHILE  ·  POLÍTICA  ·  8 MEDIOS', x: 1116, y: 95, align: 'right' }),
    );
  });

  it.each([
    [0, 0, '📍 Chile · Política · 0 medios (0 artículos)', 'CHILE  ·  POLÍTICA  ·  0 MEDIOS'],
    [1, 1, '📍 Chile · Política · 1 medio (1 artículo)', 'CHILE  ·  POLÍTICA  ·  1 MEDIO'],
    [2, 2, '📍 Chile · Política · 2 medios (2 artículos)', 'CHILE  ·  POLÍTICA  ·  2 MEDIOS'],
    [1, 3, '📍 Chile · Política · 1 medio (3 artículos)', 'CHILE  ·  POLÍTICA  ·  1 MEDIO'],
  ])('counts %i outlets and %i articles in the text and on the card', (medios, articulos, linea, cabecera) => {
    const h = historia({ medios_count: medios, articulos });
    expect(shareText(h, mapa).split('\n')[1]).toBe(linea);
    const ctx = new LienzoFalso();
    dibujarTarjeta(ctx, h, mapa);
    expect(ctx.textos).toContainEqual(expect.objectContaining({ texto: cabecera, x: 1116, y: 95 }));
  });

  it('is none without a 2D context', () => {
    const doc = { createElement: () => ({ getContext: () => null }) } as unknown as Document;
    expect(shareCard(historia(), mapa, doc)).toBeNull();
  });

  it.each([
    ['h-0123456789ab', 'zelvra-h-0123456789ab.png'],
    ['../../etc/x', 'zelvra-.._.._etc_x.png'],
  ])('names the file of %s %s', (id, nombre) => {
    expect(nombreArchivoTarjeta(id)).toBe(nombre);
  });
});
