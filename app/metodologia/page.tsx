export default function MetodologiaPage() {
  return <main><h1>Metodologia</h1></main>;
}
