'use client';

import { useEffect, useRef } from 'react';

/**
 * While a dialog is open, Escape closes it and the page behind it stays still: the document does not
 * scroll until the dialog closes, when its own overflow setting is back as it was.
 */
export function useDialogo(abierto: boolean, onClose: () => void) {
  const cerrar = useRef(onClose);
  useEffect(() => {
    cerrar.current = onClose;
  }, [onClose]);

  useEffect(() => {
    if (!abierto) return;
    const raiz = document.documentElement;
    const antes = raiz.style.overflow;
    raiz.style.overflow = 'hidden';
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') cerrar.current();
    };
    window.addEventListener('keydown', onKey);
    return () => {
      window.removeEventListener('keydown', onKey);
      raiz.style.overflow = antes;
    };
  }, [abierto]);
}
