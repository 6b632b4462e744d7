import type { FilaConteo } from '../lib/calculos';

/** Segmented bar of counted rows; draws nothing when nothing was counted. */
export function BiasBar({ filas, total, thick = false }: { filas: FilaConteo[]; total: number; thick?: boolean }) {
  if (!total) return null;
  const etiqueta = filas.map((f) => `${f.etiqueta} ${f.porcentaje}%`).join(', ');
  return (
    <div className={thick ? 'bias-bar thick' : 'bias-bar'} role="img" aria-label={etiqueta}>
      {filas
        .filter((f) => f.cuenta > 0)
        .map((f) => (
          <span
            key={f.clave}
            className={f.clase}
            style={{ width: `${(f.cuenta / total) * 100}%` }}
            title={`${f.etiqueta}: ${f.porcentaje}% (${f.cuenta})`}
          />
        ))}
    </div>
  );
}

export function BiasLegend({ filas, mostrarCuenta = true }: { filas: FilaConteo[]; mostrarCuenta?: boolean }) {
  return (
    <div className="bias-legend">
      {filas.map((f) => (
        <span key={f.clave} className="bias-legend-item">
          <span className={`dot ${f.clase}`} aria-hidden="true" />
          {f.etiqueta} <b>{f.porcentaje}%</b>
          {mostrarCuenta ? ` (${f.cuenta})` : null}
        </span>
      ))}
    </div>
  );
}
