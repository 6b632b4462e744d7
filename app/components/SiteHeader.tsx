'use client';

import Link from 'next/link';
import { usePathname, useRouter } from 'next/navigation';
import { useMirvale } from '../lib/estado';
import { fechaHoy, tiempoRelativo } from '../lib/calculos';
import { contar } from '../lib/numero';
import { BrandMark } from './BrandMark';
import { useAhora } from './useAhora';

export const NAV_ITEMS: { href: string; etiqueta: string }[] = [
  { href: '/', etiqueta: 'Inicio' },
  { href: '/historias/', etiqueta: 'Historias' },
  { href: '/punto-ciego/', etiqueta: 'Punto ciego' },
  { href: '/fuentes/', etiqueta: 'Fuentes' },
  { href: '/buscar/', etiqueta: 'Buscar' },
  { href: '/metodologia/', etiqueta: 'Metodología' },
  { href: '/guia/', etiqueta: 'Guía' },
  { href: '/ajustes/', etiqueta: 'Ajustes' },
];

export function esRutaActual(href: string, ruta: string): boolean {
  if (href === '/') return ruta === '/';
  return ruta.startsWith(href) || `${ruta}/` === href;
}

export function SiteHeader() {
  const { historias, ajustes, syncing, syncNow, theme, toggleTheme } = useMirvale();
  const ruta = usePathname() ?? '/';
  const router = useRouter();
  const ahora = useAhora();

  const ciegos = historias.filter((h) => !!h.blindspot).length;
  const fecha = ahora ? fechaHoy(new Date(ahora * 1000)) : '';
  const lineaFecha =
    ajustes.last_sync_ts && ahora
      ? `Actualizado ${tiempoRelativo(ajustes.last_sync_ts, ahora).toLowerCase()} · ${fecha}`
      : fecha;

  const atras = () => {
    if (window.history.length > 1) router.back();
    else router.push('/');
  };

  const oscuro = theme === 'dark';

  return (
    <>
      <div className="topbar">
        <div className="shell topbar-inner">
          <Link href="/punto-ciego/" className="topbar-link">
            <span aria-hidden="true">◆</span>{' '}
            {ciegos > 0
              ? `Punto ciego hoy: ${contar(ciegos, 'historia cubierta', 'historias cubiertas')} por un solo lado del espectro`
              : 'Zelvra v1.2 · Chile Regional, Américas e Internacional en vivo'}
          </Link>
          <span className="topbar-date">{lineaFecha}</span>
        </div>
      </div>
      <header className="site-header">
        <div className="shell header-inner">
          {/* The slot keeps its width on "/" too, so the brand and the navigation never move. */}
          <span className="back-slot">
            {ruta !== '/' ? (
              <button
                type="button"
                className="back-btn"
                title="Retroceder a la pantalla anterior"
                aria-label="Retroceder"
                onClick={atras}
              >
                ←
              </button>
            ) : null}
          </span>
          <Link href="/" className="brand" aria-label="Zelvra, inicio">
            <BrandMark size={28} />
            <span className="brand-text">
              <strong>Zelvra</strong>
              <small>Noticias</small>
            </span>
          </Link>
          <nav className="nav" aria-label="Navegación principal">
            {NAV_ITEMS.map((item) => {
              const actual = esRutaActual(item.href, ruta);
              return (
                <Link
                  key={item.href}
                  href={item.href}
                  className={actual ? 'active' : undefined}
                  aria-current={actual ? 'page' : undefined}
                >
                  {item.etiqueta}
                </Link>
              );
            })}
          </nav>
          <div className="header-actions">
            <button
              type="button"
              className="btn btn-sm btn-ghost theme-btn"
              title={oscuro ? 'Cambiar a modo claro' : 'Cambiar a modo oscuro'}
              aria-label={oscuro ? 'Cambiar a modo claro' : 'Cambiar a modo oscuro'}
              onClick={toggleTheme}
            >
              <span aria-hidden="true">{oscuro ? '☀️' : '🌙'}</span> {oscuro ? 'Claro' : 'Oscuro'}
            </button>
            <button
              type="button"
              className="btn btn-sm btn-primary sync-btn"
              title="Descargar las últimas noticias de todos los medios activos"
              disabled={syncing}
              onClick={() => void syncNow(null, false)}
            >
              {syncing ? (
                <>
                  <span className="spin" aria-hidden="true">↻</span> Sincronizando…
                </>
              ) : (
                <>
                  <span aria-hidden="true">↻</span> Actualizar
                </>
              )}
            </button>
          </div>
        </div>
      </header>
    </>
  );
}
