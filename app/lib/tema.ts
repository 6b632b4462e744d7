// The theme: the stored choice, else the system preference. The same function runs twice: as a
// small script in the document head, so that the first paint already has the right colours, and in
// the shared state when it mounts.

export type Tema = 'light' | 'dark';

export const CLAVE_TEMA = 'mirvale-theme';

/**
 * Writes the theme stored under `clave` ("dark" or "light"; else the system preference) to the
 * document root's `data-theme` and returns it; "light" when storage cannot be read. Self-contained,
 * since its source text is what the head script carries.
 */
export function aplicarTemaGuardado(clave: string): Tema {
  let tema: Tema = 'light';
  try {
    const guardado = window.localStorage.getItem(clave);
    if (guardado === 'dark' || guardado === 'light') {
      tema = guardado;
    } else if (window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches) {
      tema = 'dark';
    }
  } catch {
    tema = 'light';
  }
  document.documentElement.setAttribute('data-theme', tema);
  return tema;
}

/** The head script's text. */
export const SCRIPT_TEMA = `(${aplicarTemaGuardado.toString()})(${JSON.stringify(CLAVE_TEMA)});`;
