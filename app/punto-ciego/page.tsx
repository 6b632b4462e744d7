'use client';

import { useMemo, useState } from 'react';
import { useMirvale } from '../lib/estado';
import { REGIONES } from '../lib/vocabulario';
import { slugsFavoritos } from '../lib/portada';
import { cifrasPuntoCiego, listaPuntoCiego } from '../lib/listas';
import { ListaHistorias } from '../components/ListaHistorias';
import { GrupoChips } from '../components/GrupoChips';
import { Cifra } from '../components/Cifra';

const LADOS = [
  { id: 'todos', etiqueta: 'Todos los puntos ciegos' },
  { id: 'izquierda', etiqueta: 'Sin cobertura de izquierda' },
  { id: 'derecha', etiqueta: 'Sin cobertura de derecha' },
];

export default function PuntoCiegoPage() {
  const { historias, medios, mediosMap, regionActiva, setRegionActiva } = useMirvale();
  const [sideFilter, setSideFilter] = useState('todos');
  const favoritos = useMemo(() => slugsFavoritos(medios), [medios]);
  const cifras = useMemo(() => cifrasPuntoCiego(historias), [historias]);
  const lista = useMemo(
    () => listaPuntoCiego(historias, regionActiva, sideFilter, favoritos),
    [historias, regionActiva, sideFilter, favoritos],
  );

  return (
    <>
      <div className="page-head">
        <p className="kicker">Punto ciego · Blindspot</p>
        <h1 className="page-title">Las historias que solo cubre un lado</h1>
        <p className="page-sub">
          Se marca automáticamente un punto ciego cuando 3 o más medios cubren una historia, al menos 2 pertenecen a un
          extremo del espectro y el lado opuesto tiene 0 % de cobertura.
        </p>
      </div>

      <div className="stat-grid blindspot-figures">
        <Cifra numero={cifras.activos} etiqueta="Puntos ciegos activos" />
        <Cifra numero={cifras.sinIzquierda} etiqueta="Sin cobertura de izquierda" />
        <Cifra numero={cifras.sinDerecha} etiqueta="Sin cobertura de derecha" />
        <Cifra numero={cifras.analizadas} etiqueta="Historias analizadas" />
      </div>

      <GrupoChips
        etiqueta="Región"
        className="chips region-chips"
        opciones={REGIONES}
        elegida={regionActiva}
        onElegir={setRegionActiva}
      />
      <GrupoChips etiqueta="Lado sin cobertura" opciones={LADOS} elegida={sideFilter} onElegir={setSideFilter} pequenos />

      <ListaHistorias
        historias={lista}
        mediosMap={mediosMap}
        vacio="No se detectaron puntos ciegos con este filtro. Recuerda que el punto ciego aparece cuando varios medios coinciden en una misma historia y un lado la omite por completo."
      />
    </>
  );
}
