// The pages' shared vocabulary: labels, short labels and style classes of every rating, region,
// format and AI option the pages show.

export interface InfoSesgo {
  clave: string;
  etiqueta: string;
  corto: string;
  clase: string;
  grupo: string;
}

export const SESGOS: InfoSesgo[] = [
  { clave: 'izquierda', etiqueta: 'Izquierda', corto: 'Izq.', clase: 'bias-far-left', grupo: 'izquierda' },
  { clave: 'centro-izquierda', etiqueta: 'Centro-izq.', corto: 'C-Izq.', clase: 'bias-lean-left', grupo: 'izquierda' },
  { clave: 'centro', etiqueta: 'Centro', corto: 'Centro', clase: 'bias-center', grupo: 'centro' },
  { clave: 'centro-derecha', etiqueta: 'Centro-der.', corto: 'C-Der.', clase: 'bias-lean-right', grupo: 'derecha' },
  { clave: 'derecha', etiqueta: 'Derecha', corto: 'Der.', clase: 'bias-far-right', grupo: 'derecha' },
];

export interface InfoGrupo {
  clave: string;
  etiqueta: string;
  corto: string;
  clase: string;
}

export const GRUPOS_SESGO: InfoGrupo[] = [
  { clave: 'izquierda', etiqueta: 'Izquierda', corto: 'Izq.', clase: 'bias-left' },
  { clave: 'centro', etiqueta: 'Centro', corto: 'Centro', clase: 'bias-center' },
  { clave: 'derecha', etiqueta: 'Derecha', corto: 'Der.', clase: 'bias-right' },
];

export interface Etiquetado {
  clave: string;
  etiqueta: string;
  clase: string;
}

export const FACTUALIDAD: Etiquetado[] = [
  { clave: 'alta', etiqueta: 'Alta', clase: 'fact-high' },
  { clave: 'mixta', etiqueta: 'Mixta', clase: 'fact-mixed' },
  { clave: 'baja', etiqueta: 'Baja', clase: 'fact-low' },
];

export const PROPIEDAD: Etiquetado[] = [
  { clave: 'conglomerado', etiqueta: 'Conglomerado mediático', clase: 'own-conglomerate' },
  { clave: 'independiente', etiqueta: 'Independiente', clase: 'own-independent' },
  { clave: 'publico', etiqueta: 'Financiado por el Estado', clase: 'own-public' },
  { clave: 'fundacion', etiqueta: 'Sin ánimo de lucro', clase: 'own-nonprofit' },
  { clave: 'familiar', etiqueta: 'Privado familiar', clase: 'own-family' },
];

export interface Opcion {
  id: string;
  etiqueta: string;
}

export const REGIONES: Opcion[] = [
  { id: 'todas', etiqueta: 'Todas las regiones' },
  { id: 'chile', etiqueta: '🇨🇱 Chile' },
  { id: 'americas', etiqueta: '🌎 Américas' },
  { id: 'internacional', etiqueta: '🌍 Internacional' },
];

export const SUBREGIONES: Record<string, Opcion[]> = {
  chile: [
    { id: 'todas', etiqueta: 'Todo Chile' },
    { id: 'nacional', etiqueta: 'Nacional' },
    { id: 'norte', etiqueta: 'Norte (Arica a Coquimbo)' },
    { id: 'centro', etiqueta: "Valparaíso, O'Higgins y Maule" },
    { id: 'biobio', etiqueta: 'Biobío y Ñuble' },
    { id: 'sur', etiqueta: 'Araucanía, Los Ríos y Los Lagos' },
    { id: 'austral', etiqueta: 'Aysén y Magallanes' },
  ],
  americas: [
    { id: 'todas', etiqueta: 'Todas las Américas' },
    { id: 'latam', etiqueta: 'Latinoamérica' },
    { id: 'norteamerica', etiqueta: 'Norteamérica (EE. UU. y Canadá)' },
  ],
  internacional: [
    { id: 'todas', etiqueta: 'Todo el Mundo' },
    { id: 'europa', etiqueta: 'Europa' },
    { id: 'medio-oriente', etiqueta: 'Medio Oriente' },
    { id: 'africa', etiqueta: 'África' },
    { id: 'lejano-oriente', etiqueta: 'Lejano Oriente (Asia)' },
    { id: 'oceania', etiqueta: 'Oceanía' },
  ],
};

export interface InfoFormato {
  clave: string;
  etiqueta: string;
  icono: string;
}

export const FORMATOS: InfoFormato[] = [
  { clave: 'prensa', etiqueta: 'Prensa', icono: '📰' },
  { clave: 'digital', etiqueta: 'Digital', icono: '🌐' },
  { clave: 'radio', etiqueta: 'Radio', icono: '📻' },
  { clave: 'tv', etiqueta: 'TV / Video', icono: '📺' },
];

export interface Esfuerzo {
  id: string;
  label: string;
  desc: string;
}

export const ESFUERZOS: Esfuerzo[] = [
  { id: 'low', label: 'Bajo', desc: 'Ahorra cuota · más rápido' },
  { id: 'medium', label: 'Medio', desc: 'Equilibrado' },
  { id: 'high', label: 'Alto', desc: 'Mayor profundidad' },
  { id: 'xhigh', label: 'Extra alto', desc: 'Máximo razonamiento' },
];

export interface PresetModelo {
  id: string;
  label: string;
  desc: string;
}

export interface ProveedorIa {
  id: string;
  short: string;
  label: string;
  badge: string;
  group: 'autonomous' | 'cloud' | 'local' | 'none';
  supportsEffort: boolean;
  maxEfforts?: number;
  defaultEffort?: string;
  defaultModel: string;
  models: string[];
  modelPresets?: PresetModelo[];
  hint: string;
  keyPlaceholder?: string;
}

export const OLLAMA_URL_POR_DEFECTO = 'http://localhost:11434';
export const LMSTUDIO_URL_POR_DEFECTO = 'http://localhost:1234';

export const PROVEEDORES_IA: ProveedorIa[] = [
  {
    id: 'chatgpt-plus',
    short: 'ChatGPT Plus',
    label: 'ChatGPT Plus / Codex (Autónomo sin API)',
    badge: 'Plus',
    group: 'autonomous',
    supportsEffort: true,
    defaultEffort: 'low',
    defaultModel: 'gpt-6-luna',
    models: ['gpt-6-luna', 'gpt-6.1-terra', 'gpt-6.2-astra', 'gpt-6.2-sol', 'gpt-6-astra', 'gpt-6-sol'],
    modelPresets: [
      { id: 'gpt-6-luna', label: 'GPT-6 Luna', desc: 'Ligero · ahorra cuota (recomendado noticias)' },
      { id: 'gpt-6.1-terra', label: 'GPT-6.1 Terra', desc: 'Equilibrado · gran precisión' },
      { id: 'gpt-6.2-astra', label: 'GPT-6.2 Astra', desc: 'Rápido · nueva generación' },
      { id: 'gpt-6.2-sol', label: 'GPT-6.2 Sol', desc: 'Frontera · máxima profundidad' },
    ],
    hint: 'Usa tu suscripción ChatGPT Plus/Codex instalada en este equipo sin clave API. Elige GPT-6 Luna + nivel Bajo para ahorrar cuota.',
  },
  {
    id: 'claude-cli',
    short: 'Claude Pro',
    label: 'Claude Pro / Max (Autónomo sin API)',
    badge: 'CLI',
    group: 'autonomous',
    supportsEffort: true,
    maxEfforts: 3,
    defaultEffort: 'low',
    defaultModel: 'haiku',
    models: ['haiku', 'sonnet', 'opus'],
    modelPresets: [
      { id: 'haiku', label: 'Haiku', desc: 'Ligero · gasta mínima cuota (recomendado)' },
      { id: 'sonnet', label: 'Sonnet', desc: 'Equilibrado · ideal análisis de sesgo' },
      { id: 'opus', label: 'Opus', desc: 'Frontera · máxima profundidad' },
    ],
    hint: 'Usa tu cuenta de Claude Pro/Max con Claude Code CLI sin clave API.',
  },
  {
    id: 'gemini-cli',
    short: 'Gemini Google',
    label: 'Gemini Google / Antigravity (Sin API)',
    badge: 'CLI',
    group: 'autonomous',
    supportsEffort: true,
    defaultEffort: 'low',
    defaultModel: 'gemini-4-hydrogen',
    models: ['gemini-3.8-flash', 'gemini-4-hydrogen', 'gemini-4-neon', 'gemini-4-carbon', 'gemini-4-argon'],
    modelPresets: [
      { id: 'gemini-3.8-flash', label: 'Gemini 3.8 Flash', desc: 'Ligero · ultra rápido y económico' },
      { id: 'gemini-4-hydrogen', label: 'Gemini 4 Hidrógeno', desc: 'Equilibrado · cuida tu cuota' },
      { id: 'gemini-4-neon', label: 'Gemini 4 Neon', desc: 'Frontera · máxima profundidad' },
    ],
    hint: 'Usa tu cuenta de Google con Antigravity CLI (agy) sin clave API. Si ya usas Antigravity en este PC, ya está conectado.',
  },
  {
    id: 'gemini',
    short: 'Gemini API',
    label: 'Google Gemini (API Key)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: false,
    defaultModel: 'gemini-2.5-flash',
    models: ['gemini-2.5-flash', 'gemini-2.5-pro', 'gemini-2.0-flash'],
    hint: 'Consigue una clave gratuita en https://aistudio.google.com/app/apikey.',
    keyPlaceholder: 'AIza...',
  },
  {
    id: 'deepseek',
    short: 'DeepSeek',
    label: 'DeepSeek (API)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: false,
    defaultModel: 'deepseek-chat',
    models: ['deepseek-chat', 'deepseek-reasoner'],
    hint: 'Muy económico en https://platform.deepseek.com.',
    keyPlaceholder: 'sk-...',
  },
  {
    id: 'claude',
    short: 'Claude API',
    label: 'Anthropic Claude (API)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: false,
    defaultModel: 'claude-sonnet-4-5',
    models: ['claude-sonnet-4-5', 'claude-3-5-haiku-latest'],
    hint: 'Usa tu clave de https://console.anthropic.com/settings/keys.',
    keyPlaceholder: 'sk-ant-...',
  },
  {
    id: 'openai',
    short: 'ChatGPT API',
    label: 'OpenAI ChatGPT (API)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: true,
    defaultEffort: 'low',
    defaultModel: 'gpt-4o-mini',
    models: ['gpt-4o-mini', 'gpt-6.2-astra', 'gpt-6.2-sol', 'gpt-5-mini', 'gpt-4o'],
    hint: 'Usa tu clave de https://platform.openai.com/api-keys.',
    keyPlaceholder: 'sk-...',
  },
  {
    id: 'grok',
    short: 'Grok',
    label: 'xAI Grok (API)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: false,
    defaultModel: 'grok-3-mini',
    models: ['grok-3-mini', 'grok-3'],
    hint: 'Usa tu clave de https://console.x.ai.',
    keyPlaceholder: 'xai-...',
  },
  {
    id: 'mistral',
    short: 'Mistral',
    label: 'Mistral AI (API)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: false,
    defaultModel: 'mistral-small-latest',
    models: ['mistral-small-latest', 'mistral-large-latest'],
    hint: 'Usa tu clave de https://console.mistral.ai/api-keys.',
    keyPlaceholder: '...',
  },
  {
    id: 'qwen',
    short: 'Qwen',
    label: 'Alibaba Qwen (DashScope API)',
    badge: 'API',
    group: 'cloud',
    supportsEffort: false,
    defaultModel: 'qwen-plus',
    models: ['qwen-turbo', 'qwen-plus', 'qwen-max'],
    hint: 'Usa tu clave de https://dashscope.console.aliyun.com/apiKey.',
    keyPlaceholder: 'sk-...',
  },
  {
    id: 'ollama',
    short: 'Ollama',
    label: 'Ollama (100 % local)',
    badge: 'Local',
    group: 'local',
    supportsEffort: false,
    defaultModel: 'llama3.2',
    models: ['llama3.2', 'qwen2.5:7b', 'gemma3', 'mistral'],
    hint: `Modelos locales en ${OLLAMA_URL_POR_DEFECTO} sin internet.`,
  },
  {
    id: 'lmstudio',
    short: 'LM Studio',
    label: 'LM Studio (Local OpenAI)',
    badge: 'Local',
    group: 'local',
    supportsEffort: false,
    defaultModel: 'local-model',
    models: ['local-model'],
    hint: `Activa Local Server en LM Studio (${LMSTUDIO_URL_POR_DEFECTO}).`,
  },
  {
    id: 'none',
    short: 'Sin IA',
    label: 'Desactivado (100 % gratis local)',
    badge: 'Off',
    group: 'none',
    supportsEffort: false,
    defaultModel: '',
    models: [],
    hint: 'Funciona completo con clustering, sesgo, factualidad y Google Translate sin usar IA.',
  },
];

const SESGO_CENTRO = SESGOS[2];

/** The bias step's entry; an unknown or empty step reads as centro. */
export function infoSesgo(sesgo: string | null | undefined): InfoSesgo {
  return SESGOS.find((s) => s.clave === sesgo) ?? SESGO_CENTRO;
}

export function infoFactualidad(nivel: string | null | undefined): Etiquetado {
  return FACTUALIDAD.find((f) => f.clave === nivel) ?? FACTUALIDAD[1];
}

export function infoFormato(formato: string | null | undefined): InfoFormato {
  return FORMATOS.find((f) => f.clave === formato) ?? FORMATOS[1];
}

export function infoPropiedad(tipo: string | null | undefined): Etiquetado | undefined {
  return PROPIEDAD.find((p) => p.clave === tipo);
}

const NOMBRES_REGION: Record<string, string> = {
  chile: 'Chile',
  americas: 'Américas',
  internacional: 'Internacional',
};

export function etiquetaRegion(id: string | null | undefined): string {
  return (id && NOMBRES_REGION[id]) || 'Todas las regiones';
}

export function etiquetaSubregion(id: string | null | undefined): string {
  if (!id) return '';
  for (const region of ['chile', 'americas', 'internacional']) {
    const hit = SUBREGIONES[region].find((s) => s.id === id);
    if (hit) return hit.etiqueta;
  }
  return id;
}
