export default function FuentePage() {
  return <main><h1>Fuente</h1></main>;
}
