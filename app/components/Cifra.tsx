/** One large figure over its caption. */
export function Cifra({ numero, etiqueta }: { numero: string | number; etiqueta: string }) {
  return (
    <div className="stat">
      <div className="stat-num">{numero}</div>
      <div className="stat-label">{etiqueta}</div>
    </div>
  );
}
