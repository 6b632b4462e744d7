'use client';

import { useEffect, useRef } from 'react';
import { topeColumnaLateral } from '../lib/columnaLateral';

/**
 * A ref for a sticky column that keeps its `--aside-top` offset fitted to its own height and the
 * window's, so a column taller than the window still scrolls until its last panel shows.
 */
export function useColumnaPegajosa<T extends HTMLElement>() {
  const ref = useRef<T>(null);
  useEffect(() => {
    const columna = ref.current;
    if (!columna) return;
    const ajustar = () =>
      columna.style.setProperty('--aside-top', `${topeColumnaLateral(window.innerHeight, columna.offsetHeight)}px`);
    ajustar();
    const observador = new ResizeObserver(ajustar);
    observador.observe(columna);
    window.addEventListener('resize', ajustar);
    return () => {
      observador.disconnect();
      window.removeEventListener('resize', ajustar);
    };
  }, []);
  return ref;
}
