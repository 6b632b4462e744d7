import { describe, expect, it } from 'vitest';
import {
  ajustesParaEnviar,
  alternarRegion,
  diagnostico,
  elegirProveedor,
  esfuerzoActivo,
  esfuerzosDe,
  hostDeEntrada,
  numeroDeCampo,
  presetActivo,
  proveedorActual,
  proveedorGuardado,
  proveedorListo,
  sugerenciasModelo,
  textoActivo,
  textoGuardado,
} from './ajustes';
import { AJUSTES_POR_DEFECTO, type Ajustes, type CliStatus } from './tipos';
import { PROVEEDORES_IA } from './vocabulario';

const form = (o: Partial<Ajustes> = {}): Ajustes => ({ ...AJUSTES_POR_DEFECTO, ...o });
const prov = (id: string) => PROVEEDORES_IA.find((p) => p.id === id)!;

describe('provider entries', () => {
  it('reads an unknown id as the first tool in the form and as no AI once saved', () => {
    expect(proveedorActual('gpt-magico').id).toBe('chatgpt-plus');
    expect(proveedorActual('').id).toBe('chatgpt-plus');
    expect(proveedorGuardado('gpt-magico').id).toBe('none');
    expect(proveedorGuardado('claude').id).toBe('claude');
    expect(textoActivo({ ai_provider: 'gpt-magico', ai_model: 'x' })).toBe('Activo: Sin IA');
    expect(textoActivo({ ai_provider: 'none', ai_model: 'gpt-6-luna' })).toBe('Activo: Sin IA');
    expect(textoActivo({ ai_provider: 'openai', ai_model: 'gpt-4o' })).toBe('Activo: ChatGPT API · gpt-4o');
    expect(textoActivo({ ai_provider: 'openai', ai_model: '' })).toBe('Activo: ChatGPT API');
  });

  it.each([
    ['claude-cli', ['low', 'medium', 'high']],
    ['chatgpt-plus', ['low', 'medium', 'high', 'xhigh']],
  ])('%s offers the efforts %j', (id, esperados) => {
    expect(esfuerzosDe(prov(id)).map((e) => e.id)).toEqual(esperados);
  });

  it('takes the form effort, else the default effort, else low', () => {
    expect(esfuerzoActivo({ ai_reasoning_effort: 'high' }, prov('openai'))).toBe('high');
    expect(esfuerzoActivo({ ai_reasoning_effort: '' }, prov('claude-cli'))).toBe('low');
    expect(esfuerzoActivo({ ai_reasoning_effort: '' }, prov('gemini'))).toBe('low');
  });

  it('marks the default preset while no model is typed', () => {
    expect(presetActivo({ ai_model: '' }, prov('claude-cli'))).toBe('haiku');
    expect(presetActivo({ ai_model: 'opus' }, prov('claude-cli'))).toBe('opus');
  });

  it('suggests detected models first, each once', () => {
    expect(sugerenciasModelo(['gemma3', 'phi4'], prov('ollama'))).toEqual(['gemma3', 'phi4', 'llama3.2', 'qwen2.5:7b', 'mistral']);
  });

  it.each([
    ['a tool that is installed', 'claude-cli', form(), true, true],
    ['a tool that is not installed', 'gemini-cli', form(), true, false],
    ['a tool while the status is unknown', 'claude-cli', form(), false, false],
    ['a local server', 'lmstudio', form(), false, true],
    ['the chosen cloud provider with a key', 'deepseek', form({ ai_provider: 'deepseek', ai_api_key: 'sk-1' }), false, true],
    ['the chosen cloud provider with blanks for a key', 'deepseek', form({ ai_provider: 'deepseek', ai_api_key: '  ' }), false, false],
    ['another cloud provider than the chosen one', 'mistral', form({ ai_provider: 'deepseek', ai_api_key: 'sk-1' }), false, false],
    ['no AI', 'none', form({ ai_provider: 'none' }), true, false],
  ])('readiness dot: %s', (_caso, id, f, conEstado, listo) => {
    const estado: CliStatus = {
      tools: [
        { id: 'chatgpt-plus', nombre: 'C', installed: false, path: null, logged_in: false },
        { id: 'claude-cli', nombre: 'Cl', installed: true, path: '/usr/bin/claude', logged_in: true },
        { id: 'gemini-cli', nombre: 'G', installed: false, path: null, logged_in: false },
      ],
      npm_available: true,
    };
    expect(proveedorListo(prov(id), f, conEstado ? estado : null)).toBe(listo);
  });
});

describe('choosing a provider', () => {
  it('keeps the key and empties the base address', () => {
    const f = elegirProveedor(form({ ai_provider: 'openai', ai_api_key: 'sk-uno', ai_base_url: 'https://proxy.example/v1' }), prov('deepseek'));
    expect(f).toMatchObject({ ai_provider: 'deepseek', ai_api_key: 'sk-uno', ai_base_url: '', ai_model: 'deepseek-chat' });
  });

  it.each([
    ['a provider with its own default effort', 'claude-cli', 'xhigh', 'low'],
    ['a provider without efforts keeps the current one', 'gemini', 'high', 'high'],
    ['no current effort either', 'gemini', '', 'low'],
  ])('%s', (_caso, id, antes, despues) => {
    expect(elegirProveedor(form({ ai_reasoning_effort: antes }), prov(id)).ai_reasoning_effort).toBe(despues);
  });

  it('leaves no model for no AI', () => {
    expect(elegirProveedor(form({ ai_model: 'gpt-6-luna' }), prov('none')).ai_model).toBe('');
  });
});

describe('regions', () => {
  it('adds and removes, never leaving the list empty', () => {
    expect(alternarRegion(['chile', 'americas'], 'americas')).toEqual(['chile']);
    expect(alternarRegion(['chile'], 'internacional')).toEqual(['chile', 'internacional']);
    expect(alternarRegion(['americas'], 'americas')).toEqual(['chile']);
    expect(alternarRegion(['chile'], 'chile')).toEqual(['chile']);
  });
});

describe('whitelist entries', () => {
  it.each([
    ['HTTPS://WWW.Emol.com/portada/hoy', 'emol.com'],
    ['  http://latercera.com  ', 'latercera.com'],
    ['www.biobiochile.cl', 'biobiochile.cl'],
    ['elmostrador.cl?utm=x', 'elmostrador.cl'],
    ['noticias.example#arriba', 'noticias.example'],
    ['sub.www.example', 'sub.www.example'],
    ['https://', ''],
    ['   ', ''],
  ])('%j is kept as %j', (texto, host) => {
    expect(hostDeEntrada(texto)).toBe(host);
  });
});

describe('numbers', () => {
  it.each([
    ['0', 5],
    ['', 5],
    ['abc', 5],
    ['45', 45],
    ['-3', -3],
    ['7.5', 7.5],
  ])('the retention field %j holds %s', (texto, n) => {
    expect(numeroDeCampo(texto, 5)).toBe(n);
  });

  it('sends whole numbers only', () => {
    const enviado = ajustesParaEnviar(form({ retention_days: 7.5, auto_refresh_min: 12.2, last_sync_ts: 1e300 }));
    expect(enviado.retention_days).toBe(8);
    expect(enviado.auto_refresh_min).toBe(12);
    expect(Number.isSafeInteger(enviado.last_sync_ts)).toBe(true);
    expect(ajustesParaEnviar(form({ retention_days: NaN })).retention_days).toBe(5);
    // Nothing else is touched.
    expect(ajustesParaEnviar(form({ ai_api_key: ' k ' })).ai_api_key).toBe(' k ');
  });
});

describe('texts', () => {
  it.each([
    [form({ ai_provider: 'openai', ai_model: 'gpt-5-mini', ai_reasoning_effort: 'high' }), 'Guardado y activo: ChatGPT API (gpt-5-mini · high).'],
    [form({ ai_provider: 'deepseek', ai_model: 'deepseek-chat', ai_reasoning_effort: 'high' }), 'Guardado y activo: DeepSeek (deepseek-chat).'],
    [form({ ai_provider: 'none', ai_model: '' }), 'Guardado y activo: Sin IA.'],
  ])('save status %#', (f, texto) => {
    expect(textoGuardado(f)).toBe(texto);
  });

  it('lists at most ten feed errors', () => {
    const errores = Array.from({ length: 12 }, (_, i) => ({ medio: `M${i}`, url: `u${i}`, error: 'HTTP 500' }));
    const d = diagnostico({
      medios_consultados: 30,
      medios_ok: 18,
      medios_error: 12,
      articulos_nuevos: 40,
      articulos_totales: 400,
      historias_activas: 12,
      duracion_ms: 4250,
      timestamp: 0,
      errores,
    });
    expect(d.resumen).toBe('18 de 30 medios respondieron correctamente en 4.3 s · 40 artículos nuevos · 12 historias activas.');
    expect(d.errores).toHaveLength(10);
    expect(d.errores[9]).toBe('M9 (HTTP 500)');
  });
});
