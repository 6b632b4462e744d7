// The only door to the native side. The desktop shell injects `window.__ZELVRA__` before any page
// script runs; outside it (a plain browser, the static build) every command fails with a fixed text.

export interface ZelvraBridge {
  invoke(name: string, args: Record<string, unknown>): Promise<unknown>;
}

declare global {
  interface Window {
    __ZELVRA__?: ZelvraBridge;
  }
}

export const SOLO_ESCRITORIO = 'Esta función requiere ejecutar Zelvra como aplicación de escritorio.';

/** Decided at each call: the bridge may be injected after this module was loaded. */
export function isDesktopShell(): boolean {
  return typeof window !== 'undefined' && !!window.__ZELVRA__;
}

/** Turns whatever a rejected call carried into the text to show. */
export function textoError(error: unknown): string {
  if (typeof error === 'string') return error;
  if (error instanceof Error) return error.message;
  if (error && typeof error === 'object' && 'message' in error) return String((error as { message: unknown }).message);
  return String(error);
}

export async function invokeCommand<T = unknown>(name: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!isDesktopShell()) throw SOLO_ESCRITORIO;
  try {
    return (await window.__ZELVRA__!.invoke(name, args ?? {})) as T;
  } catch (error) {
    throw textoError(error);
  }
}

export async function openExternal(url: string): Promise<void> {
  if (!url) return;
  if (isDesktopShell()) {
    await invokeCommand('opener:open', { url });
    return;
  }
  window.open(url, '_blank', 'noopener,noreferrer');
}
