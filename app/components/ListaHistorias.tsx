'use client';

import type { Historia, Medio } from '../lib/tipos';
import { StoryCard } from './StoryCard';

/** One card per story in the given order; with no story, a card with `vacio` when it is given. */
export function ListaHistorias({
  historias,
  mediosMap,
  vacio,
}: {
  historias: readonly Historia[];
  mediosMap: Map<string, Medio>;
  vacio?: string;
}) {
  if (historias.length === 0) {
    return vacio ? (
      <div className="card empty">
        <p>{vacio}</p>
      </div>
    ) : null;
  }
  return (
    <div className="feed-list">
      {historias.map((h) => (
        <StoryCard key={h.id} historia={h} mediosMap={mediosMap} />
      ))}
    </div>
  );
}
