export default function FuentesPage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Fuentes</h1>
    </div>
  );
}
