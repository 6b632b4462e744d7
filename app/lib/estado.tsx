'use client';

// The pages' one shared state: the last snapshot, the filters that survive navigation, the theme,
// the sync status and the toast line, plus one wrapper per native command. Every change is
// followed by a full snapshot reload; every outcome the user should see goes to the toast.
import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  AJUSTES_POR_DEFECTO,
  DIETA_VACIA,
  mezclarAjustes,
  type AgregarMedioRespuesta,
  type AiAnalysis,
  type Ajustes,
  type CliStatus,
  type Dieta,
  type DiscoverResult,
  type EditarMedioInput,
  type Historia,
  type Medio,
  type NuevoMedioInput,
  type Snapshot,
  type SyncStats,
} from './tipos';
import { invokeCommand, isDesktopShell, openExternal, textoError } from './shell';
import { hostEnListaBlanca, urlTraducida, whitelistHost, youtubeVideoId } from './enlaces';
import { contar } from './numero';
import {
  avisoDeSincronizacion,
  decisionAlInicio,
  errorDeSincronizacion,
  periodoSincronizacionMs,
  type AvisoSincronizacion,
  type FinSincronizacion,
} from './sincronizacion';
import { ahoraSegundos } from './calculos';
import { aplicarTemaGuardado, CLAVE_TEMA, type Tema } from './tema';
import { tomarAvisoRecuperacion, tomarSnapshotInicial } from './arranque';
import { VideoModal, type Video } from '../components/VideoModal';
import { Toast, type TonoToast } from '../components/Toast';

export { CLAVE_TEMA, type Tema } from './tema';
export const DURACION_TOAST_MS = 3800;

export interface MirvaleValue {
  historias: Historia[];
  medios: Medio[];
  mediosMap: Map<string, Medio>;
  ajustes: Ajustes;
  dieta: Dieta;
  dbSizeKb: number;
  loading: boolean;
  syncing: boolean;
  syncResult: SyncStats | null;
  errorMsg: string | null;
  regionActiva: string;
  setRegionActiva: (region: string) => void;
  subregionActiva: string;
  setSubregionActiva: (subregion: string) => void;
  selectedStoryId: string | null;
  setSelectedStoryId: (id: string | null) => void;
  theme: Tema;
  toggleTheme: () => void;
  syncNow: (regions?: string[] | null, silent?: boolean) => Promise<SyncStats | null>;
  loadSnapshot: () => Promise<Snapshot | null>;
  toggleSuscripcion: (slug: string, suscrito: boolean) => Promise<void>;
  toggleFavorito: (slug: string, favorito: boolean, nombre?: string) => Promise<void>;
  editarMedio: (input: EditarMedioInput) => Promise<void>;
  discoverOutlet: (url: string) => Promise<DiscoverResult>;
  agregarMedio: (input: NuevoMedioInput) => Promise<AgregarMedioRespuesta>;
  eliminarMedio: (slug: string, nombre?: string) => Promise<void>;
  saveAjustes: (ajustes: Ajustes) => Promise<void>;
  isDomainWhitelisted: (url: string) => boolean;
  toggleAdblockDomain: (url: string, nombre?: string) => Promise<void>;
  purgeNow: (retentionDays: number) => Promise<number>;
  openReader: (url: string, titulo: string, medioSlug?: string | null, translated?: boolean) => Promise<void>;
  openOutletLogin: (url: string, nombre: string) => Promise<void>;
  translateStory: (historiaId: string) => Promise<number>;
  translateArticle: (articuloId: string, titulo: string, bajada: string) => Promise<[string, string | null]>;
  analyzeStoryAi: (historiaId: string) => Promise<AiAnalysis>;
  testAiConnection: (ajustes: Ajustes) => Promise<string>;
  listLocalModels: (provider: string, baseUrl: string) => Promise<string[]>;
  checkCliStatus: () => Promise<CliStatus>;
  connectCliAuth: (tool: string) => Promise<string>;
  showToast: (texto: string, tono?: TonoToast) => void;
}

const MirvaleContext = createContext<MirvaleValue | null>(null);

export function MirvaleProvider({ children }: { children: ReactNode }) {
  const [historias, setHistorias] = useState<Historia[]>([]);
  const [medios, setMedios] = useState<Medio[]>([]);
  const [ajustes, setAjustes] = useState<Ajustes>(AJUSTES_POR_DEFECTO);
  const [dieta, setDieta] = useState<Dieta>(DIETA_VACIA);
  const [dbSizeKb, setDbSizeKb] = useState(0);
  const [loading, setLoading] = useState(true);
  const [syncing, setSyncing] = useState(false);
  const [syncResult, setSyncResult] = useState<SyncStats | null>(null);
  const [errorMsg, setErrorMsg] = useState<string | null>(null);
  const [regionActiva, setRegion] = useState('todas');
  const [subregionActiva, setSubregionActiva] = useState('todas');
  const [selectedStoryId, setSelectedStoryId] = useState<string | null>(null);
  const [theme, setTheme] = useState<Tema>('light');
  const [toast, setToast] = useState<{ id: number; texto: string; tono: TonoToast } | null>(null);
  const [video, setVideo] = useState<Video | null>(null);

  // Refs that callbacks read so that they always see the latest values without being rebuilt.
  const syncingRef = useRef(false);
  const ajustesRef = useRef(ajustes);
  ajustesRef.current = ajustes;
  const vivoRef = useRef(true);
  const arranqueRef = useRef({ ejecucion: 0, sincronizado: false });
  const toastSeq = useRef(0);

  useEffect(() => {
    vivoRef.current = true;
    return () => {
      vivoRef.current = false;
    };
  }, []);

  const mediosMap = useMemo(() => {
    const mapa = new Map<string, Medio>();
    for (const m of medios) mapa.set(m.slug, m);
    return mapa;
  }, [medios]);

  const showToast = useCallback((texto: string, tono: TonoToast = 'info') => {
    // Each toast carries its own number, so an older timer never clears a newer toast, even one
    // with the same text.
    const id = ++toastSeq.current;
    setToast({ id, texto, tono });
    window.setTimeout(() => {
      setToast((actual) => (actual && actual.id === id ? null : actual));
    }, DURACION_TOAST_MS);
  }, []);

  const cerrarToast = useCallback(() => setToast(null), []);

  // A page the shell loaded again after its page process ended says so once.
  useEffect(() => {
    const aviso = tomarAvisoRecuperacion();
    if (aviso) showToast(aviso);
  }, [showToast]);

  const setRegionActiva = useCallback((region: string) => {
    setRegion(region);
    setSubregionActiva('todas');
  }, []);

  // Theme: the stored choice, else the system preference (the head script already applied it
  // before the first paint; this brings the state in line).
  useEffect(() => {
    setTheme(aplicarTemaGuardado(CLAVE_TEMA));
  }, []);

  const toggleTheme = useCallback(() => {
    setTheme((actual) => {
      const nuevo: Tema = actual === 'dark' ? 'light' : 'dark';
      document.documentElement.setAttribute('data-theme', nuevo);
      try {
        window.localStorage.setItem(CLAVE_TEMA, nuevo);
      } catch {
        // Storage may be unavailable; the theme still applies for this session.
      }
      return nuevo;
    });
  }, []);

  const loadSnapshot = useCallback(async (): Promise<Snapshot | null> => {
    if (!isDesktopShell()) {
      setLoading(false);
      return null;
    }
    try {
      const inicial = tomarSnapshotInicial();
      const snap = inicial ? ((await inicial) as Snapshot) : await invokeCommand<Snapshot>('get_snapshot');
      setHistorias(snap?.historias ?? []);
      setMedios(snap?.medios ?? []);
      setAjustes(mezclarAjustes(snap?.ajustes));
      setDieta(snap?.dieta ?? DIETA_VACIA);
      setDbSizeKb(snap?.db_size_kb ?? 0);
      setErrorMsg(null);
      return snap;
    } catch (error) {
      setErrorMsg(textoError(error));
      return null;
    } finally {
      setLoading(false);
    }
  }, []);

  // Records a sync's failure, and tells its outcome in the toast as far as `aviso` asks.
  const informarSincronizacion = useCallback(
    (fin: FinSincronizacion, aviso: AvisoSincronizacion) => {
      // A sync in which no outlet answered failed, even though the command itself succeeded.
      const error = errorDeSincronizacion(fin);
      if (error !== null) setErrorMsg(error);
      const toast = avisoDeSincronizacion(fin, aviso);
      if (toast) showToast(toast.texto, toast.error ? 'error' : 'info');
    },
    [showToast],
  );

  // Follows one sync from the page: `pedir` asks the native side for its outcome, null when there
  // is none to take. Only one is followed at a time.
  const seguirSincronizacion = useCallback(
    async (pedir: () => Promise<SyncStats | null>, aviso: AvisoSincronizacion): Promise<SyncStats | null> => {
      // The ref closes the gap between two clicks that arrive before React re-renders.
      if (syncingRef.current) return null;
      syncingRef.current = true;
      setSyncing(true);
      setErrorMsg(null);
      try {
        const stats = await pedir();
        if (stats) setSyncResult(stats);
        await loadSnapshot();
        if (stats) informarSincronizacion({ stats }, aviso);
        return stats;
      } catch (error) {
        informarSincronizacion({ error: textoError(error) }, aviso);
        return null;
      } finally {
        syncingRef.current = false;
        setSyncing(false);
      }
    },
    [loadSnapshot, informarSincronizacion],
  );

  // Starts a sync; the native side runs one at a time, so one already running answers instead.
  const sincronizar = useCallback(
    async (regions: string[] | null, aviso: AvisoSincronizacion): Promise<SyncStats | null> => {
      if (!isDesktopShell()) {
        showToast('Ejecuta la app de escritorio para sincronizar noticias en vivo.');
        return null;
      }
      return seguirSincronizacion(
        () => invokeCommand<SyncStats>('sync_feeds', { regions: regions ?? null }),
        aviso,
      );
    },
    [seguirSincronizacion, showToast],
  );

  // Waits, silently, for the sync that runs natively without this page having started it (the page
  // was loaded again meanwhile), and takes its outcome as the page that started it would have.
  // Never starts a sync: when that one has ended in between, only the snapshot is read again.
  const unirseASincronizacion = useCallback(
    () => seguirSincronizacion(() => invokeCommand<SyncStats | null>('await_sync'), 'nunca'),
    [seguirSincronizacion],
  );

  const syncNow = useCallback(
    (regions: string[] | null = null, silent = false) => sincronizar(regions, silent ? 'nunca' : 'siempre'),
    [sincronizar],
  );

  const sincronizarRef = useRef(sincronizar);
  sincronizarRef.current = sincronizar;
  const unirseRef = useRef(unirseASincronizacion);
  unirseRef.current = unirseASincronizacion;

  // Start-up check: on mount and again whenever a sync starts or ends. A sync already running
  // natively stands for the start-up sync.
  useEffect(() => {
    const estado = arranqueRef.current;
    const ejecucion = ++estado.ejecucion;
    void (async () => {
      const snap = await loadSnapshot();
      if (!snap || !vivoRef.current || ejecucion !== estado.ejecucion || estado.sincronizado) return;
      const decision = decisionAlInicio(snap, ahoraSegundos());
      if (decision === 'nada') return;
      estado.sincronizado = true;
      if (decision === 'unirse') {
        void unirseRef.current();
      } else {
        // Silent when it succeeds, but a start that could not update says so.
        void sincronizarRef.current(null, 'solo-fallo');
      }
    })();
  }, [syncing, loadSnapshot]);

  // Periodic sync, re-armed with a full period when the setting changes and around every sync.
  const autoRefresh = ajustes.auto_refresh_min;
  useEffect(() => {
    if (!isDesktopShell()) return;
    const id = window.setInterval(() => {
      void sincronizarRef.current(null, 'nunca');
    }, periodoSincronizacionMs(autoRefresh));
    return () => window.clearInterval(id);
  }, [autoRefresh, syncing]);

  const recargar = useCallback(async () => {
    await loadSnapshot();
  }, [loadSnapshot]);

  const toggleSuscripcion = useCallback(
    async (slug: string, suscrito: boolean) => {
      await invokeCommand('toggle_suscripcion', { slug, suscrito });
      await recargar();
      showToast(suscrito ? 'Suscripción marcada y guardada.' : 'Suscripción desmarcada.');
    },
    [recargar, showToast],
  );

  const toggleFavorito = useCallback(
    async (slug: string, favorito: boolean, nombre = '') => {
      await invokeCommand('toggle_favorito', { slug, favorito });
      await recargar();
      const n = nombre || slug;
      showToast(favorito ? `⭐ ${n} agregado a tus favoritos.` : `${n} quitado de favoritos.`);
    },
    [recargar, showToast],
  );

  const editarMedio = useCallback(
    async (input: EditarMedioInput) => {
      await invokeCommand('editar_medio', { input });
      await recargar();
      showToast('Ficha del medio actualizada.');
    },
    [recargar, showToast],
  );

  const discoverOutlet = useCallback((url: string) => invokeCommand<DiscoverResult>('discover_outlet', { url }), []);

  const agregarMedio = useCallback(
    async (input: NuevoMedioInput) => {
      const respuesta = await invokeCommand<AgregarMedioRespuesta>('agregar_medio', { input });
      await recargar();
      const n = respuesta?.articulos_cargados ?? 0;
      const nombre = respuesta?.medio?.nombre ?? input.nombre;
      showToast(
        n > 0
          ? `✅ "${nombre}" guardado con ${contar(n, 'noticia lista', 'noticias listas')} para leer.`
          : `✅ "${nombre}" guardado. Pulsa Actualizar si aún no aparecen sus titulares.`,
      );
      return respuesta;
    },
    [recargar, showToast],
  );

  const eliminarMedio = useCallback(
    async (slug: string, nombre = '') => {
      await invokeCommand('eliminar_medio', { slug });
      await recargar();
      showToast(`Medio "${nombre || slug}" eliminado de tu base local.`);
    },
    [recargar, showToast],
  );

  const saveAjustes = useCallback(
    async (nuevos: Ajustes) => {
      await invokeCommand('save_ajustes', { ajustes: nuevos });
      await recargar();
      showToast('Ajustes guardados.');
    },
    [recargar, showToast],
  );

  const isDomainWhitelisted = useCallback(
    (url: string) => hostEnListaBlanca(url, ajustes.adblock_whitelist ?? []),
    [ajustes.adblock_whitelist],
  );

  const toggleAdblockDomain = useCallback(
    async (url: string, nombre = '') => {
      const host = whitelistHost(url);
      if (!host) return;
      const actuales = ajustesRef.current;
      const lista = actuales.adblock_whitelist ?? [];
      const quitar = lista.includes(host);
      const adblock_whitelist = quitar ? lista.filter((e) => e !== host) : [...lista, host];
      await invokeCommand('save_ajustes', { ajustes: { ...actuales, adblock_whitelist } });
      await recargar();
      const n = nombre || host;
      showToast(quitar ? `🛡️ Adblock reactivado en ${n}.` : `🛡️ Anuncios permitidos en ${n} (lista blanca).`);
    },
    [recargar, showToast],
  );

  const purgeNow = useCallback(
    async (retentionDays: number) => {
      const kb = await invokeCommand<number>('purge_now', { retentionDays });
      await recargar();
      showToast(`Limpieza completada · Base de datos: ${kb} KB`);
      return kb;
    },
    [recargar, showToast],
  );

  const openReader = useCallback(
    async (url: string, titulo: string, medioSlug: string | null = null, translated = false) => {
      if (!url) return;
      if (!translated) {
        const id = youtubeVideoId(url);
        if (id) {
          setVideo({ url, titulo, id });
          return;
        }
      }
      if (!isDesktopShell()) {
        await openExternal(translated ? urlTraducida(url) : url);
        return;
      }
      try {
        await invokeCommand('open_reader', { url, titulo, medioSlug, translated });
        void loadSnapshot();
      } catch (error) {
        showToast(`Abriendo en navegador externo (${textoError(error)})`);
        await openExternal(url).catch(() => undefined);
      }
    },
    [loadSnapshot, showToast],
  );

  const openOutletLogin = useCallback(
    async (url: string, nombre: string) => {
      if (!url) return;
      if (!isDesktopShell()) {
        await openExternal(url);
        return;
      }
      try {
        await invokeCommand('open_outlet_login', { url, nombre });
        showToast(`Inicia sesión en ${nombre}; tu sesión quedará guardada solo en tu PC.`);
      } catch (error) {
        showToast(`Error abriendo ventana de sesión: ${textoError(error)}`);
      }
    },
    [showToast],
  );

  const translateStory = useCallback(
    async (historiaId: string) => {
      const n = await invokeCommand<number>('translate_story', { historiaId });
      await recargar();
      showToast(
        n > 0
          ? `Traducido al español con Google Translate (${contar(n, 'elemento', 'elementos')}).`
          : 'Esta historia ya estaba traducida al español.',
      );
      return n;
    },
    [recargar, showToast],
  );

  const translateArticle = useCallback(
    async (articuloId: string, titulo: string, bajada: string) => {
      const r = await invokeCommand<[string, string | null]>('translate_article', { articuloId, titulo, bajada });
      await recargar();
      showToast('Titular traducido al español.');
      return r;
    },
    [recargar, showToast],
  );

  const analyzeStoryAi = useCallback(
    async (historiaId: string) => {
      const analisis = await invokeCommand<AiAnalysis>('analyze_story_ai', { historiaId });
      await recargar();
      showToast(`Análisis con ${analisis?.proveedor} completado.`);
      return analisis;
    },
    [recargar, showToast],
  );

  const testAiConnection = useCallback(
    (form: Ajustes) => invokeCommand<string>('test_ai_connection', { ajustes: form }),
    [],
  );
  const listLocalModels = useCallback(
    (provider: string, baseUrl: string) => invokeCommand<string[]>('list_local_models', { provider, baseUrl }),
    [],
  );
  const checkCliStatus = useCallback(() => invokeCommand<CliStatus>('check_cli_status'), []);
  const connectCliAuth = useCallback((tool: string) => invokeCommand<string>('connect_cli_auth', { tool }), []);

  const value: MirvaleValue = {
    historias,
    medios,
    mediosMap,
    ajustes,
    dieta,
    dbSizeKb,
    loading,
    syncing,
    syncResult,
    errorMsg,
    regionActiva,
    setRegionActiva,
    subregionActiva,
    setSubregionActiva,
    selectedStoryId,
    setSelectedStoryId,
    theme,
    toggleTheme,
    syncNow,
    loadSnapshot,
    toggleSuscripcion,
    toggleFavorito,
    editarMedio,
    discoverOutlet,
    agregarMedio,
    eliminarMedio,
    saveAjustes,
    isDomainWhitelisted,
    toggleAdblockDomain,
    purgeNow,
    openReader,
    openOutletLogin,
    translateStory,
    translateArticle,
    analyzeStoryAi,
    testAiConnection,
    listLocalModels,
    checkCliStatus,
    connectCliAuth,
    showToast,
  };

  return (
    <MirvaleContext.Provider value={value}>
      {children}
      <VideoModal video={video} onClose={() => setVideo(null)} onOpenExternal={(u) => void openExternal(u).catch(() => undefined)} />
      <Toast texto={toast?.texto ?? null} tono={toast?.tono} onClose={cerrarToast} />
    </MirvaleContext.Provider>
  );
}

export function useMirvale(): MirvaleValue {
  const ctx = useContext(MirvaleContext);
  if (!ctx) throw new Error('useMirvale debe usarse dentro de MirvaleProvider');
  return ctx;
}
