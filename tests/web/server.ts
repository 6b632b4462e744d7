// A small static server for out/ that answers like the desktop shell's page scheme: the query is
// dropped, a trailing "/" removed, the rest percent-decoded and the leading "/" removed; then the
// path, the path + ".html", the path + "/index.html" and finally index.html are tried.
import { createServer, type Server } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import path from 'node:path';
import type { AddressInfo } from 'node:net';

export const OUT_DIR = path.resolve(__dirname, '../../out');

const CONTENT_TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.txt': 'text/plain; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.jpeg': 'image/jpeg',
  '.gif': 'image/gif',
  '.webp': 'image/webp',
  '.ico': 'image/x-icon',
  '.woff2': 'font/woff2',
  '.map': 'application/json',
};

export function contentType(file: string): string {
  return CONTENT_TYPES[path.extname(file).toLowerCase()] ?? 'application/octet-stream';
}

async function isFile(p: string): Promise<boolean> {
  try {
    return (await stat(p)).isFile();
  } catch {
    return false;
  }
}

/** Maps a request path (query included) to the file under `root` that the shell would serve. */
export async function resolvePage(root: string, requestPath: string): Promise<string> {
  let p = requestPath.split('?')[0].split('#')[0];
  if (p.endsWith('/')) p = p.slice(0, -1);
  try {
    p = decodeURIComponent(p);
  } catch {
    // Left as it is: an undecodable path simply matches no file.
  }
  if (p.startsWith('/')) p = p.slice(1);
  if (p === '') p = 'index.html';
  for (const candidate of [p, `${p}.html`, `${p}/index.html`]) {
    const full = path.resolve(root, candidate);
    if (!full.startsWith(root + path.sep)) continue;
    if (await isFile(full)) return full;
  }
  return path.join(root, 'index.html');
}

export interface PageServer {
  origin: string;
  close(): Promise<void>;
}

export async function startPageServer(root = OUT_DIR): Promise<PageServer> {
  const server: Server = createServer(async (req, res) => {
    try {
      const file = await resolvePage(root, req.url ?? '/');
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': contentType(file), 'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(500);
      res.end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address() as AddressInfo;
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () =>
      new Promise<void>((resolve) => {
        server.closeAllConnections();
        server.close(() => resolve());
      }),
  };
}
