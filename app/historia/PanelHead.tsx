import type { ReactNode } from 'react';

/** A data panel's head: its title with the English subtitle, a description and an aside on the right. */
export function PanelHead({
  id,
  etiqueta,
  subtitulo,
  descripcion,
  derecha,
}: {
  id: string;
  etiqueta: string;
  subtitulo: string;
  descripcion?: string;
  derecha?: ReactNode;
}) {
  return (
    <div className="panel-head-row">
      <div>
        <h2 id={`titulo-${id}`} className="panel-head">
          {etiqueta} <small className="panel-sub">{subtitulo}</small>
        </h2>
        {descripcion ? <p className="note">{descripcion}</p> : null}
      </div>
      {derecha ?? null}
    </div>
  );
}
