export default function HistoriasPage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Historias</h1>
    </div>
  );
}
