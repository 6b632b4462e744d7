'use client';

import Link from 'next/link';
import type { Medio } from '../lib/tipos';
import { etiquetaSubregion } from '../lib/vocabulario';
import { esMedioPropio, hrefMedio } from '../lib/fuentes';
import { useMirvale } from '../lib/estado';
import { contar } from '../lib/numero';
import { FactualidadPill, FormatoPill, SesgoPill } from '../components/Pills';

// The row buttons show nothing when their command fails: the snapshot is not reloaded, so the
// row keeps its previous values.
const ignorar = () => undefined;

export function FilaMedio({
  medio: m,
  confirmando,
  onPedirBorrado,
  onCancelarBorrado,
}: {
  medio: Medio;
  confirmando: boolean;
  onPedirBorrado: () => void;
  onCancelarBorrado: () => void;
}) {
  const {
    ajustes,
    toggleFavorito,
    toggleSuscripcion,
    openOutletLogin,
    isDomainWhitelisted,
    toggleAdblockDomain,
    eliminarMedio,
  } = useMirvale();
  const propio = esMedioPropio(m);
  const permitido = isDomainWhitelisted(m.sitio_web);
  const detalle = [m.propietario, m.descripcion].filter(Boolean).join(' · ');

  const eliminar = () => {
    onCancelarBorrado();
    void eliminarMedio(m.slug, m.nombre).catch(ignorar);
  };

  return (
    <li className="source-row" data-slug={m.slug}>
      <span className="avatar" aria-hidden="true">
        {m.siglas}
      </span>
      <div className="source-main">
        <div className="source-head">
          <Link className="source-name" href={hrefMedio(m.slug)}>
            {m.nombre}
          </Link>
          {!m.activo ? <span className="pill neutral">Pausado</span> : null}
        </div>
        <div className="source-sub">
          {m.pais} · {etiquetaSubregion(m.subregion)} · {contar(m.articulos_hoy, 'publicación', 'publicaciones')}
        </div>
        {detalle ? <p className="source-desc">{detalle}</p> : null}
        <div className="source-pills">
          <SesgoPill sesgo={m.sesgo} />
          <FactualidadPill nivel={m.factualidad} />
          <FormatoPill formato={m.formato} />
          {m.idioma && m.idioma !== 'es' ? (
            <span className="pill lang">🌐 {m.idioma.toUpperCase()} → Google Translate</span>
          ) : null}
          {m.youtube_channel_id ? <span className="pill neutral">▶ YouTube</span> : null}
          {m.tiene_paywall ? (
            m.suscrito ? (
              <span className="pill sub-ok">✓ Suscrito</span>
            ) : (
              <span className="pill paywall">🔒 Paywall</span>
            )
          ) : null}
          {propio ? <span className="pill neutral">★ Medio propio</span> : null}
        </div>
        <div className="source-actions">
          <button
            type="button"
            className={m.favorito ? 'btn btn-sm btn-accent' : 'btn btn-sm'}
            title={m.favorito ? 'Quitar de tus medios favoritos' : 'Marcar como medio favorito'}
            aria-pressed={m.favorito}
            onClick={() => void toggleFavorito(m.slug, !m.favorito, m.nombre).catch(ignorar)}
          >
            {m.favorito ? '⭐ Favorito' : '☆ Favorito'}
          </button>
          <button
            type="button"
            className={m.suscrito ? 'btn btn-sm btn-sub' : 'btn btn-sm'}
            title="Marca si tienes suscripción pagada a este medio"
            aria-pressed={m.suscrito}
            onClick={() => void toggleSuscripcion(m.slug, !m.suscrito).catch(ignorar)}
          >
            {m.suscrito ? '✓ Suscrito' : '+ Tengo suscripción'}
          </button>
          <button
            type="button"
            className="btn btn-sm"
            title="Abre el sitio del medio en Zelvra para iniciar sesión y guardarla localmente"
            onClick={() => void openOutletLogin(m.sitio_web, m.nombre)}
          >
            🔑 Iniciar sesión
          </button>
          {ajustes.adblock_enabled !== false ? (
            <button
              type="button"
              className="btn btn-sm"
              title="Permite anuncios en este medio si te pide desactivar Adblock"
              aria-pressed={permitido}
              onClick={() => void toggleAdblockDomain(m.sitio_web, m.nombre).catch(ignorar)}
            >
              {permitido ? '🛡️ Anuncios OK' : '🛡️ Permitir ads'}
            </button>
          ) : null}
          {propio ? (
            confirmando ? (
              <span className="confirm-inline" role="group" aria-label={`Confirmar eliminación de ${m.nombre}`}>
                <button type="button" className="btn btn-sm btn-danger" onClick={eliminar}>
                  Sí, eliminar
                </button>
                <button type="button" className="btn btn-sm" onClick={onCancelarBorrado}>
                  Cancelar
                </button>
              </span>
            ) : (
              <button
                type="button"
                className="btn btn-sm btn-danger"
                title="Eliminar este medio que agregaste manualmente"
                onClick={onPedirBorrado}
              >
                🗑 Eliminar
              </button>
            )
          ) : null}
        </div>
      </div>
    </li>
  );
}
