// Debian's Chromium driven headless by playwright-core. No browser is ever downloaded, and every
// request that does not go to the local page server is aborted.
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core';
import { startPageServer, type PageServer } from './server';

export const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

const CHROMIUM_ARGS = [
  '--headless',
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export async function launchBrowser(): Promise<Browser> {
  // Playwright gives each launch a fresh temporary user-data-dir and removes it on close.
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_ARGS, timeout: 30_000 });
}

export interface Harness {
  server: PageServer;
  browser: Browser;
  /** A new isolated context whose requests outside the page server are aborted. */
  newContext(options?: Parameters<Browser['newContext']>[0]): Promise<BrowserContext>;
  close(): Promise<void>;
}

export async function startHarness(): Promise<Harness> {
  const server = await startPageServer();
  const browser = await launchBrowser();
  const contexts: BrowserContext[] = [];
  return {
    server,
    browser,
    async newContext(options) {
      const context = await browser.newContext({ serviceWorkers: 'block', ...options });
      context.setDefaultTimeout(20_000);
      context.setDefaultNavigationTimeout(30_000);
      await context.route('**/*', (route) => {
        const url = route.request().url();
        if (url === server.origin || url.startsWith(server.origin + '/')) return route.continue();
        return route.abort('blockedbyclient');
      });
      contexts.push(context);
      return context;
    },
    async close() {
      for (const c of contexts) await c.close().catch(() => undefined);
      await browser.close().catch(() => undefined);
      await server.close();
    },
  };
}

export type { Page };
