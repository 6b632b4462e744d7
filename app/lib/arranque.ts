// The first snapshot of a page load, asked for by a small script in the document head, so that
// the native side prepares it while the page's own code is compiled and run; the shared state then
// takes that answer instead of asking again.
//
// The native side builds the snapshot on the thread that also serves the page's files, so the
// request waits until the document has been parsed: by then the styles and scripts have been
// asked for and served, and building the snapshot no longer holds them back.

import type {} from './shell';

declare global {
  interface Window {
    /** The early request: undefined while not asked, null once the shared state has taken over. */
    __zelvraSnapshotInicial?: Promise<unknown> | null;
    /** Set by the shell on a page it loaded again after the window's page process ended. */
    __zelvraRecuperada?: boolean;
  }
}

/** Asks for the snapshot once the document is parsed, unless the shared state asked first. Self-contained: the head carries its source text. */
export function pedirSnapshotInicial(): void {
  try {
    const puente = window.__ZELVRA__;
    if (!puente) return;
    const pedir = () => {
      if (window.__zelvraSnapshotInicial !== undefined) return;
      try {
        const respuesta = puente.invoke('get_snapshot', {});
        respuesta.catch(() => undefined); // a failure is reported when the answer is taken
        window.__zelvraSnapshotInicial = respuesta;
      } catch {
        // The shared state asks again on its own.
      }
    };
    if (document.readyState === 'loading') {
      document.addEventListener('DOMContentLoaded', pedir, { once: true });
    } else {
      pedir();
    }
  } catch {
    // The shared state asks again on its own.
  }
}

/** The answer asked for by the head script, once; null when there is none yet (the script will not ask any more) or it was taken. */
export function tomarSnapshotInicial(): Promise<unknown> | null {
  if (typeof window === 'undefined') return null;
  const respuesta = window.__zelvraSnapshotInicial ?? null;
  window.__zelvraSnapshotInicial = null;
  return respuesta;
}

/** The head script's text. */
export const SCRIPT_SNAPSHOT_INICIAL = `(${pedirSnapshotInicial.toString()})();`;

/** The notice of a page that the shell loaded again after its page process ended. */
export const AVISO_VISTA_RECARGADA = 'La vista se volvió a cargar tras un fallo del motor de páginas.';

/** The notice owed to this page load, once: the text when the shell marked it as loaded again, else null. */
export function tomarAvisoRecuperacion(): string | null {
  if (typeof window === 'undefined' || !window.__zelvraRecuperada) return null;
  window.__zelvraRecuperada = false;
  return AVISO_VISTA_RECARGADA;
}
