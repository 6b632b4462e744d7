'use client';

import Link from 'next/link';
import { useEffect, useMemo, useRef, useState } from 'react';
import type { Historia, Medio, Titular } from '../lib/tipos';
import {
  coberturaSesgo,
  factualidadHistoria,
  grupoDominante,
  ladoPuntoCiego,
  mediosDeHistoria,
  propiedadHistoria,
  tiempoRelativo,
  type FilaConteo,
} from '../lib/calculos';
import {
  FILTROS_TITULARES,
  LIMITE_PROPIETARIOS,
  LIMITE_TITULARES,
  barrasTimeline,
  cortar,
  esExtranjero,
  filtrarTitulares,
  idiomaTitular,
  nombreMedio,
  type FiltroGrupo,
} from '../lib/historia';
import { FORMATOS, infoPropiedad } from '../lib/vocabulario';
import { useMirvale } from '../lib/estado';
import { contar, formaDe } from '../lib/numero';
import { openExternal, textoError } from '../lib/shell';
import { BiasBar } from '../components/Barras';
import { FactualidadPill, FormatoPill, SesgoPill } from '../components/Pills';
import { useAhora } from '../components/useAhora';
import { PanelHead } from './PanelHead';
import { GrupoChips } from '../components/GrupoChips';
import { Cifra } from '../components/Cifra';

export const STORY_TABS: { id: string; etiqueta: string; subtitulo: string }[] = [
  { id: 'cobertura', etiqueta: 'Cobertura', subtitulo: 'Coverage' },
  { id: 'sesgo', etiqueta: 'Sesgo', subtitulo: 'Bias' },
  { id: 'factualidad', etiqueta: 'Factualidad', subtitulo: 'Factuality' },
  { id: 'propiedad', etiqueta: 'Propiedad', subtitulo: 'Ownership' },
  { id: 'titulares', etiqueta: 'Titulares', subtitulo: 'Articles' },
];

const hrefMedio = (slug: string) => `/fuente/?slug=${encodeURIComponent(slug)}`;

function etiquetaFormato(formato: string): string {
  return FORMATOS.find((f) => f.clave === formato)?.etiqueta ?? formato;
}

function FilasBarra({ filas, conCuenta = false }: { filas: FilaConteo[]; conCuenta?: boolean }) {
  return (
    <div className="bar-rows">
      {filas.map((f) => (
        <div key={f.clave} className="bar-row">
          <span className="bar-label">{f.etiqueta}</span>
          <div className="bar-track">
            <div className={`bar-fill ${f.clase}`} style={{ width: `${f.porcentaje}%` }} />
          </div>
          <span className="bar-value">{conCuenta ? `${f.porcentaje}% (${f.cuenta})` : `${f.porcentaje}%`}</span>
        </div>
      ))}
    </div>
  );
}

/**
 * Makes the tab of the panel in view the active one while the page scrolls. Panels side by side
 * can show the same share; then the active tab stays, so a click on either of them holds.
 */
function usePanelVisible(ids: string[], activa: string, setActiva: (id: string) => void) {
  const activaRef = useRef(activa);
  activaRef.current = activa;
  useEffect(() => {
    if (typeof window === 'undefined' || !('IntersectionObserver' in window)) return;
    const ratios = new Map<string, number>();
    const observer = new IntersectionObserver(
      (entradas) => {
        for (const e of entradas) ratios.set(e.target.id, e.isIntersecting ? e.intersectionRatio : 0);
        let mejor: string | null = null;
        let mejorRatio = 0;
        for (const id of ids) {
          const r = ratios.get(id) ?? 0;
          if (r > mejorRatio) {
            mejor = id;
            mejorRatio = r;
          }
        }
        if (mejor && (ratios.get(activaRef.current) ?? 0) < mejorRatio) setActiva(mejor);
      },
      { rootMargin: '-120px 0px -55% 0px', threshold: [0.1, 0.4] },
    );
    for (const id of ids) {
      const el = document.getElementById(id);
      if (el) observer.observe(el);
    }
    return () => observer.disconnect();
  }, [ids, setActiva]);
}

export function StoryTabs({ historia, mediosMap }: { historia: Historia; mediosMap: Map<string, Medio> }) {
  const { ajustes, openReader, translateArticle, isDomainWhitelisted, toggleAdblockDomain, showToast } = useMirvale();
  const ahora = useAhora();
  const [activa, setActiva] = useState('cobertura');
  const [filtro, setFiltro] = useState<FiltroGrupo>('todos');
  const [traduciendo, setTraduciendo] = useState<string | null>(null);
  const [allHeadlines, setAllHeadlines] = useState(false);
  const [factDetail, setFactDetail] = useState(false);
  const [allOwners, setAllOwners] = useState(false);

  useEffect(() => {
    setAllHeadlines(false);
    setFactDetail(false);
    setAllOwners(false);
    setFiltro('todos');
  }, [historia.id]);

  const ids = useMemo(() => STORY_TABS.map((t) => t.id), []);
  usePanelVisible(ids, activa, setActiva);

  const medios = useMemo(() => mediosDeHistoria(historia, mediosMap), [historia, mediosMap]);
  const cobertura = useMemo(() => coberturaSesgo(historia, mediosMap), [historia, mediosMap]);
  const dominante = useMemo(() => grupoDominante(historia, mediosMap), [historia, mediosMap]);
  const fact = useMemo(() => factualidadHistoria(historia, mediosMap), [historia, mediosMap]);
  const prop = useMemo(() => propiedadHistoria(historia, mediosMap), [historia, mediosMap]);
  const barras = useMemo(() => barrasTimeline(historia.timeline), [historia.timeline]);
  const titulares = historia.titulares ?? [];
  const filtrados = useMemo(() => filtrarTitulares(titulares, filtro, mediosMap), [titulares, filtro, mediosMap]);
  const corteTitulares = cortar(filtrados, LIMITE_TITULARES, allHeadlines);
  const cortePropietarios = cortar(prop.fuentes, LIMITE_PROPIETARIOS, allOwners);

  const leer = (t: Titular, traducido: boolean) => {
    void openReader(t.url, t.texto_es || t.texto, t.medio, traducido);
  };

  const traducirTitular = async (t: Titular) => {
    if (traduciendo) return;
    setTraduciendo(t.id);
    try {
      await translateArticle(t.id, t.texto, t.bajada || '');
    } catch (error) {
      showToast(textoError(error));
    } finally {
      setTraduciendo(null);
    }
  };

  const elegirFiltro = (id: FiltroGrupo) => {
    setFiltro(id);
    setAllHeadlines(false);
  };

  return (
    <>
      <div className="tabs-wrap">
        <nav className="tabs" aria-label="Datos de la cobertura">
          {STORY_TABS.map((t) => (
            <a
              key={t.id}
              href={`#${t.id}`}
              className="tab"
              aria-current={activa === t.id ? 'location' : undefined}
              onClick={() => setActiva(t.id)}
            >
              {t.etiqueta} <small>{t.subtitulo}</small>
            </a>
          ))}
        </nav>
      </div>

      <div className="analytics-grid">
        <section id="cobertura" className="card panel" aria-labelledby="titulo-cobertura">
          <PanelHead
            id="cobertura"
            etiqueta="Cobertura"
            subtitulo="Coverage"
            descripcion="Volumen de cobertura, redacción propia vs. cable de agencia y evolución en 24 h."
            derecha={<span className="pill neutral">{contar(historia.articulos, 'artículo', 'artículos')}</span>}
          />
          <div className="stat-grid">
            <Cifra numero={historia.articulos} etiqueta="Artículos / Videos" />
            <Cifra numero={medios.length} etiqueta="Medios distintos" />
            <Cifra numero={Math.max(0, historia.articulos - historia.cables_agencia)} etiqueta="Redacción propia" />
            <Cifra numero={historia.cables_agencia} etiqueta="Cables de agencia" />
          </div>
          <p className="chart-title">Publicaciones por franja horaria (últimas 24 h)</p>
          <div className="chart" role="img" aria-label="Artículos publicados en las últimas 24 horas">
            {barras.map((b) => (
              <div key={b.etiqueta} className="chart-col" title={`${b.etiqueta}: ${contar(b.valor, 'publicación', 'publicaciones')}`}>
                <div className="chart-bar" style={{ height: `${b.altura}%` }} />
              </div>
            ))}
          </div>
          <div className="chart-axis" aria-hidden="true">
            {barras.map((b) => (
              <span key={b.etiqueta}>{b.etiqueta}</span>
            ))}
          </div>
        </section>

        <section id="sesgo" className="card panel" aria-labelledby="titulo-sesgo">
          <PanelHead
            id="sesgo"
            etiqueta="Sesgo"
            subtitulo="Bias"
            descripcion="Distribución editorial en 5 niveles de los medios que cubren esta noticia."
            derecha={<span className="pill neutral">{contar(cobertura.total, 'medio', 'medios')}</span>}
          />
          <div className="stat-grid stat-grid-3">
            {cobertura.filas.map((f) => (
              <Cifra key={f.clave} numero={`${f.porcentaje}%`} etiqueta={f.etiqueta} />
            ))}
          </div>
          <BiasBar filas={cobertura.filas5} total={cobertura.total} thick />
          <FilasBarra filas={cobertura.filas5} conCuenta />
          <div className={historia.blindspot ? 'callout callout-accent' : 'callout'}>
            <div className="callout-title">
              {historia.blindspot
                ? `Punto ciego detectado: sin cobertura de ${ladoPuntoCiego(historia.blindspot)}`
                : 'Cobertura sin punto ciego extremo'}
            </div>
            <p>
              {dominante
                ? `${dominante.etiqueta} concentra el ${dominante.porcentaje}% de los medios que cubren esta historia (${dominante.cuenta} de ${cobertura.total}).`
                : 'Todavía no hay suficientes medios para calcular un sesgo dominante.'}
            </p>
          </div>
        </section>

        <section id="factualidad" className="card panel" aria-labelledby="titulo-factualidad">
          <PanelHead
            id="factualidad"
            etiqueta="Factualidad"
            subtitulo="Factuality"
            descripcion="Historial de verificación, correcciones y uso de fuentes primarias."
            derecha={<FactualidadPill nivel={fact.nivel} textoLargo />}
          />
          <div className="stat-grid">
            <Cifra numero={`${fact.indice}/100`} etiqueta="Índice de cobertura" />
            {fact.filas.map((f) => (
              <Cifra key={f.clave} numero={`${f.porcentaje}%`} etiqueta={f.etiqueta} />
            ))}
          </div>
          <FilasBarra filas={fact.filas} />
          {medios.length > 0 ? (
            <button type="button" className="btn btn-sm" onClick={() => setFactDetail((v) => !v)}>
              {factDetail ? 'Ocultar detalle por medio' : `Ver factualidad por medio (${medios.length})`}
            </button>
          ) : null}
          {factDetail ? (
            <ul className="source-list">
              {medios.map((m, i) => (
                <li key={`${m.slug}-${i}`} className="source-row">
                  <span className="avatar" aria-hidden="true">
                    {m.siglas}
                  </span>
                  <div className="source-main">
                    <Link className="source-name" href={hrefMedio(m.slug)}>
                      {m.nombre}
                    </Link>
                    <div className="source-sub">
                      {m.pais} · {etiquetaFormato(m.formato)} · {m.propietario}
                    </div>
                    <FactualidadPill nivel={m.factualidad} textoLargo />
                  </div>
                </li>
              ))}
            </ul>
          ) : null}
        </section>

        <section id="propiedad" className="card panel" aria-labelledby="titulo-propiedad">
          <PanelHead
            id="propiedad"
            etiqueta="Propiedad"
            subtitulo="Ownership"
            descripcion="Propietarios últimos de los medios que cubren esta historia."
            derecha={<span className="pill neutral">{contar(prop.propietariosDistintos, 'dueño', 'dueños')}</span>}
          />
          <div className="stat-grid stat-grid-3">
            <Cifra numero={prop.propietariosDistintos} etiqueta="Propietarios" />
            <Cifra numero={prop.total} etiqueta="Medios" />
            <Cifra numero={prop.filas.length} etiqueta="Tipos" />
          </div>
          <FilasBarra filas={prop.filas} />
          <table className="owner-table">
            <thead>
              <tr>
                <th>Medio</th>
                <th>Propietario</th>
                <th>Tipo</th>
              </tr>
            </thead>
            <tbody>
              {cortePropietarios.visibles.map((m, i) => {
                const tipo = infoPropiedad(m.propiedad);
                return (
                  <tr key={`${m.slug}-${i}`}>
                    <td>
                      <Link href={hrefMedio(m.slug)}>{m.nombre}</Link>
                    </td>
                    <td>{m.propietario}</td>
                    <td>
                      <span className={`pill ${tipo?.clase ?? 'neutral'}`}>{tipo?.etiqueta ?? m.propiedad}</span>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          <div className="panel-foot">
            {cortePropietarios.recortable ? (
              <>
                <button type="button" className="btn btn-sm" onClick={() => setAllOwners((v) => !v)}>
                  {allOwners
                    ? 'Ver menos propietarios'
                    : `Ver todos los propietarios de esta noticia (+${cortePropietarios.ocultos} más)`}
                </button>
                <Link href="/fuentes/" className="count-note">
                  Ver directorio completo →
                </Link>
              </>
            ) : (
              <Link href="/fuentes/" className="count-note">
                Ver todos los medios en Fuentes →
              </Link>
            )}
          </div>
        </section>
      </div>

      <section id="titulares" className="card panel panel-wide" aria-labelledby="titulo-titulares">
        <PanelHead
          id="titulares"
          etiqueta="Titulares y enlaces"
          subtitulo="Articles"
          descripcion="Usa 'Leer en Zelvra' para abrir con tu suscripción guardada, o 'Leer traducido' con traducción integrada para artículos en otro idioma."
          derecha={<span className="pill neutral">{contar(filtrados.length, 'titular', 'titulares')}</span>}
        />
        <GrupoChips
          etiqueta="Filtrar titulares por espectro"
          opciones={FILTROS_TITULARES.map((f) => (f.id === 'todos' ? { ...f, etiqueta: `Todos (${titulares.length})` } : f))}
          elegida={filtro}
          onElegir={(id) => elegirFiltro(id as FiltroGrupo)}
          pequenos
        />
        {filtrados.length === 0 ? (
          <p className="note">No hay titulares de este sector para esta historia.</p>
        ) : (
          <ul className="headline-list">
            {corteTitulares.visibles.map((t) => {
              const m = mediosMap.get(t.medio);
              const nombre = nombreMedio(t.medio, mediosMap);
              const video = t.formato === 'video';
              const extranjero = esExtranjero(t, mediosMap);
              const bajada = t.bajada_es || t.bajada;
              const destino = m?.sitio_web || t.url;
              const permitido = isDomainWhitelisted(destino);
              return (
                <li key={t.id} className="headline-item">
                  <div className="headline-top">
                    {m ? (
                      <Link className="source-name" href={hrefMedio(t.medio)}>
                        {nombre}
                      </Link>
                    ) : (
                      <b>{t.medio}</b>
                    )}
                    {m ? <SesgoPill sesgo={m.sesgo} /> : null}
                    {m ? <FactualidadPill nivel={m.factualidad} /> : null}
                    {video ? <span className="pill neutral">📺 Video YouTube</span> : m ? <FormatoPill formato={m.formato} /> : null}
                    {extranjero ? <span className="pill lang">{idiomaTitular(t, mediosMap).toUpperCase()}</span> : null}
                    {t.es_cable_agencia ? (
                      <span className="pill wire" title="Texto similar a otros medios o despacho de agencia">
                        Cable de agencia
                      </span>
                    ) : null}
                    {t.tiene_paywall ? (
                      t.suscrito ? (
                        <span className="pill sub-ok">✓ Tu suscripción</span>
                      ) : (
                        <span className="pill paywall">🔒 Paywall</span>
                      )
                    ) : null}
                    <span className="headline-meta headline-time">{ahora ? tiempoRelativo(t.publicado_ts, ahora) : ''}</span>
                  </div>
                  <button
                    type="button"
                    className="headline-link-btn headline-text"
                    title="Haz clic para leer esta noticia en Zelvra"
                    onClick={() => leer(t, false)}
                  >
                    {t.texto_es || t.texto}
                  </button>
                  {t.texto_es ? <p className="headline-orig">Original: {t.texto}</p> : null}
                  {bajada ? <p className="headline-bajada">{bajada}</p> : null}
                  <div className="headline-actions">
                    <button type="button" className="btn btn-sm btn-primary" onClick={() => leer(t, false)}>
                      {video ? '▶ Ver video en Zelvra' : '📖 Leer en Zelvra'}
                    </button>
                    {extranjero ? (
                      <button
                        type="button"
                        className="btn btn-sm"
                        title="Abre la página original traducida al español en vivo dentro del lector Zelvra"
                        onClick={() => leer(t, true)}
                      >
                        🌐 Leer traducido (ES)
                      </button>
                    ) : null}
                    {extranjero && !t.texto_es ? (
                      <button
                        type="button"
                        className="btn btn-sm btn-translate"
                        disabled={traduciendo === t.id}
                        onClick={() => void traducirTitular(t)}
                      >
                        {traduciendo === t.id ? 'Traduciendo…' : 'Traducir titular'}
                      </button>
                    ) : null}
                    {ajustes.adblock_enabled !== false && !video ? (
                      <button
                        type="button"
                        className={permitido ? 'btn btn-sm btn-sub' : 'btn btn-sm btn-ghost'}
                        title="Si este diario pide desactivar Adblock, haz clic aquí para permitir anuncios solo en este medio"
                        onClick={() => void toggleAdblockDomain(destino, nombre).catch(() => undefined)}
                      >
                        {permitido ? '🛡️ Anuncios permitidos' : '🛡️ Permitir anuncios'}
                      </button>
                    ) : null}
                    <button
                      type="button"
                      className="btn btn-sm btn-ghost"
                      onClick={() => void openExternal(t.url).catch(() => undefined)}
                    >
                      Navegador ↗
                    </button>
                  </div>
                </li>
              );
            })}
          </ul>
        )}
        {corteTitulares.ocultos > 0 ? (
          <button type="button" className="btn btn-sm" onClick={() => setAllHeadlines(true)}>
            Ver {formaDe(corteTitulares.ocultos, 'el', 'los')}{' '}
            {contar(corteTitulares.ocultos, 'titular restante', 'titulares restantes')} (total {filtrados.length})
          </button>
        ) : corteTitulares.recortable ? (
          <button type="button" className="btn btn-sm" onClick={() => setAllHeadlines(false)}>
            Mostrar solo los primeros {LIMITE_TITULARES} titulares
          </button>
        ) : null}
      </section>
    </>
  );
}
