// Opening a route with or without the fake shell, on a fresh isolated context.
import type { Page } from 'playwright-core';
import type { Harness } from './browser';
import { instalarShell, type ShellConfig } from './fakeShell';

export interface Abrir {
  shell?: ShellConfig | null;
  /** Install Playwright's fake clock at this Unix time (ms) before the page loads. */
  clockMs?: number;
  colorScheme?: 'light' | 'dark';
  viewport?: { width: number; height: number };
}

export async function abrir(h: Harness, ruta: string, o: Abrir = {}): Promise<Page> {
  const context = await h.newContext({
    colorScheme: o.colorScheme ?? 'light',
    viewport: o.viewport ?? { width: 1280, height: 860 },
    locale: 'es-CL',
    timezoneId: 'America/Santiago',
  });
  if (o.shell) await instalarShell(context, o.shell);
  const page = await context.newPage();
  if (o.clockMs !== undefined) await page.clock.install({ time: o.clockMs });
  const errores: string[] = [];
  page.on('pageerror', (e) => errores.push(String(e)));
  (page as Page & { errores?: string[] }).errores = errores;
  await page.goto(h.server.origin + ruta);
  return page;
}

export function erroresDe(page: Page): string[] {
  return (page as Page & { errores?: string[] }).errores ?? [];
}

export function ok(value: unknown) {
  return { ok: value };
}

export function err(text: string) {
  return { err: text };
}
