import { infoFactualidad, infoFormato, infoSesgo } from '../lib/vocabulario';

export function SesgoPill({ sesgo }: { sesgo: string | null | undefined }) {
  const info = infoSesgo(sesgo);
  return (
    <span className={`pill ${info.clase}`}>
      <span className={`dot ${info.clase}`} aria-hidden="true" />
      {info.etiqueta}
    </span>
  );
}

export function FactualidadPill({ nivel, textoLargo = false }: { nivel: string | null | undefined; textoLargo?: boolean }) {
  const info = infoFactualidad(nivel);
  return (
    <span className={`pill ${info.clase}`}>
      <span className={`dot ${info.clase}`} aria-hidden="true" />
      {textoLargo ? `Factualidad ${info.etiqueta.toLowerCase()}` : info.etiqueta}
    </span>
  );
}

export function FormatoPill({ formato }: { formato: string | null | undefined }) {
  const info = infoFormato(formato);
  return (
    <span className="pill neutral">
      {info.icono} {info.etiqueta}
    </span>
  );
}
