export default function AjustesPage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Ajustes</h1>
    </div>
  );
}
