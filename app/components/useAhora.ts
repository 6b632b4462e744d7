'use client';

import { useEffect, useState } from 'react';
import { ahoraSegundos } from '../lib/calculos';

/**
 * The current time in whole seconds, refreshed every minute; 0 during the static render so that
 * the pre-rendered HTML never carries the build's clock.
 */
export function useAhora(): number {
  const [ahora, setAhora] = useState(0);
  useEffect(() => {
    setAhora(ahoraSegundos());
    const id = window.setInterval(() => setAhora(ahoraSegundos()), 60_000);
    return () => window.clearInterval(id);
  }, []);
  return ahora;
}
