'use client';

import { useEffect, useState } from 'react';
import type { Historia, Medio } from '../lib/tipos';
import { blobDeDireccionDatos, nombreArchivoTarjeta, shareCard, shareText } from '../lib/compartir';
import { useDialogo } from '../components/useDialogo';

/** The share dialog: an editable message for chat apps and the picture card to download. */
export function ShareDialog({
  historia,
  mediosMap,
  onClose,
  showToast,
}: {
  historia: Historia;
  mediosMap: Map<string, Medio>;
  onClose: () => void;
  showToast: (texto: string) => void;
}) {
  const [texto, setTexto] = useState(() => shareText(historia, mediosMap));
  // The card picture: undefined while it is being drawn, null when this page cannot draw one.
  const [tarjeta, setTarjeta] = useState<string | null | undefined>(undefined);
  useDialogo(true, onClose);

  useEffect(() => {
    setTexto(shareText(historia, mediosMap));
    setTarjeta(shareCard(historia, mediosMap));
  }, [historia, mediosMap]);

  const copiar = async () => {
    try {
      if (!navigator.clipboard) throw new Error('sin portapapeles');
      await navigator.clipboard.writeText(texto);
      showToast('Resumen comparativo copiado. Pégalo en WhatsApp, Telegram o X.');
    } catch {
      showToast('Selecciona el texto y presiona Ctrl+C para copiar.');
    }
  };

  const descargar = () => {
    if (!tarjeta) return;
    // Downloaded through a blob: address, which carries this page's origin; the program saves only
    // downloads that come from its own pages.
    const direccion = URL.createObjectURL(blobDeDireccionDatos(tarjeta));
    const enlace = document.createElement('a');
    enlace.href = direccion;
    enlace.download = nombreArchivoTarjeta(historia.id);
    document.body.appendChild(enlace);
    enlace.click();
    enlace.remove();
    setTimeout(() => URL.revokeObjectURL(direccion), 60_000);
    showToast('Tarjeta visual PNG descargada.');
  };

  return (
    <div className="modal-backdrop" onClick={onClose}>
      <div
        className="modal share-modal"
        role="dialog"
        aria-modal="true"
        aria-labelledby="titulo-compartir"
        onClick={(e) => e.stopPropagation()}
      >
        <div className="modal-head">
          <h2 id="titulo-compartir" className="modal-title">
            Compartir comparación con amigos
          </h2>
          <button type="button" className="btn btn-sm" onClick={onClose}>
            Cerrar
          </button>
        </div>
        {tarjeta !== null ? (
          // The card's room is kept while it is drawn, so the buttons below never move under the pointer.
          <div className="share-preview-frame">
            {tarjeta ? (
              // eslint-disable-next-line @next/next/no-img-element
              <img className="share-preview" src={tarjeta} alt="Tarjeta de comparación de sesgo" />
            ) : null}
          </div>
        ) : null}
        <div className="detail-actions">
          <button type="button" className="btn btn-primary" onClick={() => void copiar()}>
            📋 Copiar texto para WhatsApp / X
          </button>
          <button type="button" className="btn" onClick={descargar} disabled={!tarjeta}>
            🖼️ Descargar tarjeta PNG
          </button>
        </div>
        <label className="share-label" htmlFor="texto-compartir">
          Vista previa del mensaje listo para enviar:
        </label>
        <textarea
          id="texto-compartir"
          className="share-text-box"
          rows={12}
          value={texto}
          onChange={(e) => setTexto(e.target.value)}
        />
      </div>
    </div>
  );
}
