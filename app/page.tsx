export default function Inicio() {
  return <main><h1>Zelvra</h1></main>;
}
