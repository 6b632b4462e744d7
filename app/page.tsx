'use client';

import Link from 'next/link';
import { useEffect, useMemo, useState } from 'react';
import { useMirvale } from './lib/estado';
import { REGIONES } from './lib/vocabulario';
import { coberturaSesgo, grupoDominante, ladoPuntoCiego } from './lib/calculos';
import { contar, formaDe } from './lib/numero';
import {
  conjuntoRegion,
  filasDieta,
  historiasMostradas,
  mediosMasActivos,
  menciones,
  puntosCiegos,
  slugsFavoritos,
  tarjetasAConstruir,
  TARJETAS_PRIMER_CUADRO,
  temasDe,
  tieneFavorito,
  vistaPortada,
} from './lib/portada';
import { StoryCard } from './components/StoryCard';
import { SubregionBar } from './components/SubregionBar';
import { BiasBar, BiasLegend } from './components/Barras';
import { useColumnaPegajosa } from './components/useColumnaPegajosa';

// Whether the front page has already shown its whole list once in this run: only the program's
// first frame is hurried by building the first cards alone, later visits build the list at once.
let listaCompletaMostrada = false;

export default function HomePage() {
  const {
    historias,
    medios,
    mediosMap,
    dieta,
    loading,
    syncing,
    syncNow,
    regionActiva,
    setRegionActiva,
    subregionActiva,
    setSubregionActiva,
  } = useMirvale();
  const [tema, setTema] = useState('Todas');
  const columna = useColumnaPegajosa<HTMLElement>();
  const [favoritoActivo, setFavoritoActivo] = useState('todos');

  const favs = useMemo(() => slugsFavoritos(medios), [medios]);
  const favoritos = useMemo(() => medios.filter((m) => m.favorito), [medios]);
  const conjunto = useMemo(() => conjuntoRegion(historias, regionActiva, favs), [historias, regionActiva, favs]);
  const vista = useMemo(
    () => vistaPortada(conjunto, regionActiva, subregionActiva, favoritoActivo),
    [conjunto, regionActiva, subregionActiva, favoritoActivo],
  );
  const temas = useMemo(() => temasDe(vista), [vista]);
  const mostradas = useMemo(() => historiasMostradas(vista, tema), [vista, tema]);
  const ciegos = useMemo(() => puntosCiegos(vista), [vista]);
  const espectro = useMemo(() => {
    const pseudo = { fuentes: menciones(vista, regionActiva, favs) };
    return { cobertura: coberturaSesgo(pseudo, mediosMap), dominante: grupoDominante(pseudo, mediosMap) };
  }, [vista, regionActiva, favs, mediosMap]);
  const filasLectura = useMemo(() => filasDieta(dieta), [dieta]);
  const activosTop = useMemo(
    () => mediosMasActivos(medios, regionActiva, subregionActiva),
    [medios, regionActiva, subregionActiva],
  );

  const enFavoritos = regionActiva === 'favoritos';
  const activos = medios.filter((m) => m.activo).length;
  const [principal, ...resto] = mostradas;
  const [listaCompleta, setListaCompleta] = useState(listaCompletaMostrada);
  const esperaLista = !listaCompleta && resto.length > TARJETAS_PRIMER_CUADRO;
  useEffect(() => {
    if (!esperaLista) return;
    // The timer set in the frame callback runs once that frame, with the first cards, is painted.
    let temporizador: ReturnType<typeof setTimeout> | undefined;
    const cuadro = requestAnimationFrame(() => {
      temporizador = setTimeout(() => {
        listaCompletaMostrada = true;
        setListaCompleta(true);
      }, 0);
    });
    return () => {
      cancelAnimationFrame(cuadro);
      if (temporizador !== undefined) clearTimeout(temporizador);
    };
  }, [esperaLista]);
  const restoVisible = tarjetasAConstruir(resto, listaCompleta);
  const soloFavoritos = enFavoritos ? favs : null;
  const foco = enFavoritos && favoritoActivo !== 'todos' ? favoritoActivo : null;

  const elegirRegion = (region: string) => {
    setRegionActiva(region);
    setFavoritoActivo('todos');
    setTema('Todas');
  };
  const elegirSubregion = (id: string) => {
    setSubregionActiva(id);
    setTema('Todas');
  };

  const contarRegion = (id: string) => (id === 'todas' ? historias.length : historias.filter((h) => h.region === id).length);

  let cuerpo;
  if (mostradas.length === 0 && (loading || syncing)) {
    cuerpo = (
      <div className="empty">
        <p>
          <b>Descargando noticias en vivo de {contar(medios.length || 95, 'medio', 'medios')}…</b>
        </p>
        <p>
          Consultando feeds RSS y canales de YouTube de Chile (nacional y regiones), Américas, Europa, Medio Oriente,
          África, Asia y Oceanía.
        </p>
      </div>
    );
  } else if (mostradas.length === 0) {
    cuerpo = (
      <div className="empty">
        <p>Aún no hay noticias cargadas para esta selección.</p>
        <button type="button" className="btn btn-primary" onClick={() => void syncNow(null, false)}>
          ↻ Sincronizar medios ahora
        </button>
      </div>
    );
  } else {
    cuerpo = (
      <>
        <StoryCard
          historia={principal}
          mediosMap={mediosMap}
          lead
          focusMedioSlug={foco}
          onlyFavoriteSlugs={soloFavoritos}
        />
        {resto.length > 0 ? (
          <>
            <div className="page-head-row list-head">
              <h2 className="section-title">
                {enFavoritos ? 'Más noticias de tus favoritos' : 'Más historias comparadas'}
              </h2>
              <Link href="/historias/" className="count-note">
                Ver todas ({vista.length})
              </Link>
            </div>
            <div className="feed-list">
              {restoVisible.map((h) => (
                <StoryCard
                  key={h.id}
                  historia={h}
                  mediosMap={mediosMap}
                  focusMedioSlug={foco}
                  onlyFavoriteSlugs={soloFavoritos}
                />
              ))}
            </div>
          </>
        ) : null}
      </>
    );
  }

  return (
    <>
      <div className="page-head">
        <p className="kicker">Portada en vivo · Chile Regional, Américas y 6 Zonas del Mundo</p>
        <h1 className="page-title">Las historias del día, con todos los lados</h1>
        <p className="page-sub">
          {contar(vista.length, 'historia agrupada', 'historias agrupadas')} desde {contar(activos, 'medio', 'medios')} de
          prensa, TV y radio. Compara sesgo, factualidad y propiedad antes de formarte una opinión.
        </p>
      </div>

      <div className="chips region-chips" role="group" aria-label="Filtrar por región o favoritos">
        <button
          type="button"
          className="chip"
          aria-pressed={enFavoritos}
          onClick={() => elegirRegion('favoritos')}
        >
          ⭐ Mis favoritos <span className="chip-count">({historias.filter((h) => tieneFavorito(h, favs)).length})</span>
        </button>
        {REGIONES.map((r) => (
          <button
            key={r.id}
            type="button"
            className="chip"
            aria-pressed={regionActiva === r.id}
            onClick={() => elegirRegion(r.id)}
          >
            {r.etiqueta} <span className="chip-count">({contarRegion(r.id)})</span>
          </button>
        ))}
      </div>

      {enFavoritos ? (
        <div className="subregion-bar" role="group" aria-label="Elegir medio favorito">
          <span className="subregion-label">⭐ Tus medios favoritos ({favoritos.length})</span>
          <button
            type="button"
            className="subchip"
            aria-pressed={favoritoActivo === 'todos'}
            onClick={() => {
              setFavoritoActivo('todos');
              setTema('Todas');
            }}
          >
            Todos <span className="chip-count">({conjunto.length})</span>
          </button>
          {favoritos.map((m) => (
            <button
              key={m.slug}
              type="button"
              className="subchip"
              aria-pressed={favoritoActivo === m.slug}
              onClick={() => {
                setFavoritoActivo(m.slug);
                setTema('Todas');
              }}
            >
              {m.nombre}{' '}
              <span className="chip-count">({conjunto.filter((h) => (h.fuentes ?? []).includes(m.slug)).length})</span>
            </button>
          ))}
          <Link href="/fuentes/" className="subchip dashed">
            + Editar favoritos
          </Link>
        </div>
      ) : (
        <SubregionBar region={regionActiva} subregion={subregionActiva} onChange={elegirSubregion} items={conjunto} />
      )}

      {temas.length > 0 ? (
        <div className="chips topic-chips" role="group" aria-label="Filtrar por tema">
          {['Todas', ...temas].map((t) => (
            <button key={t} type="button" className="chip chip-sm" aria-pressed={tema === t} onClick={() => setTema(t)}>
              {t}
            </button>
          ))}
        </div>
      ) : null}

      <div className="feed-grid">
        <section className="feed-main" aria-label="Historias">
          {cuerpo}
        </section>

        <aside className="aside-stack" ref={columna}>
          <section className="aside-card accent">
            <h2 className="panel-head">Punto ciego</h2>
            <p className="note">
              {ciegos.length > 0
                ? `${contar(ciegos.length, 'historia reciente', 'historias recientes')} apenas ${formaDe(ciegos.length, 'recibe', 'reciben')} cobertura de un lado del espectro.`
                : 'No se detectan puntos ciegos extremos en esta zona ahora mismo.'}
            </p>
            <ul className="mini-list">
              {ciegos.map((h) => (
                <li key={h.id} className="mini-row">
                  <span className={`mini-thumb ${h.imagen_tema || 'ciudad'}`} aria-hidden="true" />
                  <div>
                    <Link className="mini-title" href={`/historia/?id=${encodeURIComponent(h.id)}`}>
                      {h.titulo_es || h.titulo}
                    </Link>
                    <div className="mini-meta">
                      Sin cobertura de {ladoPuntoCiego(h.blindspot)} · {contar(h.medios_count, 'medio', 'medios')}
                    </div>
                  </div>
                </li>
              ))}
            </ul>
            <Link href="/punto-ciego/" className="btn btn-sm btn-accent">
              Explorar punto ciego
            </Link>
          </section>

          <section className="aside-card">
            <h2 className="panel-head">El espectro de hoy</h2>
            <BiasBar filas={espectro.cobertura.filas} total={espectro.cobertura.total} thick />
            <BiasLegend filas={espectro.cobertura.filas} />
            <p className="note">
              {espectro.dominante
                ? `${espectro.dominante.etiqueta} concentra el ${espectro.dominante.porcentaje}% de las menciones en esta vista.`
                : 'Sincroniza para calcular el espectro.'}
            </p>
          </section>

          <section className="aside-card">
            <h2 className="panel-head">Mi dieta informativa (14 días)</h2>
            {dieta.total_lecturas > 0 ? (
              <>
                <BiasBar filas={filasLectura} total={dieta.total_lecturas} thick />
                <BiasLegend filas={filasLectura} />
                <p className="note">
                  Has abierto {contar(dieta.total_lecturas, 'artículo', 'artículos')} en el lector local. Estos datos
                  nunca salen de tu computador.
                </p>
              </>
            ) : (
              <p className="note">
                Cuando abras noticias con <b>Leer en Zelvra</b>, aquí verás el balance ideológico de lo que lees cada
                semana (100% privado).
              </p>
            )}
          </section>

          <section className="aside-card">
            <h2 className="panel-head">{enFavoritos ? 'Tus favoritos más activos' : 'Medios más activos'}</h2>
            <ul className="outlet-list">
              {activosTop.map((m) => (
                <li key={m.slug} className="outlet-row">
                  <span className="avatar" aria-hidden="true">
                    {m.siglas}
                  </span>
                  <div>
                    <Link className="source-name" href={`/fuente/?slug=${encodeURIComponent(m.slug)}`}>
                      {m.nombre}
                    </Link>
                    <div className="source-sub">
                      {contar(m.articulos_hoy, 'publicación', 'publicaciones')} · {m.pais}
                      {m.suscrito ? ' · ✓ Suscrito' : ''}
                    </div>
                  </div>
                </li>
              ))}
            </ul>
          </section>
        </aside>
      </div>
    </>
  );
}
