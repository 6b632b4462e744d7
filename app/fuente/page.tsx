'use client';

import Link from 'next/link';
import { useRouter, useSearchParams } from 'next/navigation';
import { Suspense, useEffect, useMemo, useState, type FormEvent } from 'react';
import type { EditarMedioInput, Medio } from '../lib/tipos';
import { useMirvale } from '../lib/estado';
import { openExternal } from '../lib/shell';
import { infoPropiedad } from '../lib/vocabulario';
import { enlacesSociales, esMedioPropio, formularioEdicion, historiasDeMedio } from '../lib/fuentes';
import { FactualidadPill, FormatoPill, SesgoPill } from '../components/Pills';
import { StoryCard } from '../components/StoryCard';
import { CampoTexto, CamposValoracion } from '../components/Campos';

const ignorar = () => undefined;

function FormularioEdicion({ medio }: { medio: Medio }) {
  const { editarMedio } = useMirvale();
  const [form, setForm] = useState<EditarMedioInput>(() => formularioEdicion(medio));
  const [guardando, setGuardando] = useState(false);

  // Every snapshot reload brings a new record, and the form is filled from it again: unsaved
  // choices give way to what is stored.
  useEffect(() => {
    setForm(formularioEdicion(medio));
  }, [medio]);

  const campo = <K extends keyof EditarMedioInput>(clave: K, valor: EditarMedioInput[K]) =>
    setForm((f) => ({ ...f, [clave]: valor }));

  const guardar = async (ev: FormEvent) => {
    ev.preventDefault();
    setGuardando(true);
    try {
      await editarMedio(form);
    } catch {
      // Nothing is shown: the stored values stay on the page.
    } finally {
      setGuardando(false);
    }
  };

  return (
    <section className="panel edit-panel" aria-label="Personalizar ficha local">
      <h2 className="section-title">Personalizar ficha local</h2>
      <p className="note">
        Puedes ajustar la clasificación editorial, marcar tu suscripción o pausar este medio en tu copia local.
      </p>
      <form onSubmit={guardar}>
        <div className="form-grid">
          <CamposValoracion etiquetaSesgo="Sesgo editorial (5 niveles)" valor={form} onChange={campo} />
          <CampoTexto etiqueta="Propietario" valor={form.propietario} onChange={(v) => campo('propietario', v)} />
        </div>
        <label className="check-row">
          <input type="checkbox" checked={form.suscrito} onChange={(e) => campo('suscrito', e.target.checked)} /> Tengo
          suscripción activa en este medio
        </label>
        <label className="check-row">
          <input type="checkbox" checked={form.activo} onChange={(e) => campo('activo', e.target.checked)} />{' '}
          Sincronizar este medio automáticamente
        </label>
        <button type="submit" className="btn btn-primary" disabled={guardando}>
          {guardando ? 'Guardando…' : 'Guardar cambios'}
        </button>
      </form>
    </section>
  );
}

function FichaMedio() {
  const slug = useSearchParams()?.get('slug') ?? '';
  const router = useRouter();
  const { mediosMap, historias, loading, toggleFavorito, openOutletLogin, eliminarMedio } = useMirvale();
  const [confirmando, setConfirmando] = useState(false);
  const m = mediosMap.get(slug);
  const cubiertas = useMemo(() => historiasDeMedio(historias, slug), [historias, slug]);
  useEffect(() => setConfirmando(false), [slug]);

  if (!m) {
    if (loading) return <p className="empty">Cargando medio…</p>;
    return (
      <p className="empty">
        <span>
          Medio no encontrado. <Link href="/fuentes/" className="text-link">Volver a Fuentes</Link>
        </span>
      </p>
    );
  }

  const volver = () => {
    if (window.history.length > 1) router.back();
    else router.push('/fuentes/');
  };

  const eliminar = async () => {
    try {
      await eliminarMedio(m.slug, m.nombre);
      router.push('/fuentes/');
    } catch {
      // Nothing is shown; the confirmation stays until it is confirmed again or cancelled.
    }
  };

  const propiedad = infoPropiedad(m.propiedad);
  const propio = esMedioPropio(m);

  return (
    <>
      <div className="detail-nav">
        <button type="button" className="btn btn-sm btn-ghost" onClick={volver}>
          ← Volver
        </button>
        <nav className="breadcrumb" aria-label="Ruta">
          <Link href="/">Inicio</Link> <span aria-hidden="true">/</span> <Link href="/fuentes/">Fuentes</Link>{' '}
          <span aria-hidden="true">/</span> <span aria-current="page">{m.nombre}</span>
        </nav>
      </div>

      <section className="detail-hero source-hero">
        <span className="avatar avatar-lg" aria-hidden="true">
          {m.siglas}
        </span>
        <div>
          <p className="kicker">
            {m.pais} · {(m.idioma || '').toUpperCase()} · {m.fuente_rating}
          </p>
          <h1 className="detail-title">{m.nombre}</h1>
          <div className="source-pills">
            <SesgoPill sesgo={m.sesgo} />
            <FactualidadPill nivel={m.factualidad} textoLargo />
            <FormatoPill formato={m.formato} />
            <span className={`pill ${propiedad?.clase ?? 'neutral'}`}>{propiedad?.etiqueta ?? m.propiedad}</span>
            {m.tiene_paywall ? (
              m.suscrito ? (
                <span className="pill sub-ok">✓ Tu suscripción activa</span>
              ) : (
                <span className="pill paywall">🔒 Paywall</span>
              )
            ) : null}
          </div>
          {m.descripcion ? <p className="page-sub">{m.descripcion}</p> : null}
          <div className="detail-actions">
            <button
              type="button"
              className={m.favorito ? 'btn btn-sm btn-accent' : 'btn btn-sm'}
              aria-pressed={m.favorito}
              onClick={() => void toggleFavorito(m.slug, !m.favorito, m.nombre).catch(ignorar)}
            >
              {m.favorito ? '⭐ En mis favoritos' : '☆ Agregar a favoritos'}
            </button>
            <button type="button" className="btn btn-sm" onClick={() => void openOutletLogin(m.sitio_web, m.nombre)}>
              🔑 Iniciar sesión / Abrir en Zelvra
            </button>
            <button type="button" className="btn btn-sm" onClick={() => void openExternal(m.sitio_web).catch(ignorar)}>
              Sitio web ↗
            </button>
            {enlacesSociales(m).map((e) => (
              <button
                key={e.etiqueta}
                type="button"
                className="btn btn-sm"
                onClick={() => void openExternal(e.url).catch(ignorar)}
              >
                {e.etiqueta}
              </button>
            ))}
            {propio ? (
              confirmando ? (
                <>
                  <button type="button" className="btn btn-sm btn-danger" onClick={() => void eliminar()}>
                    Confirmar eliminación
                  </button>
                  <button type="button" className="btn btn-sm" onClick={() => setConfirmando(false)}>
                    Cancelar
                  </button>
                </>
              ) : (
                <button type="button" className="btn btn-sm btn-danger" onClick={() => setConfirmando(true)}>
                  🗑 Eliminar medio
                </button>
              )
            ) : null}
          </div>
        </div>
      </section>

      <FormularioEdicion medio={m} />

      <section className="source-stories" aria-label="Historias del medio">
        <h2 className="section-title list-head">Historias cubiertas recientemente ({cubiertas.length})</h2>
        {cubiertas.length === 0 ? (
          <p className="empty">
            Este medio aún no tiene historias recientes en tu base local. Pulsa Actualizar en la barra superior.
          </p>
        ) : (
          <div className="feed-list">
            {cubiertas.map((h) => (
              <StoryCard key={h.id} historia={h} mediosMap={mediosMap} focusMedioSlug={m.slug} />
            ))}
          </div>
        )}
      </section>
    </>
  );
}

export default function FuentePage() {
  return (
    <Suspense fallback={<p className="empty">Cargando medio…</p>}>
      <FichaMedio />
    </Suspense>
  );
}
