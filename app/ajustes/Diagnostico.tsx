'use client';

import type { SyncStats } from '../lib/tipos';
import { diagnostico } from '../lib/ajustes';

export function Diagnostico({ stats }: { stats: SyncStats }) {
  const { resumen, errores } = diagnostico(stats);
  const total = stats.errores?.length ?? 0;
  return (
    <section className="panel settings-panel" aria-labelledby="ajustes-diagnostico">
      <h2 id="ajustes-diagnostico" className="panel-head">
        Diagnóstico de última sincronización
      </h2>
      <p>{resumen}</p>
      {total > 0 && (
        <div className="callout">
          <div className="callout-title">Feeds con error temporal ({total})</div>
          <p className="note diagnostico-errores">{errores.join(' · ')}</p>
        </div>
      )}
    </section>
  );
}
