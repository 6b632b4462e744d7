import Link from 'next/link';

export default function NoEncontrado() {
  return (
    <div className="page-head">
      <h1 className="page-title">Página no encontrada</h1>
      <p className="page-sub">
        <Link href="/" className="text-link">
          Volver a la portada
        </Link>
      </p>
    </div>
  );
}
