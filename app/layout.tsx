import type { Metadata, Viewport } from 'next';
import type { ReactNode } from 'react';
import './globals.css';
import { MirvaleProvider } from './lib/estado';
import { SiteHeader } from './components/SiteHeader';
import { SiteFooter } from './components/SiteFooter';
import { SCRIPT_TEMA } from './lib/tema';
import { SCRIPT_SNAPSHOT_INICIAL } from './lib/arranque';

export const metadata: Metadata = {
  title: 'Zelvra · Cobertura, Sesgo y Factualidad',
  description:
    'Agregador de noticias de escritorio para Chile, Américas e Internacional con análisis de cobertura, sesgo, factualidad, propiedad y gestión local de suscripciones.',
};

export const viewport: Viewport = {
  width: 'device-width',
  initialScale: 1,
};

export default function RootLayout({ children }: { children: ReactNode }) {
  return (
    // The head script sets data-theme before the first paint, so the root differs from the markup;
    // it also asks for the first snapshot while the page's code loads.
    <html lang="es" suppressHydrationWarning>
      <head>
        <script dangerouslySetInnerHTML={{ __html: SCRIPT_TEMA + SCRIPT_SNAPSHOT_INICIAL }} />
      </head>
      <body>
        <MirvaleProvider>
          <a className="skip-link" href="#contenido">
            Saltar al contenido
          </a>
          <SiteHeader />
          <main id="contenido" className="shell page">
            {children}
          </main>
          <SiteFooter />
        </MirvaleProvider>
      </body>
    </html>
  );
}
