export default function FuentePage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Fuente</h1>
    </div>
  );
}
