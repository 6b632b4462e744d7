import type { Metadata, Viewport } from 'next';
import type { ReactNode } from 'react';
import './globals.css';
import { MirvaleProvider } from './lib/estado';
import { SiteHeader } from './components/SiteHeader';
import { SiteFooter } from './components/SiteFooter';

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
    <html lang="es">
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
