import Link from 'next/link';
import { BotonImprimir } from './BotonImprimir';

export default function GuiaPage() {
  return (
    <>
      <div className="page-head">
        <p className="kicker">Guía rápida de uso · Lectura de 2 minutos</p>
        <h1 className="page-title">Cómo usar Zelvra</h1>
        <p className="page-sub">
          Todo lo que necesitas saber en una sola página: leer medios sin sesgo ciego, armar tu kiosco de favoritos,
          usar tus suscripciones y activar IA local o en la nube.
        </p>
        <div className="guide-actions no-print">
          <BotonImprimir />
          <Link href="/" className="btn btn-ghost">
            Ir a la portada →
          </Link>
        </div>
      </div>

      <div className="guide-grid">
        <section className="guide-card">
          <span className="guide-num">1</span>
          <h2>Leer directo o comparar el espectro</h2>
          <ul className="guide-list">
            <li>
              Pulsa la píldora del medio o cualquiera de los chips de medios de una tarjeta para abrir la nota original
              en el lector de Zelvra.
            </li>
            <li>
              Pulsa el titular o la tarjeta para abrir la vista comparativa: barra de sesgo de 5 niveles, factualidad,
              propiedad y detección de cables de agencia repetidos.
            </li>
            <li>
              La pestaña <Link href="/punto-ciego/" className="text-link">Punto ciego</Link> reúne las historias que un lado
              del espectro no está cubriendo.
            </li>
          </ul>
        </section>

        <section className="guide-card">
          <span className="guide-num">2</span>
          <h2>⭐ Mis favoritos y agregar tus propios medios</h2>
          <ul className="guide-list">
            <li>
              El chip <b>⭐ Mis favoritos</b> de la portada muestra solo las historias de los medios que marcaste.
            </li>
            <li>
              Marca o desmarca favoritos en <Link href="/fuentes/" className="text-link">Fuentes</Link>.
            </li>
            <li>
              ¿Falta un medio? Usa <b>+ Agregar medio propio</b>, pega su dirección y pulsa <b>Verificar sitio</b>: Zelvra
              busca su feed, su canal de YouTube o una alternativa en Google Noticias.
            </li>
          </ul>
        </section>

        <section className="guide-card">
          <span className="guide-num">3</span>
          <h2>Suscripciones, Adblock y traducción</h2>
          <ul className="guide-list">
            <li>
              Si pagas un medio, pulsa <b>🔑 Iniciar sesión</b> una sola vez: la sesión queda guardada en tu equipo.
            </li>
            <li>
              El bloqueador de anuncios viene activado; usa <b>🛡️ Permitir anuncios</b> en cada medio o la lista blanca de{' '}
              <Link href="/ajustes/" className="text-link">Ajustes</Link>.
            </li>
            <li>
              Las noticias en inglés, portugués, francés y alemán se traducen gratis con <b>Leer traducido (ES)</b>.
            </li>
          </ul>
        </section>

        <section className="guide-card">
          <span className="guide-num">4</span>
          <h2>✦ Inteligencia Artificial: local gratis o en la nube</h2>
          <ul className="guide-list">
            <li>
              Todo funciona sin IA. Para activarla ve a{' '}
              <Link href="/ajustes/" className="text-link">Ajustes → Inteligencia Artificial</Link>.
            </li>
          </ul>
          <div className="guide-ai-grid">
            <div className="guide-ai-box">
              <strong>💻 IA Local (100% gratis y privada)</strong>
              Ollama o LM Studio en tu propio equipo, sin internet.
            </div>
            <div className="guide-ai-box">
              <strong>🔑 Tus cuentas ya pagadas (sin API)</strong>
              Tus suscripciones de ChatGPT, Claude o Gemini a través de sus herramientas de línea de comandos.
            </div>
            <div className="guide-ai-box">
              <strong>☁️ APIs en la nube (pago por uso)</strong>
              Gemini, DeepSeek, Claude, OpenAI, Grok, Mistral y Qwen con tu propia clave.
            </div>
          </div>
        </section>
      </div>

      <section className="panel guide-closing">
        <h2 className="panel-head">Atajos útiles en Linux</h2>
        <ul className="guide-list">
          <li>
            <b>←</b> en la cabecera vuelve a la pantalla anterior.
          </li>
          <li>
            <b>🌙 Oscuro / ☀️ Claro</b> cambia el tema de la aplicación.
          </li>
          <li>
            <b>↻ Actualizar</b> descarga al instante las últimas noticias de todos los medios activos.
          </li>
          <li>
            Instala el lanzador de escritorio de Zelvra para tenerlo en el menú de aplicaciones y luego fíjalo en tu
            panel o dock.
          </li>
        </ul>
        <p className="no-print" style={{ marginTop: 12 }}>
          <Link href="/ajustes/" className="btn btn-sm btn-primary">
            Configurar Ajustes e IA
          </Link>
        </p>
      </section>
    </>
  );
}
