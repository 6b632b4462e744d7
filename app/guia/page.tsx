export default function GuiaPage() {
  return <main><h1>Guia</h1></main>;
}
