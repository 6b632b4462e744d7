'use client';

import Link from 'next/link';
import { useRouter } from 'next/navigation';
import { Fragment, useState, type MouseEvent, type ReactNode } from 'react';
import type { Historia, Medio } from '../lib/tipos';
import { coberturaSesgo, textoPuntoCiego, tiempoRelativo } from '../lib/calculos';
import { etiquetaRegion, etiquetaSubregion, infoFormato, infoSesgo } from '../lib/vocabulario';
import { elegirTitular, enlacesTarjeta, textoMasMedios, textosTarjeta, type EnlaceMedio } from '../lib/tarjeta';
import { useMirvale } from '../lib/estado';
import { contar } from '../lib/numero';
import { textoError } from '../lib/shell';
import { BiasBar, BiasLegend } from './Barras';
import { useAhora } from './useAhora';

export const CLAVE_ULTIMA_HISTORIA = 'mirvale-last-story';

function MarcaPago({ enlace }: { enlace: EnlaceMedio }) {
  if (enlace.suscrito) return <span className="paywall-mark ok">✓</span>;
  if (enlace.tiene_paywall) return <span className="paywall-mark">🔒</span>;
  return null;
}

export function StoryCard({
  historia,
  mediosMap,
  lead = false,
  focusMedioSlug = null,
  onlyFavoriteSlugs = null,
}: {
  historia: Historia;
  mediosMap: Map<string, Medio>;
  lead?: boolean;
  focusMedioSlug?: string | null;
  onlyFavoriteSlugs?: Set<string> | null;
}) {
  const { openReader, translateStory, showToast, setSelectedStoryId } = useMirvale();
  const router = useRouter();
  const ahora = useAhora();
  const [traduciendo, setTraduciendo] = useState(false);
  const [imagenRota, setImagenRota] = useState(false);

  const eleccion = elegirTitular(historia, focusMedioSlug, onlyFavoriteSlugs);
  const { visibles, enlaces, mas, otros } = enlacesTarjeta(historia, eleccion.titular, mediosMap, lead, onlyFavoriteSlugs);
  const textos = textosTarjeta(historia, eleccion, mediosMap);
  const cobertura = coberturaSesgo(historia, mediosMap);
  const fuente = enlaces[0];
  const tema = historia.imagen_tema || 'ciudad';
  const puntoCiego = textoPuntoCiego(historia);
  const idioma = textos.idioma;
  const textoMas = textoMasMedios(mas, otros);

  const recordar = () => {
    setSelectedStoryId(historia.id);
    try {
      window.sessionStorage.setItem(CLAVE_ULTIMA_HISTORIA, historia.id);
    } catch {
      // Session storage may be unavailable; the story still opens.
    }
  };

  const abrirHistoria = () => {
    recordar();
    router.push(textos.href);
  };

  const onCardClick = (e: MouseEvent<HTMLElement>) => {
    if ((e.target as HTMLElement).closest('a, button')) return;
    abrirHistoria();
  };

  const leer = (enlace: EnlaceMedio) => {
    void openReader(enlace.url, enlace.texto, enlace.slug, false);
  };

  const traducir = async () => {
    if (traduciendo) return;
    setTraduciendo(true);
    try {
      await translateStory(historia.id);
    } catch (error) {
      showToast(textoError(error));
    } finally {
      setTraduciendo(false);
    }
  };

  const meta: ReactNode[] = [];
  if (fuente) {
    meta.push(
      <button
        key="fuente"
        type="button"
        className={`pill card-source-pill`}
        title={`Abrir directamente la nota de ${fuente.nombre} en Lector Zelvra`}
        onClick={() => leer(fuente)}
      >
        <span className={`dot ${infoSesgo(fuente.sesgo).clase}`} aria-hidden="true" />
        <b>{fuente.nombre}</b>
        {fuente.formato === 'video' ? <span>▶</span> : null}
        <MarcaPago enlace={fuente} />
        <span aria-hidden="true">↗</span>
      </button>,
    );
  }
  meta.push(<span key="region">{etiquetaRegion(historia.region)}</span>);
  if (historia.subregion && historia.subregion !== 'nacional') {
    meta.push(<span key="subregion">{etiquetaSubregion(historia.subregion)}</span>);
  }
  if (historia.categoria) meta.push(<span key="categoria">{historia.categoria}</span>);
  meta.push(
    <span key="cuentas">
      {contar(historia.medios_count, 'medio', 'medios')} · {contar(historia.articulos, 'artículo', 'artículos')}
    </span>,
  );
  meta.push(<span key="tiempo">{ahora ? tiempoRelativo(historia.actualizado_ts, ahora) : ''}</span>);

  return (
    <article className={lead ? 'story-card lead' : 'story-card'} onClick={onCardClick}>
      <div className="story-body">
        <div className="story-meta">
          {meta.map((m, i) => (
            <Fragment key={i}>
              {i > 0 ? <span className="sep" aria-hidden="true">·</span> : null}
              {m}
            </Fragment>
          ))}
          {historia.formatos?.length ? (
            <span className="story-formats" title="Formatos presentes">
              {historia.formatos.map((f) => infoFormato(f).icono).join(' ')}
            </span>
          ) : null}
          {idioma && idioma !== 'es' ? (
            textos.traducido ? (
              <span className="pill lang" title="Traducido del idioma original con Google Translate">
                🌐 {idioma.toUpperCase()}→ES
              </span>
            ) : (
              <button
                type="button"
                className="pill lang btn-translate"
                title="Traducir titular y bajada al español con Google Translate"
                onClick={traducir}
                disabled={traduciendo}
              >
                {traduciendo ? 'Trad…' : `🌐 Traducir (${idioma.toUpperCase()})`}
              </button>
            )
          ) : null}
          {puntoCiego ? <span className="pill blindspot">{puntoCiego}</span> : null}
        </div>
        <h3 className="story-title">
          <Link href={textos.href} onClick={recordar}>
            {textos.titulo}
          </Link>
        </h3>
        {textos.extracto ? <p className="story-excerpt">{textos.extracto}</p> : null}
        {visibles.length > 0 || textoMas ? (
          <div className="story-outlets" role="group" aria-label="Medios que cubren esta noticia">
            {visibles.map((e) => (
              <button
                key={e.slug}
                type="button"
                className="outlet-chip"
                title={`Leer en ${e.nombre} (${infoSesgo(e.sesgo).etiqueta}): "${e.texto}"`}
                onClick={() => leer(e)}
              >
                <span className={`dot ${infoSesgo(e.sesgo).clase}`} aria-hidden="true" />
                <span className="outlet-chip-name">{e.nombre}</span>
                {e.formato === 'video' ? <span>▶</span> : null}
                <MarcaPago enlace={e} />
              </button>
            ))}
            {textoMas ? (
              <button
                type="button"
                className="outlet-chip more"
                title="Abrir vista comparativa con todos los medios que cubren esta historia"
                onClick={abrirHistoria}
              >
                {textoMas}
              </button>
            ) : null}
          </div>
        ) : null}
        <div className="story-foot">
          <BiasBar filas={cobertura.filas} total={cobertura.total} />
          <BiasLegend filas={cobertura.filas} />
        </div>
      </div>
      <Link href={textos.href} className={`thumb ${tema}`} aria-label={textos.titulo} onClick={recordar}>
        {historia.imagen_url && !imagenRota ? (
          // eslint-disable-next-line @next/next/no-img-element
          <img src={historia.imagen_url} alt="" loading="lazy" onError={() => setImagenRota(true)} />
        ) : null}
        {historia.categoria ? <span className="thumb-caption">{historia.categoria}</span> : null}
      </Link>
    </article>
  );
}
