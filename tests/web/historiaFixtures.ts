// The news day with one more outlet on its first story: a long name, English and a paywall, so that
// its chip on the story page carries every mark a chip can carry.
import type { Snapshot } from '../../app/lib/tipos';
import { diaDeNoticias, medio, titular } from './fixtures';

export const HISTORIA_LARGA = 'h-000000000001';

export function conMedioLargo(ahora: number): Snapshot {
  const dia = diaDeNoticias(ahora);
  const nyt = medio('the-new-york-times', {
    nombre: 'The New York Times',
    siglas: 'NYT',
    pais: 'Estados Unidos',
    region: 'americas',
    subregion: 'norteamerica',
    idioma: 'en',
    formato: 'prensa',
    sesgo: 'centro-izquierda',
    propiedad: 'familiar',
    propietario: 'The New York Times Company',
    tiene_paywall: true,
  });
  const historias = dia.historias.map((h) =>
    h.id !== HISTORIA_LARGA
      ? h
      : {
          ...h,
          fuentes: [...h.fuentes, nyt.slug],
          medios_count: h.medios_count + 1,
          articulos: h.articulos + 1,
          titulares: [
            ...h.titulares,
            titular('a6', nyt.slug, { idioma: 'en', texto: 'Chile passes its pension overhaul', tiene_paywall: true }),
          ],
        },
  );
  return { ...dia, medios: [...dia.medios, nyt], historias };
}
