// The first snapshot of a page load, asked for by a small script in the document head as soon as
// the document starts, so that the native side prepares it while the page's own code still loads;
// the shared state then takes that answer instead of asking again.

import type {} from './shell';

declare global {
  interface Window {
    __zelvraSnapshotInicial?: Promise<unknown>;
  }
}

/** Asks for the snapshot at once when the desktop shell is there. Self-contained: the head carries its source text. */
export function pedirSnapshotInicial(): void {
  try {
    const puente = window.__ZELVRA__;
    if (!puente) return;
    const respuesta = puente.invoke('get_snapshot', {});
    respuesta.catch(() => undefined); // a failure is reported when the answer is taken
    window.__zelvraSnapshotInicial = respuesta;
  } catch {
    // The shared state asks again on its own.
  }
}

/** The answer asked for by the head script, once; null when there is none (or it was taken). */
export function tomarSnapshotInicial(): Promise<unknown> | null {
  if (typeof window === 'undefined') return null;
  const respuesta = window.__zelvraSnapshotInicial ?? null;
  window.__zelvraSnapshotInicial = undefined;
  return respuesta;
}

/** The head script's text. */
export const SCRIPT_SNAPSHOT_INICIAL = `(${pedirSnapshotInicial.toString()})();`;
