'use client';

import Link from 'next/link';
import { useRouter, useSearchParams } from 'next/navigation';
import { Fragment, useEffect, useMemo, useState } from 'react';
import type { Historia, Medio, Titular } from '../lib/tipos';
import { useMirvale } from '../lib/estado';
import { textoError } from '../lib/shell';
import { textoPuntoCiego, tiempoRelativo } from '../lib/calculos';
import { contar } from '../lib/numero';
import {
  esTraducible,
  esExtranjero,
  historiasRelacionadas,
  idHistoriaElegida,
  nombreMedio,
  textosCabecera,
  titularesFoco,
  titularesPorMedio,
  tituloRelacionadas,
} from '../lib/historia';
import { FORMATOS, etiquetaRegion, etiquetaSubregion, infoSesgo } from '../lib/vocabulario';
import { CLAVE_ULTIMA_HISTORIA } from '../components/StoryCard';
import { ListaHistorias } from '../components/ListaHistorias';
import { useAhora } from '../components/useAhora';
import { StoryTabs } from './StoryTabs';
import { ShareDialog } from './ShareDialog';

export const AVISO_SIN_IA =
  'Activa un proveedor de IA en Ajustes (Gemini, DeepSeek, Claude, ChatGPT, Grok, Mistral, Qwen, CLI, Ollama o LM Studio).';

export function CargandoHistoria() {
  return (
    <div className="card empty">
      <p>Cargando historia…</p>
    </div>
  );
}

interface Eleccion {
  id: string | null;
  medio: string | null;
}

/** The story id and outlet from the address, else the story chosen last; read once the page runs. */
function useEleccion(): Eleccion | null {
  const params = useSearchParams();
  const { selectedStoryId } = useMirvale();
  const [eleccion, setEleccion] = useState<Eleccion | null>(null);
  useEffect(() => {
    const deVentana = new URLSearchParams(window.location.search);
    let guardada: string | null = null;
    try {
      guardada = window.sessionStorage.getItem(CLAVE_ULTIMA_HISTORIA);
    } catch {
      // Without session storage the page still opens the address's or the selected story.
    }
    setEleccion({
      id: idHistoriaElegida(params?.get('id') ?? deVentana.get('id'), selectedStoryId, guardada),
      medio: params?.get('medio') ?? deVentana.get('medio'),
    });
  }, [params, selectedStoryId]);
  return eleccion;
}

function MarcaPago({ t }: { t: Titular }) {
  if (!t.tiene_paywall) return null;
  return t.suscrito ? <span className="paywall-mark ok">✓</span> : <span className="paywall-mark">🔒</span>;
}

export function HistoriaPage() {
  const { historias, mediosMap, loading } = useMirvale();
  const eleccion = useEleccion();
  if (!eleccion || (loading && historias.length === 0)) return <CargandoHistoria />;
  const historia = eleccion.id ? historias.find((h) => h.id === eleccion.id) : undefined;
  if (!historia) {
    return (
      <div className="card empty">
        <p>No se encontró esta historia (puede haber sido purgada o re-agrupada).</p>
        <Link href="/" className="btn btn-primary">
          Volver a la portada
        </Link>
      </div>
    );
  }
  return <VistaHistoria historia={historia} medio={eleccion.medio} historias={historias} mediosMap={mediosMap} />;
}

function VistaHistoria({
  historia: A,
  medio,
  historias,
  mediosMap,
}: {
  historia: Historia;
  medio: string | null;
  historias: Historia[];
  mediosMap: Map<string, Medio>;
}) {
  const { ajustes, openReader, analyzeStoryAi, translateStory, showToast } = useMirvale();
  const router = useRouter();
  const ahora = useAhora();
  const [shareOpen, setShareOpen] = useState(false);
  const [analyzingStory, setAnalyzingStory] = useState(false);
  const [translatingStory, setTranslatingStory] = useState(false);
  const [showOriginal, setShowOriginal] = useState(false);

  useEffect(() => {
    setShareOpen(false);
    setShowOriginal(false);
  }, [A.id]);

  const { foco: M, principal: E } = titularesFoco(A, medio);
  const textos = textosCabecera(A, M, showOriginal);
  const relacionadas = useMemo(() => historiasRelacionadas(historias, A), [historias, A]);
  const chips = titularesPorMedio(A, E);
  const puntoCiego = textoPuntoCiego(A);
  const medioE = E ? mediosMap.get(E.medio) : undefined;
  const nombreE = E ? nombreMedio(E.medio, mediosMap) : '';
  const sesgoE = infoSesgo(medioE?.sesgo);

  const volver = () => {
    if (window.history.length > 1) router.back();
    else router.push('/');
  };

  const leerPrincipal = (traducido: boolean) => {
    if (E) void openReader(E.url, textos.titulo, E.medio, traducido);
  };

  const analizar = async () => {
    if (ajustes.ai_provider === 'none') {
      showToast(AVISO_SIN_IA);
      return;
    }
    if (analyzingStory) return;
    setAnalyzingStory(true);
    try {
      await analyzeStoryAi(A.id);
    } catch (error) {
      showToast(textoError(error));
    } finally {
      setAnalyzingStory(false);
    }
  };

  const traducir = async () => {
    if (translatingStory) return;
    setTranslatingStory(true);
    try {
      await translateStory(A.id);
      setShowOriginal(false);
    } catch (error) {
      showToast(textoError(error));
    } finally {
      setTranslatingStory(false);
    }
  };

  const migas = [etiquetaRegion(A.region), etiquetaSubregion(A.subregion), A.categoria].filter((p) => !!p);
  const kicker = [etiquetaRegion(A.region), etiquetaSubregion(A.subregion), A.categoria, contar(A.medios_count, 'medio', 'medios')]
    .concat(E ? [] : [contar(A.articulos, 'artículo', 'artículos')])
    .filter((p) => !!p)
    .join(' · ');
  const analisis = A.analisis_ia;

  return (
    <>
      <div className="detail-nav">
        <button type="button" className="btn btn-sm btn-ghost" onClick={volver}>
          ← Volver
        </button>
        <nav className="breadcrumb" aria-label="Ruta">
          <Link href="/">Inicio</Link>
          <span aria-hidden="true"> / </span>
          <Link href="/historias/">Historias</Link>
          {migas.map((p, i) => (
            <Fragment key={i}>
              <span aria-hidden="true"> / </span>
              <span>{p}</span>
            </Fragment>
          ))}
        </nav>
      </div>

      <article className="detail-hero">
        {E ? (
          <div className="lead-source-banner">
            <button
              type="button"
              className="outlet-chip lead-source-pill"
              title={`Abrir nota original de ${nombreE}`}
              onClick={() => leerPrincipal(false)}
            >
              <span className={`dot ${sesgoE.clase}`} aria-hidden="true" />
              <b>{nombreE}</b> · {FORMATOS.find((f) => f.clave === medioE?.formato)?.etiqueta ?? 'Medio'} ·{' '}
              {sesgoE.etiqueta}
            </button>
            <span className="kicker">{kicker}</span>
          </div>
        ) : (
          <p className="kicker">{kicker}</p>
        )}

        <h1 className="detail-title">
          {E ? (
            <button
              type="button"
              className="detail-title-btn"
              title={`Haz clic para abrir la nota de ${nombreE} en Zelvra`}
              onClick={() => leerPrincipal(false)}
            >
              {textos.titulo}
              <span className="detail-title-arrow" aria-hidden="true">
                ↗
              </span>
            </button>
          ) : (
            textos.titulo
          )}
        </h1>
        {textos.original ? (
          <p className="headline-orig">
            Original ({textos.original.idioma}): {textos.original.texto}
          </p>
        ) : null}

        <div className="detail-meta">
          <span>Actualizada {ahora ? tiempoRelativo(A.actualizado_ts, ahora).toLowerCase() : ''}</span>
          <span>Primera publicación {ahora ? tiempoRelativo(A.publicado_ts, ahora).toLowerCase() : ''}</span>
          {A.cables_agencia > 0 ? <span className="pill wire">{contar(A.cables_agencia, 'cable de agencia', 'cables de agencia')}</span> : null}
          {puntoCiego ? <span className="pill blindspot">{puntoCiego}</span> : null}
        </div>

        {chips.length > 0 ? (
          <div className="detail-outlets-box">
            <div className="detail-outlets-label">
              Elige qué medio leer ({contar(A.medios_count, 'medio', 'medios')}) — clic abre la nota
              directa
            </div>
            <div className="story-outlets">
              {chips.map((t) => {
                const m = mediosMap.get(t.medio);
                const info = infoSesgo(m?.sesgo);
                const nombre = nombreMedio(t.medio, mediosMap);
                const texto = t.texto_es || t.texto;
                return (
                  <button
                    key={t.medio}
                    type="button"
                    className="outlet-chip"
                    title={`${nombre} (${info.etiqueta}): "${texto}"`}
                    onClick={() => void openReader(t.url, texto, t.medio, false)}
                  >
                    <span className={`dot ${info.clase}`} aria-hidden="true" />
                    {nombre} · {info.corto}
                    {t.formato === 'video' ? <span>▶</span> : null}
                    {esExtranjero(t, mediosMap) ? <span>({(t.idioma || m?.idioma || 'es').toUpperCase()})</span> : null}
                    <MarcaPago t={t} />
                  </button>
                );
              })}
            </div>
          </div>
        ) : null}

        {analisis ? (
          <div className="ai-box">
            <div className="summary-head">
              <span className="summary-label">✦ Síntesis y análisis de encuadre · {analisis.proveedor}</span>
              <button type="button" className="btn btn-sm" disabled={analyzingStory} onClick={() => void analizar()}>
                {analyzingStory ? 'Analizando…' : 'Regenerar'}
              </button>
            </div>
            <p>{analisis.resumen_neutral}</p>
            {analisis.hechos_comunes?.length ? (
              <>
                <h3 className="summary-sub">Hechos en los que coinciden las fuentes</h3>
                <ul className="ai-bullets">
                  {analisis.hechos_comunes.map((hecho, i) => (
                    <li key={i}>{hecho}</li>
                  ))}
                </ul>
              </>
            ) : null}
            <div className="ai-grid">
              {(
                [
                  ['Énfasis Izquierda', analisis.enfasis_izquierda],
                  ['Énfasis Centro', analisis.enfasis_centro],
                  ['Énfasis Derecha', analisis.enfasis_derecha],
                ] as const
              ).map(([titulo, texto]) => (
                <div key={titulo} className="ai-card">
                  <b>{titulo}</b>
                  <p>{texto || 'Sin datos.'}</p>
                </div>
              ))}
            </div>
            {analisis.pendiente_verificar?.length ? (
              <p className="note">
                <b>En disputa o por verificar:</b> {analisis.pendiente_verificar.join(' · ')}
              </p>
            ) : null}
          </div>
        ) : (
          <div className="summary-box">
            <div className="summary-head">
              <span className="summary-label">
                {A.titulo_es && !showOriginal
                  ? '🌐 Resumen traducido al español (Google Translate)'
                  : '◆ Resumen comparativo automático (local, sin IA)'}
              </span>
              {A.titulo_es ? (
                <button type="button" className="btn btn-sm" onClick={() => setShowOriginal((v) => !v)}>
                  {showOriginal ? 'Ver en español' : 'Ver original'}
                </button>
              ) : null}
            </div>
            <p>{textos.resumen}</p>
          </div>
        )}

        <div className="detail-actions">
          {E ? (
            <button type="button" className="btn btn-primary" onClick={() => leerPrincipal(false)}>
              {E.formato === 'video' ? `▶ Ver video (${nombreE})` : `📖 Leer nota (${nombreE})`}
            </button>
          ) : null}
          {E && (E.idioma || 'es') !== 'es' ? (
            <button type="button" className="btn" onClick={() => leerPrincipal(true)}>
              🌐 Leer traducida (ES)
            </button>
          ) : null}
          <a className="btn" href="#titulares">
            📰 Ver {contar(A.articulos, 'titular', 'titulares')}
          </a>
          <button type="button" className="btn" onClick={() => setShareOpen(true)}>
            📤 Compartir
          </button>
          {esTraducible(A) ? (
            <button type="button" className="btn btn-translate" disabled={translatingStory} onClick={() => void traducir()}>
              {translatingStory ? '🌐 Traduciendo…' : '🌐 Traducir titulares'}
            </button>
          ) : null}
          <button type="button" className="btn btn-accent" disabled={analyzingStory} onClick={() => void analizar()}>
            {analyzingStory
              ? '✦ Analizando con IA…'
              : ajustes.ai_provider === 'none'
                ? '✦ Activar IA (opcional)'
                : '✦ Analizar encuadre con IA'}
          </button>
        </div>
      </article>

      <StoryTabs historia={A} mediosMap={mediosMap} />

      {relacionadas.length > 0 ? (
        <section className="related" aria-labelledby="titulo-relacionadas">
          <div className="page-head-row list-head">
            <h2 id="titulo-relacionadas" className="section-title">
              {tituloRelacionadas(A.region)}
            </h2>
            <Link href="/historias/" className="count-note">
              Ver todas
            </Link>
          </div>
          <ListaHistorias historias={relacionadas} mediosMap={mediosMap} />
        </section>
      ) : null}

      {shareOpen ? (
        <ShareDialog historia={A} mediosMap={mediosMap} onClose={() => setShareOpen(false)} showToast={showToast} />
      ) : null}
    </>
  );
}
