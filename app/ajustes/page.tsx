export default function AjustesPage() {
  return <main><h1>Ajustes</h1></main>;
}
