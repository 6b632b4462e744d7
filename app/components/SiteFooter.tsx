'use client';

import Link from 'next/link';
import { useMirvale } from '../lib/estado';
import { contar } from '../lib/numero';

export function SiteFooter() {
  const { medios, historias, dbSizeKb, ajustes } = useMirvale();
  const activos = medios.filter((m) => m.activo).length;
  const suscritos = medios.filter((m) => m.suscrito).length;
  return (
    <footer className="site-footer">
      <div className="shell footer-bottom">
        <p className="footer-counts">
          <b>Zelvra v1.2</b>
          {` · ${contar(activos, 'medio activo', 'medios activos')} (Chile Regional, Américas y Mundo)` +
            ` · ${contar(historias.length, 'historia', 'historias')}` +
            ` · ${contar(suscritos, 'suscripción', 'suscripciones')}` +
            ` · Base local: ${dbSizeKb} KB (retención ${contar(ajustes.retention_days, 'día', 'días')})`}
        </p>
        <nav className="footer-links" aria-label="Enlaces del pie">
          <Link href="/guia/">Guía rápida</Link>
          <Link href="/metodologia/">Metodología</Link>
          <Link href="/fuentes/">Fuentes</Link>
          <Link href="/ajustes/">Ajustes e IA</Link>
        </nav>
      </div>
    </footer>
  );
}
