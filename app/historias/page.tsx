'use client';

import { useMemo, useState } from 'react';
import { useMirvale } from '../lib/estado';
import { contar } from '../lib/numero';
import { FORMATOS, REGIONES } from '../lib/vocabulario';
import { conjuntoRegion, slugsFavoritos } from '../lib/portada';
import { vistaHistorias } from '../lib/listas';
import { ListaHistorias } from '../components/ListaHistorias';
import { SubregionBar } from '../components/SubregionBar';
import { GrupoChips } from '../components/GrupoChips';

const OPCIONES_FORMATO = [
  { id: 'todos', etiqueta: 'Todos los formatos' },
  ...['prensa', 'digital', 'radio', 'tv'].map((clave) => {
    const f = FORMATOS.find((x) => x.clave === clave)!;
    return { id: clave, etiqueta: `${f.icono} ${f.etiqueta}` };
  }),
];

export default function HistoriasPage() {
  const { historias, medios, mediosMap, regionActiva, setRegionActiva, subregionActiva, setSubregionActiva } =
    useMirvale();
  const [onlyFavorites, setOnlyFavorites] = useState(false);
  const [onlyComparable, setOnlyComparable] = useState(false);
  const [onlyBlindspot, setOnlyBlindspot] = useState(false);
  const [onlyAccessible, setOnlyAccessible] = useState(false);
  const [formatFilter, setFormatFilter] = useState('todos');

  const favoritos = useMemo(() => slugsFavoritos(medios), [medios]);
  const conjunto = useMemo(() => conjuntoRegion(historias, regionActiva, favoritos), [historias, regionActiva, favoritos]);
  const vista = useMemo(
    () =>
      vistaHistorias(historias, {
        region: regionActiva,
        subregion: subregionActiva,
        favoritos,
        onlyFavorites,
        onlyComparable,
        onlyBlindspot,
        onlyAccessible,
        formatFilter,
      }),
    [historias, regionActiva, subregionActiva, favoritos, onlyFavorites, onlyComparable, onlyBlindspot, onlyAccessible, formatFilter],
  );

  const interruptores: [string, boolean, (v: boolean) => void][] = [
    ['⭐ Solo mis favoritos', onlyFavorites, setOnlyFavorites],
    ['Solo comparables (2+ medios)', onlyComparable, setOnlyComparable],
    ['◆ Solo punto ciego', onlyBlindspot, setOnlyBlindspot],
    ['✓ Gratuitas o con mi suscripción', onlyAccessible, setOnlyAccessible],
  ];

  return (
    <>
      <div className="page-head">
        <p className="kicker">Explorar cobertura</p>
        <h1 className="page-title">Todas las historias</h1>
        <p className="page-sub">
          Filtra por región de Chile, continente, tipo de medio (prensa, radio, TV), cobertura multimedio o punto ciego.
        </p>
      </div>

      <GrupoChips
        etiqueta="Región"
        className="chips region-chips"
        opciones={REGIONES}
        elegida={regionActiva}
        onElegir={setRegionActiva}
      />

      {regionActiva !== 'todas' ? (
        <SubregionBar region={regionActiva} subregion={subregionActiva} onChange={setSubregionActiva} items={conjunto} />
      ) : null}

      <div className="chips" role="group" aria-label="Filtros avanzados">
        {interruptores.map(([etiqueta, activo, cambiar]) => (
          <button key={etiqueta} type="button" className="chip chip-sm" aria-pressed={activo} onClick={() => cambiar(!activo)}>
            {etiqueta}
          </button>
        ))}
        <GrupoChips
          etiqueta="Formato"
          className="chips chips-inline"
          opciones={OPCIONES_FORMATO}
          elegida={formatFilter}
          onElegir={setFormatFilter}
          pequenos
        />
      </div>

      <p className="count-note list-note">
        Mostrando {vista.length} de {contar(historias.length, 'historia', 'historias')}
      </p>
      <ListaHistorias
        historias={vista}
        mediosMap={mediosMap}
        vacio="Ninguna historia coincide con estos filtros. Prueba ampliando la zona o desactivando alguno de los filtros."
      />
    </>
  );
}
