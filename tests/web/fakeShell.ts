// A stand-in for the desktop shell's page interface, injected before any page script runs. It
// answers commands from fixture data, records every call, and can hold answers back until the
// test releases them.
import type { BrowserContext, Page } from 'playwright-core';
import type {} from '../../app/lib/shell';

/** One scripted answer: a JSON value, or an error text the call rejects with. */
export type Respuesta = { ok: unknown } | { err: string };

export interface ShellConfig {
  /** Answers per command, used in order; the last one repeats. */
  answers: Record<string, Respuesta[]>;
  /** Commands whose answers wait for release(). */
  hold?: string[];
}

export interface Llamada {
  name: string;
  args: Record<string, unknown>;
}

declare global {
  interface Window {
    __fakeShell?: {
      calls: Llamada[];
      hold(name: string): void;
      release(name: string): void;
      pending(name: string): number;
      setAnswers(name: string, list: Respuesta[]): void;
    };
  }
}

function instalar(cfg: ShellConfig) {
  const calls: Llamada[] = [];
  const answers: Record<string, Respuesta[]> = cfg.answers;
  const counters: Record<string, number> = {};
  const holds = new Set<string>(cfg.hold ?? []);
  const held = new Map<string, (() => void)[]>();
  const next = (name: string): Respuesta => {
    const list = answers[name];
    if (!list || list.length === 0) return { err: `Command ${name} not found` };
    const i = counters[name] ?? 0;
    counters[name] = i + 1;
    return list[Math.min(i, list.length - 1)];
  };
  window.__fakeShell = {
    calls,
    hold: (name) => void holds.add(name),
    release: (name) => {
      holds.delete(name);
      const waiting = held.get(name) ?? [];
      held.delete(name);
      waiting.forEach((settle) => settle());
    },
    pending: (name) => (held.get(name) ?? []).length,
    setAnswers: (name, list) => {
      answers[name] = list;
      counters[name] = 0;
    },
  };
  window.__ZELVRA__ = {
    invoke(name: string, args: Record<string, unknown>) {
      calls.push({ name, args: JSON.parse(JSON.stringify(args ?? {})) });
      return new Promise((resolve, reject) => {
        const settle = () => {
          const a = next(name);
          // Answers arrive asynchronously, as from the real bridge, without relying on timers that
          // a test may have frozen.
          queueMicrotask(() => ('err' in a ? reject(a.err) : resolve(JSON.parse(JSON.stringify(a.ok)))));
        };
        if (holds.has(name)) {
          const list = held.get(name) ?? [];
          list.push(settle);
          held.set(name, list);
        } else {
          settle();
        }
      });
    },
  };
}

export async function instalarShell(context: BrowserContext | Page, cfg: ShellConfig): Promise<void> {
  await context.addInitScript(instalar, cfg);
}

export async function llamadas(page: Page, name?: string): Promise<Llamada[]> {
  const all = await page.evaluate(() => window.__fakeShell?.calls ?? []);
  return name ? all.filter((c) => c.name === name) : all;
}

export async function liberar(page: Page, name: string): Promise<void> {
  await page.evaluate((n) => window.__fakeShell!.release(n), name);
}
