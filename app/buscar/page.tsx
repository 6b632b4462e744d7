export default function BuscarPage() {
  return <main><h1>Buscar</h1></main>;
}
