'use client';

import Link from 'next/link';
import { useMemo, useState } from 'react';
import { useMirvale } from '../lib/estado';
import { contar } from '../lib/numero';
import { buscar } from '../lib/listas';
import { ListaHistorias } from '../components/ListaHistorias';
import { FactualidadPill, FormatoPill, SesgoPill } from '../components/Pills';

export default function BuscarPage() {
  const { historias, medios, mediosMap } = useMirvale();
  const [searchText, setSearchText] = useState('');
  const resultados = useMemo(() => buscar(historias, medios, searchText), [historias, medios, searchText]);

  let cuerpo;
  if (!resultados) {
    cuerpo = (
      <div className="card empty">
        <p>Escribe una palabra clave, persona, institución o medio para buscar al instante.</p>
      </div>
    );
  } else if (resultados.historias.length === 0 && resultados.medios.length === 0) {
    cuerpo = (
      <div className="card empty">
        <p>Sin coincidencias para «{resultados.consulta}».</p>
      </div>
    );
  } else {
    cuerpo = (
      <>
        <p className="count-note list-note">
          {contar(resultados.historias.length + resultados.medios.length, 'resultado', 'resultados')} para «{resultados.consulta}»
        </p>
        {resultados.historias.length > 0 ? (
          <section aria-labelledby="titulo-historias">
            <h2 id="titulo-historias" className="section-title">
              Historias ({resultados.historias.length})
            </h2>
            <ListaHistorias historias={resultados.historias} mediosMap={mediosMap} />
          </section>
        ) : null}
        {resultados.medios.length > 0 ? (
          <section aria-labelledby="titulo-medios">
            <h2 id="titulo-medios" className="section-title">
              Medios ({resultados.medios.length})
            </h2>
            <ul className="source-list">
              {resultados.medios.map((m) => (
                <li key={m.slug}>
                  <Link className="source-row" href={`/fuente/?slug=${encodeURIComponent(m.slug)}`}>
                    <span className="avatar" aria-hidden="true">
                      {m.siglas}
                    </span>
                    <span className="source-main">
                      <span className="source-name">{m.nombre}</span>
                      <span className="source-sub">
                        {m.pais} · {m.propietario}
                      </span>
                      <span className="source-pills">
                        <SesgoPill sesgo={m.sesgo} />
                        <FactualidadPill nivel={m.factualidad} />
                        <FormatoPill formato={m.formato} />
                      </span>
                    </span>
                  </Link>
                </li>
              ))}
            </ul>
          </section>
        ) : null}
      </>
    );
  }

  return (
    <>
      <div className="page-head">
        <p className="kicker">Búsqueda local instantánea</p>
        <h1 className="page-title">Buscar historias, titulares o medios</h1>
        <p className="page-sub">
          Busca sin acentos ni mayúsculas entre {contar(historias.length, 'historia', 'historias')} en vivo y{' '}
          {contar(medios.length, 'medio', 'medios')} de prensa, TV y radio.
        </p>
      </div>
      <input
        type="search"
        className="search-field"
        style={{ maxWidth: 540 }}
        // eslint-disable-next-line jsx-a11y/no-autofocus
        autoFocus
        aria-label="Buscar"
        placeholder="Ej: cobre, Banco Central, Ucrania, BioBio, T13, reforma…"
        value={searchText}
        onChange={(e) => setSearchText(e.target.value)}
      />
      {cuerpo}
    </>
  );
}
