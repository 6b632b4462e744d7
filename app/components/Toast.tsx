'use client';

export function Toast({ texto, onClose }: { texto: string | null; onClose: () => void }) {
  if (!texto) return null;
  return (
    <div className="toast" role="status" aria-live="polite">
      <span className="toast-text">{texto}</span>
      <button type="button" className="toast-close" aria-label="Cerrar aviso" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
