'use client';

import type { Ajustes, CliStatus } from '../lib/tipos';
import { LMSTUDIO_URL_POR_DEFECTO, OLLAMA_URL_POR_DEFECTO, PROVEEDORES_IA, type ProveedorIa } from '../lib/vocabulario';
import {
  BASE_URL_EJEMPLO,
  esfuerzoActivo,
  esfuerzosDe,
  estadoHerramienta,
  presetActivo,
  proveedorActual,
  proveedorListo,
  sugerenciasModelo,
  textoActivo,
} from '../lib/ajustes';

export type Estado = { tono: 'ok' | 'error' | 'progreso'; texto: string } | null;

const TITULO_ESTADO: Record<'ok' | 'error' | 'progreso', string> = {
  ok: '✓ Listo',
  error: '⚠️ Error de conexión',
  progreso: '⏳ En progreso',
};

const MAX_CHIPS_DETECTADOS = 8;

export function PanelIa({
  form,
  guardados,
  cli,
  detectados,
  detectando,
  probando,
  guardando,
  mostrarClave,
  estado,
  cambiar,
  onElegirProveedor,
  onMostrarClave,
  onDetectar,
  onProbar,
  onConectar,
}: {
  form: Ajustes;
  guardados: Ajustes;
  cli: CliStatus | null;
  detectados: string[];
  detectando: boolean;
  probando: boolean;
  guardando: boolean;
  mostrarClave: boolean;
  estado: Estado;
  cambiar: (parcial: Partial<Ajustes>) => void;
  onElegirProveedor: (p: ProveedorIa) => void;
  onMostrarClave: () => void;
  onDetectar: () => void;
  onProbar: () => void;
  onConectar: () => void;
}) {
  const actual = proveedorActual(form.ai_provider);
  const herramienta = estadoHerramienta(cli, actual);
  const instalada = !!herramienta?.installed;
  const sugerencias = sugerenciasModelo(detectados, actual);
  const esLocal = actual.id === 'ollama' || actual.id === 'lmstudio';
  const urlLocal = actual.id === 'ollama' ? 'ollama_url' : 'lmstudio_url';

  return (
    <section className="panel settings-panel" aria-labelledby="ajustes-ia">
      <div className="settings-panel-head">
        <div>
          <h2 id="ajustes-ia" className="panel-head">
            Conexiones IA (Suscripciones autónomas, APIs y Local)
          </h2>
          <p className="note">
            Elige el proveedor, selecciona un modelo económico para cuidar tu cuota y ajusta el nivel de razonamiento
            en la barra.
          </p>
        </div>
        <span className="pill neutral ai-activo">{textoActivo(guardados)}</span>
      </div>

      <div className="provider-grid" role="group" aria-label="Elegir proveedor de IA">
        {PROVEEDORES_IA.map((p) => {
          const activo = form.ai_provider === p.id;
          return (
            <button
              key={p.id}
              type="button"
              className={`provider-card${activo ? ' active' : ''}`}
              aria-pressed={activo}
              onClick={() => onElegirProveedor(p)}
            >
              <strong>{p.short}</strong>
              <span className="provider-right">
                {proveedorListo(p, form, cli) && <span className="provider-dot ready" title="Detectado y listo" />}
                <span className="provider-badge">{p.badge}</span>
              </span>
            </button>
          );
        })}
      </div>

      <div className="ai-config-box">
        <div className="ai-config-head">
          <h3 className="section-title">{actual.label}</h3>
          {actual.group === 'autonomous' && (
            <span className={`pill ${instalada ? 'sub-ok' : 'neutral'}`} title={herramienta?.path || 'No detectado'}>
              {instalada ? '✓ Motor detectado en tu PC' : 'No detectado todavía'}
            </span>
          )}
        </div>
        <p className="note">{actual.hint}</p>

        {actual.modelPresets && (
          <div className="form-row">
            <span className="form-label">Elige el modelo (cuida tu cuota de tokens)</span>
            <div className="preset-list">
              {actual.modelPresets.map((m) => (
                <button
                  key={m.id}
                  type="button"
                  className="preset-btn"
                  aria-pressed={presetActivo(form, actual) === m.id}
                  onClick={() => cambiar({ ai_model: m.id })}
                >
                  <b>{m.label}</b>
                  <span className="preset-desc">{m.desc}</span>
                </button>
              ))}
            </div>
          </div>
        )}

        {actual.id !== 'none' && (
          <div className="form-row">
            <label htmlFor="ajustes-modelo" className="form-label">
              ID del modelo
            </label>
            <input
              id="ajustes-modelo"
              className="search-field"
              list="ajustes-modelos"
              value={form.ai_model}
              placeholder={actual.defaultModel || 'nombre-del-modelo'}
              autoComplete="off"
              spellCheck={false}
              onChange={(e) => cambiar({ ai_model: e.target.value })}
            />
            <datalist id="ajustes-modelos">
              {sugerencias.map((s) => (
                <option key={s} value={s} />
              ))}
            </datalist>
          </div>
        )}

        {actual.supportsEffort && (
          <div className="form-row">
            <span className="form-label">Nivel de razonamiento (elige Bajo para ahorrar tokens)</span>
            <div className="effort-bar" role="group" aria-label="Nivel de razonamiento">
              {esfuerzosDe(actual).map((e) => (
                <button
                  key={e.id}
                  type="button"
                  className="effort-seg"
                  aria-pressed={esfuerzoActivo(form, actual) === e.id}
                  onClick={() => cambiar({ ai_reasoning_effort: e.id })}
                >
                  <b>{e.label}</b>
                  <span className="effort-desc">{e.desc}</span>
                </button>
              ))}
            </div>
          </div>
        )}

        {actual.group === 'cloud' && (
          <div className="form-row">
            <label htmlFor="ajustes-clave" className="form-label">
              Clave API de {actual.short} (cifrada solo en este PC)
            </label>
            <div className="input-action-row">
              <input
                id="ajustes-clave"
                className="search-field"
                type={mostrarClave ? 'text' : 'password'}
                value={form.ai_api_key}
                placeholder={actual.keyPlaceholder || 'Tu API Key'}
                autoComplete="off"
                spellCheck={false}
                onChange={(e) => cambiar({ ai_api_key: e.target.value })}
              />
              <button type="button" className="btn btn-sm" onClick={onMostrarClave}>
                {mostrarClave ? 'Ocultar' : 'Mostrar'}
              </button>
            </div>
          </div>
        )}

        {BASE_URL_EJEMPLO[actual.id] && (
          <div className="form-row">
            <label htmlFor="ajustes-base" className="form-label">
              Base URL personalizada (opcional)
            </label>
            <input
              id="ajustes-base"
              className="search-field"
              value={form.ai_base_url}
              placeholder={BASE_URL_EJEMPLO[actual.id]}
              autoComplete="off"
              spellCheck={false}
              onChange={(e) => cambiar({ ai_base_url: e.target.value })}
            />
          </div>
        )}

        {esLocal && (
          <div className="form-row">
            <label htmlFor="ajustes-local" className="form-label">
              {actual.id === 'ollama' ? 'URL de Ollama local' : 'URL del servidor local de LM Studio'}
            </label>
            <div className="input-action-row">
              <input
                id="ajustes-local"
                className="search-field"
                value={form[urlLocal]}
                placeholder={actual.id === 'ollama' ? OLLAMA_URL_POR_DEFECTO : LMSTUDIO_URL_POR_DEFECTO}
                autoComplete="off"
                spellCheck={false}
                onChange={(e) =>
                  cambiar(urlLocal === 'ollama_url' ? { ollama_url: e.target.value } : { lmstudio_url: e.target.value })
                }
              />
              <button type="button" className="btn btn-sm" disabled={detectando} onClick={onDetectar}>
                {detectando ? 'Buscando…' : '🔍 Detectar modelos'}
              </button>
            </div>
            {detectados.length > 0 && (
              <div className="chips" role="group" aria-label="Modelos detectados">
                {detectados.slice(0, MAX_CHIPS_DETECTADOS).map((nombre) => (
                  <button
                    key={nombre}
                    type="button"
                    className="chip chip-sm"
                    aria-pressed={form.ai_model === nombre}
                    onClick={() => cambiar({ ai_model: nombre })}
                  >
                    {nombre}
                  </button>
                ))}
              </div>
            )}
          </div>
        )}

        <div className="settings-actions">
          <button type="submit" className="btn btn-primary" disabled={guardando}>
            {guardando ? 'Guardando…' : `💾 Guardar y usar ${actual.short}`}
          </button>
          {actual.id !== 'none' && (
            <button type="button" className="btn" disabled={probando} onClick={onProbar}>
              {probando ? 'Probando…' : '⚡ Probar conexión'}
            </button>
          )}
          {actual.group === 'autonomous' && (
            <button type="button" className="btn btn-accent" onClick={onConectar}>
              {instalada ? `🔑 Iniciar sesión en ${actual.short}` : `⬇️ Instalar / Conectar ${actual.short}`}
            </button>
          )}
        </div>

        <div className="settings-status-slot" aria-live="polite">
          {estado && (
            <div className={`callout settings-status${estado.tono === 'error' ? ' callout-accent' : ''}`}>
              <div className="callout-title">{TITULO_ESTADO[estado.tono]}</div>
              <div>{estado.texto}</div>
            </div>
          )}
        </div>
      </div>
    </section>
  );
}
