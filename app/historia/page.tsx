'use client';

import { Suspense } from 'react';
import { CargandoHistoria, HistoriaPage } from './HistoriaPage';

export default function Page() {
  return (
    <Suspense fallback={<CargandoHistoria />}>
      <HistoriaPage />
    </Suspense>
  );
}
