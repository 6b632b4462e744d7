'use client';

import type { Ajustes } from '../lib/tipos';
import { REGIONES } from '../lib/vocabulario';
import { alternarRegion, REFRESCO_POR_DEFECTO, RETENCION_POR_DEFECTO } from '../lib/ajustes';
import { CampoNumero } from './CampoNumero';

export function PanelRegiones({
  form,
  dbSizeKb,
  syncing,
  cambiar,
  onPurgar,
  onSincronizar,
}: {
  form: Ajustes;
  dbSizeKb: number;
  syncing: boolean;
  cambiar: (parcial: Partial<Ajustes>) => void;
  onPurgar: () => void;
  onSincronizar: () => void;
}) {
  const regiones = form.active_regions ?? [];
  return (
    <section className="panel settings-panel" aria-labelledby="ajustes-regiones">
      <div className="settings-panel-head">
        <div>
          <h2 id="ajustes-regiones" className="panel-head">
            Regiones y ahorro de espacio
          </h2>
          <p className="note">
            Ventana deslizante automática: guarda solo metadatos de los últimos días para mantener SQLite rápido y
            liviano.
          </p>
        </div>
        <span className="pill neutral">Base local actual: {dbSizeKb} KB</span>
      </div>

      <div className="settings-stack">
        <div className="form-row">
          <span className="form-label" id="ajustes-bloques">
            Bloques geográficos a sincronizar
          </span>
          <div className="chips" role="group" aria-labelledby="ajustes-bloques">
            {REGIONES.filter((r) => r.id !== 'todas').map((r) => (
              <button
                key={r.id}
                type="button"
                className="chip"
                aria-pressed={regiones.includes(r.id)}
                onClick={() => cambiar({ active_regions: alternarRegion(regiones, r.id) })}
              >
                {r.etiqueta}
              </button>
            ))}
          </div>
        </div>

        <div className="form-grid">
          <CampoNumero
            id="ajustes-retencion"
            etiqueta="Días de retención (purga automática)"
            valor={form.retention_days}
            min={1}
            max={30}
            porDefecto={RETENCION_POR_DEFECTO}
            onCambio={(n) => cambiar({ retention_days: n })}
          />
          <CampoNumero
            id="ajustes-refresco"
            etiqueta="Actualización automática (minutos)"
            valor={form.auto_refresh_min}
            min={5}
            max={180}
            porDefecto={REFRESCO_POR_DEFECTO}
            onCambio={(n) => cambiar({ auto_refresh_min: n })}
          />
        </div>

        <div className="settings-actions">
          <button type="button" className="btn" onClick={onPurgar}>
            🧹 Limpiar noticias antiguas ahora
          </button>
          <button type="button" className="btn" disabled={syncing} onClick={onSincronizar}>
            ↻ Sincronizar ahora
          </button>
        </div>
      </div>
    </section>
  );
}
