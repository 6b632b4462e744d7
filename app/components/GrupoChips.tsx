'use client';

export interface OpcionChip {
  id: string;
  etiqueta: string;
}

/** A labelled row of chips of which one is pressed; a click chooses that chip's id. */
export function GrupoChips({
  etiqueta,
  opciones,
  elegida,
  onElegir,
  pequenos = false,
  className = 'chips',
}: {
  etiqueta: string;
  opciones: readonly OpcionChip[];
  elegida: string;
  onElegir: (id: string) => void;
  pequenos?: boolean;
  className?: string;
}) {
  return (
    <div className={className} role="group" aria-label={etiqueta}>
      {opciones.map((o) => (
        <button
          key={o.id}
          type="button"
          className={pequenos ? 'chip chip-sm' : 'chip'}
          aria-pressed={elegida === o.id}
          onClick={() => onElegir(o.id)}
        >
          {o.etiqueta}
        </button>
      ))}
    </div>
  );
}
