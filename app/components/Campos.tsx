'use client';

// Labelled form fields. The label points at its control instead of wrapping it, so that a choice's
// accessible name is its label alone and not the label followed by the chosen option.
import { useId } from 'react';
import { FACTUALIDAD, PROPIEDAD, SESGOS } from '../lib/vocabulario';

export interface OpcionCampo {
  valor: string;
  texto: string;
}

export function CampoSelect({
  etiqueta,
  valor,
  opciones,
  onChange,
}: {
  etiqueta: string;
  valor: string;
  opciones: readonly OpcionCampo[];
  onChange: (valor: string) => void;
}) {
  const id = useId();
  return (
    <div className="form-row">
      <label htmlFor={id}>{etiqueta}</label>
      <select id={id} className="search-field" value={valor} onChange={(e) => onChange(e.target.value)}>
        {opciones.map((o) => (
          <option key={o.valor} value={o.valor}>
            {o.texto}
          </option>
        ))}
      </select>
    </div>
  );
}

export function CampoTexto({
  etiqueta,
  valor,
  onChange,
  placeholder,
  requerido = false,
}: {
  etiqueta: string;
  valor: string;
  onChange: (valor: string) => void;
  placeholder?: string;
  requerido?: boolean;
}) {
  const id = useId();
  return (
    <div className="form-row">
      <label htmlFor={id}>{etiqueta}</label>
      <input
        id={id}
        className="search-field"
        required={requerido}
        placeholder={placeholder}
        value={valor}
        onChange={(e) => onChange(e.target.value)}
      />
    </div>
  );
}

/** The options of a vocabulary table: its key as the value, its label as the text. */
export function opcionesDe(tabla: readonly { clave: string; etiqueta: string }[]): OpcionCampo[] {
  return tabla.map((t) => ({ valor: t.clave, texto: t.etiqueta }));
}

export interface Valoracion {
  sesgo: string;
  factualidad: string;
  propiedad: string;
}

/** The three editorial ratings of an outlet as choices over the shared vocabulary. */
export function CamposValoracion({
  etiquetaSesgo,
  valor,
  onChange,
}: {
  etiquetaSesgo: string;
  valor: Valoracion;
  onChange: (clave: keyof Valoracion, valor: string) => void;
}) {
  return (
    <>
      <CampoSelect
        etiqueta={etiquetaSesgo}
        valor={valor.sesgo}
        opciones={opcionesDe(SESGOS)}
        onChange={(v) => onChange('sesgo', v)}
      />
      <CampoSelect
        etiqueta="Factualidad"
        valor={valor.factualidad}
        opciones={opcionesDe(FACTUALIDAD)}
        onChange={(v) => onChange('factualidad', v)}
      />
      <CampoSelect
        etiqueta="Tipo de propiedad"
        valor={valor.propiedad}
        opciones={opcionesDe(PROPIEDAD)}
        onChange={(v) => onChange('propiedad', v)}
      />
    </>
  );
}
