'use client';

/** "error" for an action that failed; it shows in the failure colours. */
export type TonoToast = 'info' | 'error';

export function Toast({ texto, tono = 'info', onClose }: { texto: string | null; tono?: TonoToast; onClose: () => void }) {
  if (!texto) return null;
  return (
    <div className={tono === 'error' ? 'toast toast-error' : 'toast'} role="status" aria-live="polite">
      <span className="toast-text">{texto}</span>
      <button type="button" className="toast-close" aria-label="Cerrar aviso" onClick={onClose}>
        ✕
      </button>
    </div>
  );
}
