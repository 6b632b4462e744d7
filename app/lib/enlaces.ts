// Addresses the pages take apart: the host an ad-blocking exception is kept under, YouTube video
// ids for the in-page player, and the translation proxy used outside the desktop shell.

export const YOUTUBE_EMBED_ORIGIN = 'https://www.youtube-nocookie.com';
const YOUTUBE_SHORT_DOMAIN = 'youtu.be';
const YOUTUBE_MAIN_DOMAIN = 'youtube.com';
const TRADUCTOR_WEB = 'https://translate.google.com/translate';

function sinWww(host: string): string {
  return host.startsWith('www.') ? host.slice(4) : host;
}

export function whitelistHost(direccion: string): string {
  // The scheme test ignores case: "HTTPS://EMOL.COM" must not turn into a host named "https".
  const conEsquema = /^http/i.test(direccion) ? direccion : `https://${direccion}`;
  try {
    return sinWww(new URL(conEsquema).hostname.toLowerCase());
  } catch {
    let t = direccion.toLowerCase();
    if (t.startsWith('http://')) t = t.slice(7);
    else if (t.startsWith('https://')) t = t.slice(8);
    t = sinWww(t);
    const barra = t.indexOf('/');
    if (barra >= 0) t = t.slice(0, barra);
    return t.trim();
  }
}

/** True when the address's host is a listed host or one of its subdomains. */
export function hostEnListaBlanca(direccion: string, lista: readonly string[]): boolean {
  const host = whitelistHost(direccion);
  if (!host) return false;
  return lista.some((e) => host === e || host.endsWith(`.${e}`));
}

export function youtubeVideoId(direccion: string | null | undefined): string | null {
  if (!direccion) return null;
  let url: URL;
  try {
    url = new URL(direccion);
  } catch {
    return null;
  }
  const host = url.hostname.toLowerCase();
  const segmentos = url.pathname.split('/').filter((s) => s !== '');
  if (host.includes(YOUTUBE_SHORT_DOMAIN)) {
    return url.pathname.split('/')[1] || null;
  }
  if (host.includes(YOUTUBE_MAIN_DOMAIN)) {
    const v = url.searchParams.get('v');
    if (v) return v;
    if (['shorts', 'embed', 'live'].includes(segmentos[0])) return segmentos[1] ?? null;
  }
  return null;
}

export function youtubeEmbedUrl(id: string): string {
  return `${YOUTUBE_EMBED_ORIGIN}/embed/${encodeURIComponent(id)}?autoplay=1&rel=0`;
}

export function urlTraducida(direccion: string): string {
  return `${TRADUCTOR_WEB}?sl=auto&tl=es&u=${encodeURIComponent(direccion)}`;
}
