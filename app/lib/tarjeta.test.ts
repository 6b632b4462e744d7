import { describe, expect, it } from 'vitest';
import { elegirTitular, enlacesTarjeta, textoMasMedios, textosTarjeta } from './tarjeta';
import type { Historia, Medio, Titular } from './tipos';

const t = (id: string, medio: string, o: Partial<Titular> = {}): Titular =>
  ({ id, medio, idioma: 'es', texto: `T ${id}`, texto_es: null, bajada: '', bajada_es: null, url: `https://${medio}/${id}`, formato: 'articulo', tiene_paywall: false, suscrito: false, ...o }) as Titular;

const h = (titulares: Titular[], o: Partial<Historia> = {}): Historia =>
  ({ id: 'h-1', titulo: 'Principal', titulo_es: null, entradilla: 'Entradilla', entradilla_es: null, resumen_ia: null, idioma: 'es', titulares, fuentes: [...new Set(titulares.map((x) => x.medio))], ...o }) as Historia;

const mapa = new Map<string, Medio>(
  ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i'].map((s) => [s, { slug: s, nombre: `Medio ${s}`, sesgo: 'derecha', idioma: 'pt' } as Medio]),
);

describe('lead headline', () => {
  it('takes the headline equal to the title, else the first', () => {
    const principal = t('2', 'b', { texto: 'Principal' });
    expect(elegirTitular(h([t('1', 'a'), principal])).titular).toBe(principal);
    const primero = t('1', 'a');
    expect(elegirTitular(h([primero, t('2', 'b')])).titular).toBe(primero);
    expect(elegirTitular(h([])).titular).toBeNull();
  });

  it('leads with the focused outlet, or falls back to the favourites rule when it has no headline', () => {
    const hist = h([t('1', 'a', { texto: 'Principal' }), t('2', 'b', { bajada: 'x' }), t('3', 'c')]);
    expect(elegirTitular(hist, 'c')).toEqual({ titular: hist.titulares[2], personalizado: true });
    expect(elegirTitular(hist, 'z', new Set(['b']))).toEqual({ titular: hist.titulares[1], personalizado: true });
    expect(elegirTitular(hist, 'z', new Set(['a']))).toEqual({ titular: hist.titulares[0], personalizado: false });
  });

  it('prefers a Spanish favourite headline with a lead', () => {
    const hist = h([
      t('1', 'a', { texto: 'Principal' }),
      t('2', 'b'),
      t('3', 'c', { idioma: 'en', bajada: 'lead' }),
      t('4', 'd', { bajada: 'bajada' }),
    ]);
    const favs = new Set(['b', 'c', 'd']);
    expect(elegirTitular(hist, null, favs).titular?.id).toBe('4');
    expect(elegirTitular(h(hist.titulares.slice(0, 3), { titulo: 'Principal' }), null, favs).titular?.id).toBe('3');
    expect(elegirTitular(h(hist.titulares.slice(0, 2), { titulo: 'Principal' }), null, favs).titular?.id).toBe('2');
  });
});

describe('outlet links', () => {
  const nueve = h('abcdefghi'.split('').map((s, i) => t(String(i), s)));

  it.each([
    [true, 7, 2, '+2 más'],
    [false, 5, 4, '+4 más'],
  ])('lead=%s shows %i chips and counts %i more', (lead, chips, mas, texto) => {
    const r = enlacesTarjeta(nueve, elegirTitular(nueve).titular, mapa, lead);
    expect(r.visibles).toHaveLength(chips);
    expect(r.mas).toBe(mas);
    expect(textoMasMedios(r.mas, r.otros)).toBe(texto);
  });

  it('keeps one link per outlet, the chosen headline first', () => {
    const hist = h([t('1', 'a'), t('2', 'b'), t('3', 'a'), t('4', 'x')]);
    const r = enlacesTarjeta(hist, hist.titulares[1], mapa, false);
    expect(r.enlaces.map((e) => [e.slug, e.nombre, e.sesgo])).toEqual([
      ['b', 'Medio b', 'derecha'],
      ['a', 'Medio a', 'derecha'],
      ['x', 'x', 'centro'],
    ]);
  });

  it('keeps only favourites and counts the others', () => {
    const hist = h('abcdef'.split('').map((s, i) => t(String(i), s)));
    const r = enlacesTarjeta(hist, hist.titulares[0], mapa, false, new Set(['b', 'c']));
    expect(r.enlaces.map((e) => e.slug)).toEqual(['b', 'c']);
    expect(textoMasMedios(r.mas, r.otros)).toBe('+4 otros medios');
    const uno = h('abc'.split('').map((s, i) => t(String(i), s)));
    const r1 = enlacesTarjeta(uno, uno.titulares[0], mapa, false, new Set(['b', 'c']));
    expect(textoMasMedios(r1.mas, r1.otros)).toBe('+1 otro medio');
    const ninguno = enlacesTarjeta(uno, uno.titulares[0], mapa, false, new Set(['z']));
    expect([ninguno.enlaces.length, ninguno.otros]).toEqual([3, 0]);
  });

  it('words the more chip for favourites and others together', () => {
    expect(textoMasMedios(2, 3)).toBe('+2 fav · +3 otros medios');
    expect(textoMasMedios(0, 0)).toBeNull();
  });
});

describe('card texts', () => {
  it('uses the story texts without a custom lead', () => {
    const hist = h([], { titulo_es: 'Título ES', resumen_ia: null, entradilla_es: '', entradilla: 'Entradilla' });
    expect(textosTarjeta(hist, { titular: null, personalizado: false }, mapa)).toEqual({
      idioma: 'es',
      titulo: 'Título ES',
      traducido: true,
      extracto: 'Entradilla',
      href: '/historia/?id=h-1',
    });
  });

  it('uses the custom headline and adds the outlet to the address', () => {
    const tt = t('9', 'b', { idioma: '', texto: 'Orig', bajada: '', bajada_es: null });
    const hist = h([tt], { id: 'h 2', resumen_ia: 'Resumen IA' });
    expect(textosTarjeta(hist, { titular: tt, personalizado: true }, mapa)).toEqual({
      idioma: 'pt',
      titulo: 'Orig',
      traducido: false,
      extracto: 'Resumen IA',
      href: '/historia/?id=h%202&medio=b',
    });
  });
});
