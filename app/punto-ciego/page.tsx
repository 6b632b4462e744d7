export default function PuntoCiegoPage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Punto ciego</h1>
    </div>
  );
}
