import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AVISO_VISTA_RECARGADA, pedirSnapshotInicial, tomarAvisoRecuperacion, tomarSnapshotInicial } from './arranque';

// A window with the shell's bridge and a document still being parsed.
let listos: Array<() => void>;
let invoke: ReturnType<typeof vi.fn>;

function documento(readyState: string) {
  listos = [];
  vi.stubGlobal('document', {
    readyState,
    addEventListener: (tipo: string, f: () => void) => {
      if (tipo === 'DOMContentLoaded') listos.push(f);
    },
  });
}

beforeEach(() => {
  invoke = vi.fn(() => Promise.resolve({ historias: [] }));
  vi.stubGlobal('window', { __ZELVRA__: { invoke } });
  documento('loading');
});
afterEach(() => vi.unstubAllGlobals());

const parsed = () => listos.splice(0).forEach((f) => f());

describe('first snapshot of a page load', () => {
  it('is asked once the document is parsed and taken once by the shared state', async () => {
    pedirSnapshotInicial();
    expect(invoke).not.toHaveBeenCalled(); // the page's files are served first
    parsed();
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith('get_snapshot', {});
    await expect(tomarSnapshotInicial()).resolves.toEqual({ historias: [] });
    expect(tomarSnapshotInicial()).toBeNull();
  });

  it('is not asked when the shared state took over before the document was parsed', () => {
    pedirSnapshotInicial();
    expect(tomarSnapshotInicial()).toBeNull();
    parsed();
    expect(invoke).not.toHaveBeenCalled();
  });

  it('is asked at once when the document is already parsed', () => {
    documento('interactive');
    pedirSnapshotInicial();
    expect(invoke).toHaveBeenCalledTimes(1);
  });

  it('is not asked outside the desktop shell, nor when asking throws', () => {
    vi.stubGlobal('window', {});
    pedirSnapshotInicial();
    parsed();
    expect(tomarSnapshotInicial()).toBeNull();

    const fallido = vi.fn(() => {
      throw new Error('sin puente');
    });
    vi.stubGlobal('window', { __ZELVRA__: { invoke: fallido } });
    pedirSnapshotInicial();
    expect(() => parsed()).not.toThrow();
    expect(tomarSnapshotInicial()).toBeNull();
  });
});

describe('notice of a page loaded again after a failure', () => {
  it('is owed once to a page the shell marked, and never to an ordinary load', () => {
    expect(tomarAvisoRecuperacion()).toBeNull();
    window.__zelvraRecuperada = true;
    expect(tomarAvisoRecuperacion()).toBe(AVISO_VISTA_RECARGADA);
    expect(tomarAvisoRecuperacion()).toBeNull();
  });
});
