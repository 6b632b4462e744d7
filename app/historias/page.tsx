export default function HistoriasPage() {
  return <main><h1>Historias</h1></main>;
}
