export default function PuntoCiegoPage() {
  return <main><h1>PuntoCiego</h1></main>;
}
