export default function HistoriaPage() {
  return (
    <div className="page-head">
      <h1 className="page-title">Historia</h1>
    </div>
  );
}
