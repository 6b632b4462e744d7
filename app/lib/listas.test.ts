import { describe, expect, it } from 'vitest';
import { buscar, cifrasPuntoCiego, listaPuntoCiego, vistaHistorias, type FiltrosHistorias } from './listas';
import type { Historia, Medio, Titular } from './tipos';

const t = (medio: string, o: Partial<Titular> = {}): Titular =>
  ({ id: `${medio}-1`, medio, texto: '', tiene_paywall: false, suscrito: false, ...o }) as Titular;

function h(id: string, o: Partial<Historia> = {}): Historia {
  const fuentes = o.fuentes ?? ['a'];
  return {
    id,
    titulo: id,
    entradilla: '',
    categoria: 'Política',
    region: 'chile',
    subregion: 'nacional',
    medios_count: fuentes.length,
    blindspot: null,
    formatos: ['digital'],
    fuentes,
    titulares: fuentes.map((s) => t(s)),
    ...o,
  } as Historia;
}

// The favourite outlet is "fav".
const historias = [
  h('santiago', { fuentes: ['a', 'b', 'c'], blindspot: 'izquierda', formatos: ['prensa', 'tv'] }),
  h('valdivia', { subregion: 'sur', fuentes: ['fav'], formatos: ['radio'] }),
  h('temuco', { subregion: 'sur', fuentes: ['a', 'b'], titulares: [t('a', { tiene_paywall: true }), t('b', { tiene_paywall: true })] }),
  h('lima', { region: 'americas', subregion: 'latam', fuentes: ['fav', 'x', 'y'], blindspot: 'derecha' }),
  h('paris', { region: 'internacional', subregion: 'europa', fuentes: ['z', 'w'], titulares: [t('z', { tiene_paywall: true, suscrito: true })] }),
];

const base: FiltrosHistorias = {
  region: 'todas',
  subregion: 'todas',
  favoritos: new Set(['fav']),
  onlyFavorites: false,
  onlyComparable: false,
  onlyBlindspot: false,
  onlyAccessible: false,
  formatFilter: 'todos',
};

describe('all-stories filters', () => {
  it.each<[string, Partial<FiltrosHistorias>, string[]]>([
    ['nothing chosen', {}, ['santiago', 'valdivia', 'temuco', 'lima', 'paris']],
    ['a region', { region: 'chile' }, ['santiago', 'valdivia', 'temuco']],
    ['a region and its subregion', { region: 'chile', subregion: 'sur' }, ['valdivia', 'temuco']],
    ['a subregion left over from another region is ignored for "todas"', { subregion: 'sur' }, ['santiago', 'valdivia', 'temuco', 'lima', 'paris']],
    ['the favourites region', { region: 'favoritos', subregion: 'sur' }, ['valdivia', 'lima']],
    ['only favourites', { region: 'chile', onlyFavorites: true }, ['valdivia']],
    ['only comparable', { onlyComparable: true }, ['santiago', 'temuco', 'lima', 'paris']],
    ['only blindspots', { onlyBlindspot: true }, ['santiago', 'lima']],
    ['comparable and blindspots together', { onlyBlindspot: true, onlyComparable: true }, ['santiago', 'lima']],
    ['one format', { formatFilter: 'tv' }, ['santiago']],
    ['free or subscribed only', { onlyAccessible: true }, ['santiago', 'valdivia', 'lima', 'paris']],
    ['filters that exclude everything', { region: 'americas', formatFilter: 'radio' }, []],
  ])('%s', (_caso, cambios, ids) => {
    expect(vistaHistorias(historias, { ...base, ...cambios }).map((x) => x.id)).toEqual(ids);
  });
});

describe('blindspots', () => {
  it('counts over every story whatever the filters', () => {
    expect(cifrasPuntoCiego(historias)).toEqual({ activos: 2, sinIzquierda: 1, sinDerecha: 1, analizadas: 5 });
    expect(cifrasPuntoCiego([])).toEqual({ activos: 0, sinIzquierda: 0, sinDerecha: 0, analizadas: 0 });
  });

  it.each([
    ['todas', 'todos', ['santiago', 'lima']],
    ['todas', 'izquierda', ['santiago']],
    ['todas', 'derecha', ['lima']],
    ['chile', 'todos', ['santiago']],
    ['chile', 'derecha', []],
    ['favoritos', 'todos', ['lima']],
  ])('region %s, side %s', (region, lado, ids) => {
    expect(listaPuntoCiego(historias, region, lado, new Set(['fav'])).map((x) => x.id)).toEqual(ids);
  });
});

describe('local search', () => {
  const hs = [
    h('h1', { titulo: 'Temporal en Valparaíso', region: 'chile' }),
    h('h2', { titulo: 'Elecciones', region: 'americas', entradilla: 'Votó VALPARAISO' }),
    h('h3', { titulo: 'Sin relación', region: 'internacional', titulo_es: 'Valparaíso traducido', titulares: [t('a', { texto: 'Nada', texto_es: 'Valparaíso' })] }),
    h('h4', { titulo: 'Otra', region: 'internacional', categoria: 'Economía', titulares: [t('a', { texto: 'Puerto de valparaiso' })] }),
  ];
  const medios = [
    { slug: 'm1', nombre: 'Radio BíoBío', pais: 'Chile', propietario: 'Familia', descripcion: '', formato: 'radio' },
    { slug: 'm2', nombre: 'El Mercurio de Valparaíso', pais: 'Chile', propietario: 'Edwards', descripcion: '', formato: 'prensa' },
  ] as Medio[];

  it.each(['valparaiso', 'Valparaíso', 'VALPARAÍSO', '  valparaíso  '])('finds the same results for %j', (q) => {
    const r = buscar(hs, medios, q)!;
    expect(r.historias.map((x) => x.id)).toEqual(['h1', 'h2', 'h4']);
    expect(r.medios.map((x) => x.slug)).toEqual(['m2']);
    expect(r.consulta).toBe(q.trim());
  });

  it('matches a story by its region id and an outlet by its format', () => {
    expect(buscar(hs, medios, 'chile')!.historias.map((x) => x.id)).toEqual(['h1']);
    expect(buscar(hs, medios, 'biobio')!.medios.map((x) => x.slug)).toEqual(['m1']);
    expect(buscar(hs, medios, 'RADIO')!.medios.map((x) => x.slug)).toEqual(['m1']);
  });

  it('searches nothing for blanks, and finds nothing for an unknown word', () => {
    expect(buscar(hs, medios, '')).toBeNull();
    expect(buscar(hs, medios, ' \t ')).toBeNull();
    expect(buscar(hs, medios, 'zzz')).toEqual({ consulta: 'zzz', historias: [], medios: [] });
  });
});
