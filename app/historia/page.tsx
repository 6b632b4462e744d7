export default function HistoriaPage() {
  return <main><h1>Historia</h1></main>;
}
