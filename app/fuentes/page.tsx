export default function FuentesPage() {
  return <main><h1>Fuentes</h1></main>;
}
