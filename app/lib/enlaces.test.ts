import { describe, expect, it } from 'vitest';
import { hostEnListaBlanca, urlTraducida, whitelistHost, youtubeEmbedUrl, youtubeVideoId } from './enlaces';

describe('whitelistHost', () => {
  it.each([
    ['https://www.Emol.com/noticias/1', 'emol.com'],
    ['latercera.com/politica', 'latercera.com'],
    ['http://sub.biobiochile.cl', 'sub.biobiochile.cl'],
    ['https://www.', ''],
    ['', ''],
    ['HTTPS://WWW.EJEMPLO.CL/a b', 'ejemplo.cl'],
  ])('%s -> %s', (entrada, host) => {
    expect(whitelistHost(entrada)).toBe(host);
  });

  it('falls back to plain text cutting when the address does not parse', () => {
    expect(whitelistHost('http://www.exa mple.cl/x')).toBe('exa mple.cl');
  });

  it('matches listed hosts and their subdomains only', () => {
    const lista = ['emol.com'];
    expect(hostEnListaBlanca('https://www.emol.com/x', lista)).toBe(true);
    expect(hostEnListaBlanca('https://static.emol.com/x', lista)).toBe(true);
    expect(hostEnListaBlanca('https://notemol.com/x', lista)).toBe(false);
    expect(hostEnListaBlanca('', [''])).toBe(false);
  });
});

describe('youtubeVideoId', () => {
  it.each([
    ['https://youtu.be/abc123', 'abc123'],
    ['https://youtu.be/', null],
    ['https://www.youtube.com/watch?v=XYZ&t=3', 'XYZ'],
    ['https://m.youtube.com/shorts/SH0RT', 'SH0RT'],
    ['https://www.youtube.com/embed/EMB', 'EMB'],
    ['https://www.youtube.com/live/LIVE1?si=x', 'LIVE1'],
    ['https://www.youtube.com/channel/UC123', null],
    ['https://www.youtube.com/shorts/', null],
    ['https://vimeo.com/123', null],
    ['no es una url', null],
    ['', null],
  ])('%s -> %s', (url, id) => {
    expect(youtubeVideoId(url)).toBe(id);
  });

  it('embeds through the privacy-enhanced player', () => {
    expect(youtubeEmbedUrl('a/b')).toBe('https://www.youtube-nocookie.com/embed/a%2Fb?autoplay=1&rel=0');
  });

  it('builds the translation proxy address', () => {
    expect(urlTraducida('https://x.cl/a?b=1')).toMatch(/\/translate\?sl=auto&tl=es&u=https%3A%2F%2Fx\.cl%2Fa%3Fb%3D1$/);
  });
});
