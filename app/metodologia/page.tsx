import { FACTUALIDAD, PROPIEDAD, SESGOS } from '../lib/vocabulario';

const BLOQUE: Record<string, string> = { izquierda: 'izquierda', centro: 'centro', derecha: 'derecha' };

const FACTUALIDAD_TEXTO: Record<string, string> = {
  alta: 'Cita fuentes primarias verificables y rara vez publica desinformación.',
  mixta: 'Combina información verificada con opinión fuerte o menor contraste de fuentes.',
  baja: 'Historial frecuente de imprecisiones o falta de verificación rigurosa.',
};

export default function MetodologiaPage() {
  return (
    <>
      <div className="page-head">
        <p className="kicker">Transparencia</p>
        <h1 className="page-title">Metodología de Zelvra</h1>
        <p className="page-sub">
          Cómo agrupamos noticias de prensa, radio y televisión, cómo clasificamos el sesgo, la factualidad y la
          propiedad, y cómo protegemos tus suscripciones locales.
        </p>
      </div>

      <article className="prose">
        <h2>1. Escala de sesgo editorial (5 niveles)</h2>
        <p>
          Calificamos a cada medio, no a cada artículo, según su línea editorial sostenida en el tiempo. Los medios
          globales siguen calificaciones de sesgo publicadas (AllSides, Ad Fontes, Media Bias/Fact Check); los medios
          chilenos y latinoamericanos parten de una estimación inicial que puedes auditar y editar en la página de
          Fuentes.
        </p>
        <div className="def-grid">
          {SESGOS.map((s) => (
            <div key={s.clave} className="def">
              <strong>
                <span className={`dot ${s.clase}`} aria-hidden="true" />
                {s.etiqueta}
              </strong>
              Cuenta en el bloque {BLOQUE[s.grupo]} para el cálculo de punto ciego y las barras compactas.
            </div>
          ))}
        </div>

        <h2>2. Factualidad</h2>
        <p>
          Medimos el rigor de verificación de cada medio: uso de fuentes primarias, separación entre noticia y opinión e
          historial de correcciones. El índice de una historia pondera Alta (2), Mixta (1) y Baja (0) sobre 100 puntos:
          desde 75 es alta, bajo 50 es baja y en medio, mixta.
        </p>
        <div className="def-grid">
          {FACTUALIDAD.map((f) => (
            <div key={f.clave} className="def">
              <strong>
                <span className={`dot ${f.clase}`} aria-hidden="true" />
                {f.etiqueta}
              </strong>
              {FACTUALIDAD_TEXTO[f.clave]}
            </div>
          ))}
        </div>

        <h2>3. Propiedad y cables de agencia</h2>
        <p>
          Registramos quién es dueño de cada medio y detectamos automáticamente las notas que reproducen un mismo cable
          de agencia (EFE, AFP, Reuters, AP), para que una sola fuente repetida no parezca cobertura independiente.
        </p>
        <div className="def-grid">
          {PROPIEDAD.map((p) => (
            <div key={p.clave} className="def">
              <strong>
                <span className={`dot ${p.clase}`} aria-hidden="true" />
                {p.etiqueta}
              </strong>
              Registrado según fuentes públicas, memorias corporativas y Media Ownership Monitor.
            </div>
          ))}
        </div>

        <h2>4. Detección automática de Punto Ciego</h2>
        <p>
          Una historia es punto ciego cuando la cubren al menos 3 medios distintos, un lado del espectro
          (Izquierda/Centro-izq o Derecha/Centro-der) suma al menos 2 medios y el otro lado no tiene ninguno.
        </p>

        <h2>5. Suscripciones y privacidad local</h2>
        <p>
          Tus datos se quedan en tu computador. Cuando inicias sesión en un medio de pago, sus cookies se guardan solo en
          el perfil local del visor web de Zelvra, en tu propia carpeta de usuario. Tu dieta informativa se calcula
          localmente y nunca se envía a ningún servidor.
        </p>
      </article>
    </>
  );
}
