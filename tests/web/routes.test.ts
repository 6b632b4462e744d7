import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import type { Page } from 'playwright-core';
import { startHarness, type Harness } from './browser';
import { OUT_DIR, resolvePage } from './server';

describe('page look-up', () => {
  it.each([
    ['/', 'index.html'],
    ['/guia/', 'guia/index.html'],
    ['/guia', 'guia/index.html'],
    ['/fuente/?slug=la-tercera', 'fuente/index.html'],
    ['/historia/?id=abc', 'historia/index.html'],
    ['/index.txt', 'index.txt'],
    ['/no-existe/', 'index.html'],
    ['/%2e%2e/%2e%2e/etc/passwd', 'index.html'],
  ])('%s serves %s', async (request, expected) => {
    expect(await resolvePage(OUT_DIR, request)).toBe(path.join(OUT_DIR, expected));
  });

  it('serves the same bytes for both not-found files', async () => {
    const a = await readFile(path.join(OUT_DIR, '404.html'));
    const b = await readFile(path.join(OUT_DIR, '404/index.html'));
    expect(a.equals(b)).toBe(true);
  });
});

describe('routes', () => {
  let h: Harness;
  let page: Page;
  beforeAll(async () => {
    h = await startHarness();
    page = await (await h.newContext()).newPage();
  });
  afterAll(async () => {
    await h?.close();
  });

  it.each(['/', '/historias/', '/historia/', '/punto-ciego/', '/fuentes/', '/fuente/', '/buscar/', '/ajustes/', '/guia/', '/metodologia/'])(
    '%s renders in Spanish',
    async (route) => {
      const response = await page.goto(h.server.origin + route);
      expect(response?.status()).toBe(200);
      expect(await page.getAttribute('html', 'lang')).toBe('es');
      await page.waitForSelector('main');
    },
  );
});
