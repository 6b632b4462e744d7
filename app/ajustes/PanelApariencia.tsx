'use client';

import { useState, type KeyboardEvent } from 'react';
import type { Ajustes } from '../lib/tipos';
import type { Tema } from '../lib/estado';
import { hostDeEntrada } from '../lib/ajustes';

export function PanelApariencia({
  form,
  theme,
  toggleTheme,
  cambiar,
}: {
  form: Ajustes;
  theme: Tema;
  toggleTheme: () => void;
  cambiar: (parcial: Partial<Ajustes>) => void;
}) {
  const [entrada, setEntrada] = useState('');
  const lista = form.adblock_whitelist ?? [];
  const adblock = form.adblock_enabled !== false;

  const agregar = () => {
    const host = hostDeEntrada(entrada);
    if (!host) return;
    if (!lista.includes(host)) cambiar({ adblock_whitelist: [...lista, host] });
    setEntrada('');
  };

  const alPulsarTecla = (e: KeyboardEvent<HTMLInputElement>) => {
    // Enter adds the site here; it must not submit the whole settings form.
    if (e.key === 'Enter') {
      e.preventDefault();
      agregar();
    }
  };

  return (
    <section className="panel settings-panel" aria-labelledby="ajustes-apariencia">
      <h2 id="ajustes-apariencia" className="panel-head">
        Apariencia, Google Translate y Adblock
      </h2>
      <p className="note">
        Alterna Claro/Oscuro, traducción automática y el bloqueador ligero de anuncios en el lector integrado.
      </p>

      <div className="settings-stack">
        <div>
          <button type="button" className="btn" onClick={toggleTheme}>
            {theme === 'dark' ? '☀️ Cambiar a Claro' : '🌙 Cambiar a Oscuro'}
          </button>
        </div>

        <label className="check-row">
          <input
            type="checkbox"
            checked={!!form.auto_translate}
            onChange={(e) => cambiar({ auto_translate: e.target.checked })}
          />
          <span>
            🌐 Traducir automáticamente al español titulares en inglés/portugués al sincronizar (Google Translate
            gratis)
          </span>
        </label>

        <label className="check-row">
          <input type="checkbox" checked={adblock} onChange={(e) => cambiar({ adblock_enabled: e.target.checked })} />
          <span>
            🛡️ Activar Adblock ligero en el lector integrado (oculta banners y scripts publicitarios sin afectar tus
            suscripciones)
          </span>
        </label>

        {adblock && (
          <div className="callout whitelist-box">
            <div className="callout-title">Lista blanca — Sitios donde permites anuncios</div>
            <p className="note">
              Si algún diario te pide desactivar Adblock para leer, agrégalo aquí (o pulsa
              <b> 🛡️ Permitir anuncios</b> en cualquier titular o en Fuentes).
            </p>
            <div className="input-action-row">
              <input
                className="search-field"
                aria-label="Sitio para la lista blanca"
                value={entrada}
                placeholder="ej: latercera.com o biobiochile.cl"
                autoComplete="off"
                spellCheck={false}
                onChange={(e) => setEntrada(e.target.value)}
                onKeyDown={alPulsarTecla}
              />
              <button type="button" className="btn btn-sm" onClick={agregar}>
                + Permitir sitio
              </button>
            </div>
            {lista.length > 0 ? (
              <div className="chips">
                {lista.map((host, i) => (
                  <button
                    key={`${i}-${host}`}
                    type="button"
                    className="chip chip-sm"
                    title="Quitar de lista blanca (volver a bloquear anuncios)"
                    onClick={() => cambiar({ adblock_whitelist: lista.filter((h) => h !== host) })}
                  >
                    {host} ✕
                  </button>
                ))}
              </div>
            ) : (
              <p className="note">Ningún sitio en lista blanca todavía (Adblock activo en todos los medios).</p>
            )}
          </div>
        )}
      </div>
    </section>
  );
}
