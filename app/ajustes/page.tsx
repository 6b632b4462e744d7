'use client';

import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { useMirvale } from '../lib/estado';
import { textoError } from '../lib/shell';
import type { Ajustes, CliStatus } from '../lib/tipos';
import type { ProveedorIa } from '../lib/vocabulario';
import {
  ajustesParaEnviar,
  elegirProveedor,
  entero,
  proveedorActual,
  RETENCION_POR_DEFECTO,
  textoGuardado,
  textoModelosDetectados,
} from '../lib/ajustes';
import { PanelIa, type Estado } from './PanelIa';
import { PanelApariencia } from './PanelApariencia';
import { PanelRegiones } from './PanelRegiones';
import { Diagnostico } from './Diagnostico';

// How long after a sign-in or install request the tools are looked at again.
const REVISION_HERRAMIENTAS_MS = 3500;

export default function AjustesPage() {
  const {
    ajustes,
    dbSizeKb,
    syncing,
    syncResult,
    theme,
    toggleTheme,
    syncNow,
    saveAjustes,
    purgeNow,
    testAiConnection,
    listLocalModels,
    checkCliStatus,
    connectCliAuth,
    showToast,
  } = useMirvale();

  // The form is a copy of the shared settings, replaced whenever a snapshot reload brings new ones.
  // The replacement happens while rendering, so no edit made in between can be overwritten late.
  const [form, setForm] = useState<Ajustes>(ajustes);
  const [copiados, setCopiados] = useState<Ajustes>(ajustes);
  if (copiados !== ajustes) {
    setCopiados(ajustes);
    setForm(ajustes);
  }

  const [guardando, setGuardando] = useState(false);
  const [probando, setProbando] = useState(false);
  const [detectando, setDetectando] = useState(false);
  const [estado, setEstado] = useState<Estado>(null);
  const [detectados, setDetectados] = useState<string[]>([]);
  const [cli, setCli] = useState<CliStatus | null>(null);
  const [mostrarClave, setMostrarClave] = useState(false);

  const guardandoRef = useRef(false);
  const temporizadores = useRef<number[]>([]);

  const leerHerramientas = useCallback(() => {
    checkCliStatus().then(setCli, () => undefined);
  }, [checkCliStatus]);

  useEffect(() => {
    leerHerramientas();
    const pendientes = temporizadores.current;
    return () => pendientes.forEach((t) => window.clearTimeout(t));
  }, [leerHerramientas]);

  const cambiar = useCallback((parcial: Partial<Ajustes>) => setForm((f) => ({ ...f, ...parcial })), []);
  const actual = proveedorActual(form.ai_provider);

  const guardar = async (e: FormEvent) => {
    e.preventDefault();
    // Enter in a field while a save is on its way does not send a second one.
    if (guardandoRef.current) return;
    guardandoRef.current = true;
    setGuardando(true);
    const enviado = ajustesParaEnviar(form);
    try {
      await saveAjustes(enviado);
      setEstado({ tono: 'ok', texto: textoGuardado(enviado) });
    } catch {
      // A failed save leaves the form as edited and says nothing.
    } finally {
      guardandoRef.current = false;
      setGuardando(false);
    }
  };

  const elegir = (p: ProveedorIa) => {
    setDetectados([]);
    setEstado(null);
    setMostrarClave(false);
    setForm((f) => elegirProveedor(f, p));
  };

  const probar = async () => {
    setProbando(true);
    setEstado({ tono: 'progreso', texto: `Probando conexión con ${actual.short}…` });
    try {
      const respuesta = await testAiConnection(ajustesParaEnviar(form));
      setEstado({ tono: 'ok', texto: respuesta });
      showToast(respuesta);
    } catch (error) {
      const texto = textoError(error);
      setEstado({ tono: 'error', texto });
      showToast(texto);
    } finally {
      setProbando(false);
    }
  };

  const detectar = async () => {
    setDetectando(true);
    try {
      const base = form.ai_provider === 'ollama' ? form.ollama_url : form.lmstudio_url;
      const nombres = (await listLocalModels(form.ai_provider, base)) ?? [];
      if (nombres.length > 0) {
        setDetectados(nombres);
        cambiar({ ai_model: nombres[0] });
        showToast(textoModelosDetectados(nombres.length));
      } else {
        showToast('Servidor detectado, pero no tiene modelos cargados.');
      }
    } catch (error) {
      showToast(textoError(error));
    } finally {
      setDetectando(false);
    }
  };

  const conectar = async () => {
    try {
      const respuesta = await connectCliAuth(actual.id);
      setEstado({ tono: 'progreso', texto: respuesta });
      showToast(respuesta);
      temporizadores.current.push(window.setTimeout(leerHerramientas, REVISION_HERRAMIENTAS_MS));
    } catch (error) {
      const texto = textoError(error);
      setEstado({ tono: 'error', texto });
      showToast(texto);
    }
  };

  const purgar = () => {
    // A failed purge shows nothing.
    purgeNow(entero(form.retention_days, RETENCION_POR_DEFECTO)).catch(() => undefined);
  };

  const sincronizar = () => {
    void syncNow(form.active_regions, false);
  };

  return (
    <>
      <form className="settings-form" onSubmit={guardar} noValidate>
        <div className="page-head page-head-row">
          <div>
            <p className="kicker">Configuración local · Zelvra v1.2</p>
            <h1 className="page-title">Ajustes, traducción e IA</h1>
            <p className="page-sub">
              Privado: todo se guarda solo en tu computador. Conecta ChatGPT Plus, Claude Pro, Gemini / Antigravity,
              APIs o modelos locales (Ollama / LM Studio).
            </p>
          </div>
          <button type="submit" className="btn btn-primary" disabled={guardando}>
            {guardando ? 'Guardando…' : '💾 Guardar ajustes'}
          </button>
        </div>

        <PanelIa
          form={form}
          guardados={ajustes}
          cli={cli}
          detectados={detectados}
          detectando={detectando}
          probando={probando}
          guardando={guardando}
          mostrarClave={mostrarClave}
          estado={estado}
          cambiar={cambiar}
          onElegirProveedor={elegir}
          onMostrarClave={() => setMostrarClave((v) => !v)}
          onDetectar={detectar}
          onProbar={probar}
          onConectar={conectar}
        />

        <div className="grid-2 settings-grid">
          <PanelApariencia form={form} theme={theme} toggleTheme={toggleTheme} cambiar={cambiar} />
          <PanelRegiones
            form={form}
            dbSizeKb={dbSizeKb}
            syncing={syncing}
            cambiar={cambiar}
            onPurgar={purgar}
            onSincronizar={sincronizar}
          />
        </div>
      </form>

      {syncResult && <Diagnostico stats={syncResult} />}
    </>
  );
}
