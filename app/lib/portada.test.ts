import { describe, expect, it } from 'vitest';
import { conjuntoRegion, filasDieta, historiasMostradas, mediosMasActivos, menciones, puntosCiegos, TARJETAS_PRIMER_CUADRO, tarjetasAConstruir, temasDe, vistaPortada } from './portada';
import type { Historia, Medio } from './tipos';
import { DIETA_VACIA } from './tipos';

const h = (id: string, o: Partial<Historia>): Historia => ({ id, fuentes: [], categoria: '', region: 'chile', subregion: 'nacional', blindspot: null, ...o }) as Historia;
const historias = [
  h('1', { fuentes: ['a', 'b'], categoria: 'Política' }),
  h('2', { fuentes: ['c'], categoria: 'Deportes', subregion: 'biobio', blindspot: 'izquierda' }),
  h('3', { fuentes: ['b', 'd'], categoria: 'Política', region: 'americas', subregion: 'latam' }),
  h('4', { fuentes: ['d'], categoria: 'Economía', region: 'internacional', subregion: 'europa', blindspot: 'derecha' }),
];
const favs = new Set(['b']);

describe('front page selection', () => {
  it.each([
    ['todas', 'todas', 'todos', ['1', '2', '3', '4']],
    ['todas', 'biobio', 'todos', ['1', '2', '3', '4']],
    ['chile', 'todas', 'todos', ['1', '2']],
    ['chile', 'biobio', 'todos', ['2']],
    ['favoritos', 'todas', 'todos', ['1', '3']],
    ['favoritos', 'todas', 'd', ['3']],
  ])('region %s, subregion %s, favourite %s', (region, sub, fav, ids) => {
    const conjunto = conjuntoRegion(historias, region, favs);
    expect(vistaPortada(conjunto, region, sub, fav).map((x) => x.id)).toEqual(ids);
  });

  it('builds topics in order of first appearance and filters by topic', () => {
    expect(temasDe(historias)).toEqual(['Política', 'Deportes', 'Economía']);
    expect(historiasMostradas(historias, 'Política').map((x) => x.id)).toEqual(['1', '3']);
    const muchas = Array.from({ length: 40 }, (_, i) => h(String(i), {}));
    expect(historiasMostradas(muchas, 'Todas')).toHaveLength(28);
  });

  it('keeps repeats among mentions and only favourites in the favourites region', () => {
    expect(menciones(historias, 'todas', favs)).toEqual(['a', 'b', 'c', 'b', 'd', 'd']);
    expect(menciones(historias, 'favoritos', favs)).toEqual(['b', 'b']);
    expect(puntosCiegos(historias).map((x) => x.id)).toEqual(['2', '4']);
  });

  it('groups the reading diet into three rows', () => {
    const filas = filasDieta({ ...DIETA_VACIA, total_lecturas: 8, izquierda: 1, centro_izquierda: 2, centro: 1, centro_derecha: 3, derecha: 1 });
    expect(filas.map((f) => [f.etiqueta, f.clase, f.cuenta, f.porcentaje])).toEqual([
      ['Izquierda', 'bias-left', 3, 38],
      ['Centro', 'bias-center', 1, 13],
      ['Derecha', 'bias-right', 4, 50],
    ]);
  });

  it('lists the five most active outlets of the selection', () => {
    const medios = 'abcdefg'.split('').map((s, i) => ({ slug: s, articulos_hoy: i, region: i % 2 ? 'chile' : 'americas', subregion: 'x', favorito: s === 'a' }) as Medio);
    expect(mediosMasActivos(medios, 'todas', 'todas').map((m) => m.slug)).toEqual(['g', 'f', 'e', 'd', 'c']);
    expect(mediosMasActivos(medios, 'chile', 'todas').map((m) => m.slug)).toEqual(['f', 'd', 'b']);
    expect(mediosMasActivos(medios, 'chile', 'y')).toEqual([]);
    expect(mediosMasActivos(medios, 'favoritos', 'todas').map((m) => m.slug)).toEqual(['a']);
  });
});

describe('cards built before the first frame', () => {
  const lista = Array.from({ length: 27 }, (_, i) => i);
  it.each([
    [lista, false, TARJETAS_PRIMER_CUADRO],
    [lista, true, 27],
    [lista.slice(0, 2), false, 2],
    [[], false, 0],
  ])('%#: %s cards, whole list %s', (entrada, completa, esperadas) => {
    const construidas = tarjetasAConstruir(entrada, completa);
    expect(construidas).toEqual(entrada.slice(0, esperadas));
  });
});
