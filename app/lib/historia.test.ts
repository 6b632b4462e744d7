import { describe, expect, it } from 'vitest';
import {
  barrasTimeline,
  cortar,
  esTraducible,
  filtrarTitulares,
  historiasRelacionadas,
  idHistoriaElegida,
  textosCabecera,
  titularesFoco,
  titularesPorMedio,
} from './historia';
import type { Historia, Medio, Titular } from './tipos';

const t = (id: string, medio: string, o: Partial<Titular> = {}): Titular =>
  ({ id, medio, idioma: 'es', texto: `T ${id}`, texto_es: null, bajada: '', url: `https://${medio}/${id}`, ...o }) as Titular;

const h = (o: Partial<Historia> = {}): Historia =>
  ({ id: 'h-1', titulo: 'Principal', titulo_es: null, idioma: 'es', resumen: 'Resumen', entradilla_es: null, region: 'chile', titulares: [], ...o }) as Historia;

const mapa = new Map<string, Medio>(
  [
    ['izq', 'izquierda'],
    ['cizq', 'centro-izquierda'],
    ['cen', 'centro'],
    ['der', 'derecha'],
    ['raro', 'sin-escala'],
  ].map(([slug, sesgo]) => [slug, { slug, nombre: slug.toUpperCase(), sesgo, idioma: 'es' } as Medio]),
);

describe('story choice', () => {
  it.each([
    ['the address wins', 'h-a', 'h-b', 'h-c', 'h-a'],
    ['then the story chosen from a list', null, 'h-b', 'h-c', 'h-b'],
    ['then the one kept in the session', '', null, 'h-c', 'h-c'],
    ['none at all', null, null, null, null],
  ])('%s', (_caso, direccion, seleccionada, guardada, esperado) => {
    expect(idHistoriaElegida(direccion, seleccionada, guardada)).toBe(esperado);
  });
});

describe('lead headline', () => {
  const titulares = [t('1', 'izq'), t('2', 'der', { texto: 'Principal' }), t('3', 'cen'), t('4', 'der')];

  it('leads with the outlet named in the address', () => {
    expect(titularesFoco(h({ titulares }), 'der')).toEqual({ foco: titulares[1], principal: titulares[1] });
    expect(titularesFoco(h({ titulares }), 'cen').principal).toBe(titulares[2]);
  });

  it('falls back to the headline equal to the title when that outlet has no headline', () => {
    expect(titularesFoco(h({ titulares }), 'otro')).toEqual({ foco: null, principal: titulares[1] });
    expect(titularesFoco(h({ titulares: [titulares[0], titulares[2]] }), null).principal).toBe(titulares[0]);
    expect(titularesFoco(h(), 'der')).toEqual({ foco: null, principal: null });
  });

  it('shows the focus headline translated, the original beside it, or the original alone', () => {
    const foco = t('9', 'der', { texto: 'Original text', texto_es: 'Texto traducido', idioma: 'en' });
    const hist = h({ titulo: 'Story', titulo_es: 'Historia', idioma: 'en', resumen: 'Sum', entradilla_es: 'Resumen ES' });
    expect(textosCabecera(hist, foco, false)).toEqual({
      titulo: 'Texto traducido',
      resumen: 'Resumen ES',
      original: { idioma: 'EN', texto: 'Original text' },
    });
    expect(textosCabecera(hist, foco, true)).toEqual({ titulo: 'Original text', resumen: 'Sum', original: null });
    expect(textosCabecera(hist, null, false)).toEqual({
      titulo: 'Historia',
      resumen: 'Resumen ES',
      original: { idioma: 'EN', texto: 'Story' },
    });
    expect(textosCabecera(h({ titulo_es: 'X', idioma: '' }), null, false).original?.idioma).toBe('EN');
    expect(textosCabecera(h(), null, false)).toEqual({ titulo: 'Principal', resumen: 'Resumen', original: null });
  });

  it('lists one headline per outlet with the lead first', () => {
    const hist = h({ titulares: [t('1', 'izq'), t('2', 'der'), t('3', 'izq'), t('4', 'cen')] });
    expect(titularesPorMedio(hist, hist.titulares[3]).map((x) => x.id)).toEqual(['4', '1', '2']);
    expect(titularesPorMedio(hist, null).map((x) => x.id)).toEqual(['1', '2', '4']);
  });
});

describe('translatable story', () => {
  it.each([
    ['a foreign story', h({ idioma: 'en' }), true],
    ['a foreign headline', h({ titulares: [t('1', 'a'), t('2', 'b', { idioma: 'pt' })] }), true],
    ['Spanish headlines and unknown languages', h({ idioma: '', titulares: [t('1', 'a', { idioma: '' })] }), false],
  ])('%s', (_caso, hist, esperado) => {
    expect(esTraducible(hist)).toBe(esperado);
  });
});

describe('headline filter', () => {
  const titulares = [t('1', 'izq'), t('2', 'cizq'), t('3', 'cen'), t('4', 'der'), t('5', 'raro'), t('6', 'fuera')];

  it.each([
    ['todos', ['1', '2', '3', '4', '5', '6']],
    ['izquierda', ['1', '2']],
    ['centro', ['3', '5', '6']],
    ['derecha', ['4']],
  ] as const)('%s', (filtro, ids) => {
    expect(filtrarTitulares(titulares, filtro, mapa).map((x) => x.id)).toEqual(ids);
  });

  it('keeps every headline of unknown outlets under centro', () => {
    const desconocidos = [t('1', 'a'), t('2', 'b')];
    expect(filtrarTitulares(desconocidos, 'centro', new Map())).toHaveLength(2);
  });
});

describe('list cuts', () => {
  const siete = ['a', 'b', 'c', 'd', 'e', 'f', 'g'];
  it.each([
    [siete, false, 5, 2, true],
    [siete, true, 7, 0, true],
    [siete.slice(0, 5), false, 5, 0, false],
    [[], false, 0, 0, false],
  ])('%j all=%s shows %i and hides %i', (items, todos, visibles, ocultos, recortable) => {
    const c = cortar(items, 5, todos);
    expect([c.visibles.length, c.ocultos, c.recortable]).toEqual([visibles, ocultos, recortable]);
  });
});

describe('24-hour chart', () => {
  it.each([
    ['a full timeline', [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 20]],
    ['a missing timeline', null],
    ['an empty timeline', []],
    ['a short timeline', [3, 6]],
    ['a long timeline', [1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 50]],
  ])('has exactly twelve bars for %s', (_caso, timeline) => {
    const barras = barrasTimeline(timeline);
    expect(barras).toHaveLength(12);
    expect(barras[0].etiqueta).toBe('-24 h');
    expect(barras[11].etiqueta).toBe('ahora');
  });

  it('scales to the tallest shown bar with a floor of 4 percent', () => {
    expect(barrasTimeline([3, 6]).slice(0, 3).map((b) => [b.valor, b.altura])).toEqual([
      [3, 50],
      [6, 100],
      [0, 4],
    ]);
    // A thirteenth value is not drawn, so it does not flatten the twelve that are.
    expect(barrasTimeline([1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 50])[11].altura).toBe(100);
    expect(barrasTimeline([0, -2, Number.NaN]).every((b) => b.valor === 0 && b.altura === 4)).toBe(true);
  });
});

describe('related stories', () => {
  it('takes the first three others of the same region', () => {
    const historias = ['a', 'b', 'c', 'd', 'e', 'f'].map((id, i) => h({ id, region: i === 1 ? 'americas' : 'chile' }));
    expect(historiasRelacionadas(historias, historias[2]).map((x) => x.id)).toEqual(['a', 'd', 'e']);
    expect(historiasRelacionadas(historias, historias[1])).toEqual([]);
  });
});
