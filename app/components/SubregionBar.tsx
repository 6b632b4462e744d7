'use client';

import { SUBREGIONES } from '../lib/vocabulario';

const TITULOS: Record<string, string> = {
  chile: 'Zonas de Chile',
  americas: 'Subregiones de Américas',
  internacional: 'Regiones del Mundo',
};

export function SubregionBar({
  region,
  subregion,
  onChange,
  items = [],
}: {
  region: string;
  subregion: string;
  onChange: (id: string) => void;
  /** Whatever is counted per subregion: stories on the story lists, outlets on the sources page. */
  items?: readonly { subregion: string }[];
}) {
  const entradas = SUBREGIONES[region];
  if (!entradas) return null;
  const titulo = TITULOS[region];
  return (
    <div className="subregion-bar" role="group" aria-label={titulo}>
      <span className="subregion-label">{titulo}</span>
      {entradas.map((e) => {
        const n = e.id === 'todas' ? items.length : items.filter((h) => h.subregion === e.id).length;
        return (
          <button
            key={e.id}
            type="button"
            className="subchip"
            aria-pressed={subregion === e.id}
            onClick={() => onChange(e.id)}
          >
            {e.etiqueta} <span className="chip-count">({n})</span>
          </button>
        );
      })}
    </div>
  );
}
