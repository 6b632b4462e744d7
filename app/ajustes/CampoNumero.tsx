'use client';

import { useState } from 'react';
import { numeroDeCampo } from '../lib/ajustes';

// A number field bound to one setting. While the user types, the field keeps the typed text (so it
// can be cleared and retyped) and the setting takes what that text is worth; on leaving the field,
// or when the setting is replaced from outside, the field shows the setting again.
export function CampoNumero({
  id,
  etiqueta,
  valor,
  min,
  max,
  porDefecto,
  onCambio,
}: {
  id: string;
  etiqueta: string;
  valor: number;
  min: number;
  max: number;
  porDefecto: number;
  onCambio: (n: number) => void;
}) {
  const [texto, setTexto] = useState<string | null>(null);
  const [visto, setVisto] = useState(valor);
  if (visto !== valor) {
    setVisto(valor);
    if (texto !== null && numeroDeCampo(texto, porDefecto) !== valor) setTexto(null);
  }

  return (
    <div className="form-row">
      <label htmlFor={id} className="form-label">
        {etiqueta}
      </label>
      <input
        id={id}
        className="search-field"
        type="number"
        inputMode="numeric"
        min={min}
        max={max}
        step={1}
        value={texto ?? String(valor)}
        onChange={(e) => {
          setTexto(e.target.value);
          onCambio(numeroDeCampo(e.target.value, porDefecto));
        }}
        onBlur={() => setTexto(null)}
      />
    </div>
  );
}
