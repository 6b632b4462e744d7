'use client';

import { useMemo, useState } from 'react';
import { useMirvale } from '../lib/estado';
import { contar } from '../lib/numero';
import { FORMATOS, REGIONES, SESGOS } from '../lib/vocabulario';
import { FILTROS_INICIALES, filtrarMedios, mediosDeRegion, type FiltrosFuentes } from '../lib/fuentes';
import { SubregionBar } from '../components/SubregionBar';
import { AgregarMedio } from './AgregarMedio';
import { FilaMedio } from './FilaMedio';
import { useAsistente } from './useAsistente';

/** A row of small chips: "todos" first, then one chip per option; exactly one is pressed. */
function GrupoChips({
  etiqueta,
  todos,
  opciones,
  valor,
  onChange,
}: {
  etiqueta: string;
  todos: string;
  opciones: { id: string; texto: string }[];
  valor: string;
  onChange: (id: string) => void;
}) {
  return (
    <div className="chips" role="group" aria-label={etiqueta}>
      {[{ id: 'todos', texto: todos }, ...opciones].map((o) => (
        <button
          key={o.id}
          type="button"
          className="chip chip-sm"
          aria-pressed={valor === o.id}
          onClick={() => onChange(o.id)}
        >
          {o.texto}
        </button>
      ))}
    </div>
  );
}

export default function FuentesPage() {
  const { medios, discoverOutlet, agregarMedio, showToast } = useMirvale();
  const [filtros, setFiltros] = useState<FiltrosFuentes>(FILTROS_INICIALES);
  const [porBorrar, setPorBorrar] = useState<string | null>(null);
  const asistente = useAsistente(discoverOutlet, agregarMedio, showToast);

  const filtrar = (c: Partial<FiltrosFuentes>) => setFiltros((f) => ({ ...f, ...c }));
  const mostrados = useMemo(() => filtrarMedios(medios, filtros), [medios, filtros]);
  const deRegion = useMemo(() => mediosDeRegion(medios, filtros.region), [medios, filtros.region]);
  const favoritos = medios.filter((m) => m.favorito).length;
  const suscritos = medios.filter((m) => m.suscrito).length;
  const abierto = asistente.estado.abierto;

  return (
    <>
      <div className="page-head page-head-row">
        <div>
          <p className="kicker">Directorio global, regional y suscripciones</p>
          <h1 className="page-title">Fuentes de Chile (nacional y regiones) y el Mundo</h1>
          <p className="page-sub">
            {contar(medios.length, 'medio', 'medios')} de prensa, radio, TV y YouTube en Chile, Américas, Europa, Medio Oriente, África,
            Asia y Oceanía. Haz clic en <b>Iniciar sesión</b> una vez en tus medios con paywall y tu sesión quedará
            guardada localmente.
          </p>
        </div>
        <button
          type="button"
          className={abierto ? 'btn' : 'btn btn-primary'}
          aria-expanded={abierto}
          onClick={asistente.alternarPanel}
        >
          {abierto ? 'Cerrar formulario' : '+ Agregar medio propio'}
        </button>
      </div>

      {abierto ? <AgregarMedio asistente={asistente} /> : null}

      <div className="filters">
        <input
          className="search-field"
          type="search"
          aria-label="Buscar medios"
          placeholder="Buscar por nombre, región, país o propietario…"
          value={filtros.busqueda}
          onChange={(e) => filtrar({ busqueda: e.target.value })}
        />
        <div className="chips" role="group" aria-label="Filtrar por región">
          {REGIONES.map((r) => (
            <button
              key={r.id}
              type="button"
              className="chip"
              aria-pressed={filtros.region === r.id}
              onClick={() => filtrar({ region: r.id, subregion: 'todas' })}
            >
              {r.etiqueta} <span className="chip-count">({mediosDeRegion(medios, r.id).length})</span>
            </button>
          ))}
          <button
            type="button"
            className="chip"
            aria-pressed={filtros.soloFavoritos}
            onClick={() => filtrar({ soloFavoritos: !filtros.soloFavoritos })}
          >
            ⭐ Favoritos <span className="chip-count">({favoritos})</span>
          </button>
          <button
            type="button"
            className="chip"
            aria-pressed={filtros.soloSuscritos}
            onClick={() => filtrar({ soloSuscritos: !filtros.soloSuscritos })}
          >
            ✓ Mis suscripciones <span className="chip-count">({suscritos})</span>
          </button>
        </div>
        {filtros.region !== 'todas' ? (
          <SubregionBar
            region={filtros.region}
            subregion={filtros.subregion}
            onChange={(id) => filtrar({ subregion: id })}
            items={deRegion}
          />
        ) : null}
        <GrupoChips
          etiqueta="Filtrar por formato"
          todos="Todos los formatos"
          opciones={FORMATOS.map((f) => ({ id: f.clave, texto: `${f.icono} ${f.etiqueta}` }))}
          valor={filtros.formato}
          onChange={(formato) => filtrar({ formato })}
        />
        <GrupoChips
          etiqueta="Filtrar por sesgo"
          todos="Todos los sesgos"
          opciones={SESGOS.map((s) => ({ id: s.clave, texto: s.etiqueta }))}
          valor={filtros.sesgo}
          onChange={(sesgo) => filtrar({ sesgo })}
        />
        <p className="count-note" aria-live="polite">
          Mostrando {mostrados.length} de {contar(medios.length, 'medio', 'medios')}
        </p>
      </div>

      <ul className="source-list" aria-label="Medios">
        {mostrados.map((m) => (
          <FilaMedio
            key={m.slug}
            medio={m}
            confirmando={porBorrar === m.slug}
            onPedirBorrado={() => setPorBorrar(m.slug)}
            onCancelarBorrado={() => setPorBorrar(null)}
          />
        ))}
      </ul>
    </>
  );
}
