'use client';

import type { DiscoverResult } from '../lib/tipos';
import { aspectoResultado, opcionesSubregion } from '../lib/fuentes';
import { contar } from '../lib/numero';
import { CampoSelect, CampoTexto, CamposValoracion, type OpcionCampo } from '../components/Campos';
import type { AccionesAsistente } from './useAsistente';

const REGIONES_FORM: OpcionCampo[] = [
  { valor: 'chile', texto: 'Chile' },
  { valor: 'americas', texto: 'Américas' },
  { valor: 'internacional', texto: 'Internacional' },
];

const IDIOMAS_FORM: OpcionCampo[] = [
  { valor: 'es', texto: 'Español (es)' },
  { valor: 'en', texto: 'Inglés (en — traducible con Google)' },
  { valor: 'pt', texto: 'Portugués (pt — traducible con Google)' },
  { valor: 'fr', texto: 'Francés (fr)' },
  { valor: 'de', texto: 'Alemán (de)' },
];

const FORMATOS_FORM: OpcionCampo[] = [
  { valor: 'prensa', texto: 'Prensa' },
  { valor: 'digital', texto: 'Digital' },
  { valor: 'radio', texto: 'Radio' },
  { valor: 'tv', texto: 'TV / Video' },
];

const EJEMPLOS = 'Ej: https://www.diariofrontera.cl · https://medio.cl/feed/ · https://www.youtube.com/@canalnoticias';

/** The result box of a check: heading, samples and the list of checks made. */
export function ResultadoDescubrimiento({ resultado: r }: { resultado: DiscoverResult }) {
  const { clase, titulo } = aspectoResultado(r);
  const checks = r.checks ?? [];
  const muestras = r.sample_titles ?? [];
  return (
    <div className={`discover-box ${clase}`} data-testid="resultado-descubrimiento">
      <div className="discover-head">{titulo}</div>
      {r.ok && r.sample_count > 0 ? <span className="pill neutral">{contar(r.sample_count, 'titular encontrado', 'titulares encontrados')}</span> : null}
      <p className="discover-msg">{r.message}</p>
      {r.warning ? <p className="discover-warn-note">{r.warning}</p> : null}
      {muestras.length > 0 ? (
        <>
          <div className="discover-samples-label">Vista previa real (titulares leídos ahora mismo):</div>
          <ul className="discover-samples">
            {muestras.map((t, i) => (
              <li key={i}>{t}</li>
            ))}
          </ul>
        </>
      ) : null}
      {checks.length > 0 ? (
        <details className="discover-checks" open={!r.ok}>
          <summary>Ver qué comprobamos ({checks.length})</summary>
          <ul>
            {checks.map((c, i) => (
              <li key={i}>{c}</li>
            ))}
          </ul>
        </details>
      ) : null}
    </div>
  );
}

export function AgregarMedio({ asistente }: { asistente: AccionesAsistente }) {
  const { estado, escribir, verificar, campo, cambiarRegion, enviar } = asistente;
  const { direccion, comprobando, resultado, guardando, form } = estado;
  const ocupado = comprobando || guardando;

  return (
    <section className="panel add-panel" aria-label="Agregar un medio nuevo">
      <h2 className="section-title">Agregar un medio nuevo (verificación en vivo)</h2>
      <p className="note">
        Pega el sitio web del diario, una dirección RSS o su canal de YouTube. Comprobaremos al instante si podemos leer
        sus noticias antes de guardarlo.
      </p>
      <form
        className="input-action-row"
        onSubmit={(ev) => {
          ev.preventDefault();
          void verificar(direccion);
        }}
      >
        <input
          className="search-field"
          type="text"
          inputMode="url"
          aria-label="Sitio web, feed RSS o canal de YouTube"
          placeholder={EJEMPLOS}
          value={direccion}
          disabled={ocupado}
          onChange={(e) => escribir(e.target.value)}
        />
        <button type="submit" className="btn btn-primary" disabled={ocupado || direccion.trim() === ''}>
          {comprobando ? '🔍 Verificando…' : '🔍 Verificar sitio'}
        </button>
      </form>

      {resultado ? <ResultadoDescubrimiento resultado={resultado} /> : null}

      {resultado?.ok ? (
        <form
          className="add-form"
          noValidate
          onSubmit={(ev) => {
            ev.preventDefault();
            void enviar(estado);
          }}
        >
          <div className="form-grid">
            <CampoTexto
              etiqueta="Nombre del medio *"
              requerido
              placeholder="Ej: Diario Austral"
              valor={form.nombre}
              onChange={(v) => campo('nombre', v)}
            />
            <CampoTexto
              etiqueta="País / Región local *"
              requerido
              placeholder="Ej: Chile · Valdivia"
              valor={form.pais}
              onChange={(v) => campo('pais', v)}
            />
            <CampoSelect etiqueta="Bloque geográfico" valor={form.region} opciones={REGIONES_FORM} onChange={cambiarRegion} />
            <CampoSelect
              etiqueta="Zona / Subregión"
              valor={form.subregion ?? ''}
              opciones={opcionesSubregion(form.region).map((o) => ({ valor: o.id, texto: o.etiqueta }))}
              onChange={(v) => campo('subregion', v)}
            />
            <CampoSelect etiqueta="Idioma" valor={form.idioma} opciones={IDIOMAS_FORM} onChange={(v) => campo('idioma', v)} />
            <CampoSelect
              etiqueta="Formato"
              valor={form.formato}
              opciones={FORMATOS_FORM}
              onChange={(v) => campo('formato', v)}
            />
          </div>

          <details className="discover-advanced">
            <summary>Opciones editoriales avanzadas (sesgo, factualidad, propietario, RSS)</summary>
            <div className="form-grid">
              <CamposValoracion etiquetaSesgo="Sesgo editorial" valor={form} onChange={campo} />
              <CampoTexto
                etiqueta="Propietario"
                placeholder="Grupo, fundación o empresa"
                valor={form.propietario}
                onChange={(v) => campo('propietario', v)}
              />
              <CampoTexto
                etiqueta="Feed RSS verificado"
                placeholder="Detectado automáticamente"
                valor={form.rss_url}
                onChange={(v) => campo('rss_url', v)}
              />
              <CampoTexto
                etiqueta="Descripción breve"
                placeholder="Cobertura principal del medio"
                valor={form.descripcion}
                onChange={(v) => campo('descripcion', v)}
              />
            </div>
          </details>

          <div className="add-form-foot">
            <label className="check-row">
              <input type="checkbox" checked={form.favorito} onChange={(e) => campo('favorito', e.target.checked)} />{' '}
              ⭐ Agregar directamente a Mis favoritos
            </label>
            <label className="check-row">
              <input
                type="checkbox"
                checked={form.tiene_paywall}
                onChange={(e) => campo('tiene_paywall', e.target.checked)}
              />{' '}
              🔒 Tiene muro de pago (suscripción)
            </label>
            <button type="submit" className="btn btn-primary" disabled={guardando}>
              {guardando ? 'Guardando y descargando noticias…' : '✓ Guardar y cargar sus noticias'}
            </button>
          </div>
        </form>
      ) : null}
    </section>
  );
}
