export default function BuscarPage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Buscar</h1>
    </div>
  );
}
