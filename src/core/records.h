// The news records: outlets, articles, stories and what hangs off them.
//
// Fields stand in their declaration order, which is also the key order of each record's JSON form
// (see records_json.h). Times are Unix seconds (UTC). Records are plain values: storage builds fresh
// ones on every read and nothing caches them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvra {

// An outlet's social links, each a full address or absent. Stored as JSON in medios.redes_json.
struct RedesSociales {
  std::optional<std::string> x;
  std::optional<std::string> instagram;
  std::optional<std::string> youtube;
  std::optional<std::string> bluesky;

  bool operator==(const RedesSociales&) const = default;
};

// An outlet: one row of table medios (key `slug`).
struct Medio {
  std::string slug;
  std::string nombre;
  std::string siglas;
  std::string pais;
  std::string region;     // chile, americas, internacional
  std::string subregion;
  std::string idioma;     // two-letter language code
  std::string formato;    // prensa, digital, radio, tv
  std::string sesgo;      // izquierda .. derecha, five steps
  std::string factualidad;
  std::string propiedad;
  std::string propietario;
  std::string sitio_web;
  std::vector<std::string> rss_urls;           // column rss_urls_json
  std::optional<std::string> youtube_channel_id;
  RedesSociales redes;                         // column redes_json
  bool tiene_paywall = false;
  bool suscrito = false;
  bool favorito = false;
  bool activo = true;
  std::string descripcion;
  std::string fuente_rating;
  uint64_t articulos_hoy = 0;  // articles of the last 48 hours; computed on read, never stored

  bool operator==(const Medio&) const = default;
};

// An article: one row of table articulos (key `id`; `url` unique). No JSON form.
struct Articulo {
  std::string id;  // 16 lower-case hex digits
  std::string medio_slug;
  std::string titulo;
  std::string bajada;
  std::optional<std::string> titulo_es;
  std::optional<std::string> bajada_es;
  std::string url;
  std::optional<std::string> imagen_url;
  int64_t publicado_ts = 0;
  int64_t capturado_ts = 0;
  std::string formato = "articulo";  // articulo, video, audio
  std::optional<std::string> historia_id;
  bool es_cable_agencia = false;
  bool leido = false;

  bool operator==(const Articulo&) const = default;
};

// An AI analysis of a story's framing. Stored as JSON in historias.analisis_ia_json.
struct AiAnalysis {
  std::string resumen_neutral;
  std::vector<std::string> hechos_comunes;
  std::string enfasis_izquierda;
  std::string enfasis_centro;
  std::string enfasis_derecha;
  std::vector<std::string> pendiente_verificar;
  std::string proveedor;
  int64_t generado_ts = 0;

  bool operator==(const AiAnalysis&) const = default;
};

// One headline of a story, rebuilt from an article and its outlet whenever stories are read.
struct Titular {
  std::string id;      // the article's id
  std::string medio;   // the article's outlet slug
  std::string idioma;  // the outlet's language; "es" when the outlet is unknown
  std::string texto;
  std::optional<std::string> texto_es;
  std::string bajada;
  std::optional<std::string> bajada_es;
  std::string url;
  int64_t publicado_ts = 0;
  std::string formato;
  bool es_cable_agencia = false;
  bool tiene_paywall = false;
  bool suscrito = false;

  bool operator==(const Titular&) const = default;
};

// A story: one row of table historias (key `id`). `fuentes`, `formatos` and `titulares` are not
// stored; reading stories rebuilds them from the member articles.
struct Historia {
  std::string id;  // "h-" and 12 lower-case hex digits
  std::string titulo;
  std::optional<std::string> titulo_es;
  std::string entradilla;
  std::optional<std::string> entradilla_es;
  std::string idioma = "es";
  std::string resumen;
  std::optional<std::string> resumen_ia;
  std::optional<AiAnalysis> analisis_ia;  // column analisis_ia_json
  std::string categoria;
  std::string region;
  std::string subregion = "nacional";
  int64_t actualizado_ts = 0;
  int64_t publicado_ts = 0;
  uint64_t articulos = 0;       // column articulos_count
  uint64_t medios_count = 0;
  uint64_t cables_agencia = 0;  // column cables_agencia_count
  std::optional<std::string> blindspot;  // izquierda or derecha
  std::optional<std::string> imagen_url;
  std::string imagen_tema = "politica";
  std::vector<std::string> fuentes;
  std::vector<std::string> formatos;
  std::vector<uint64_t> timeline;  // 12 two-hour counters, oldest first; column timeline_json
  std::vector<Titular> titulares;

  bool operator==(const Historia&) const = default;
};

// The result of clustering for one article.
struct StoryAssignment {
  std::string articulo_id;
  std::string historia_id;
  bool es_cable_agencia = false;

  bool operator==(const StoryAssignment&) const = default;
};

// One reading-diet row of table lecturas.
struct Lectura {
  int64_t id = 0;  // assigned by the database
  std::string medio_slug;
  std::string sesgo;
  std::string articulo_url;
  int64_t leido_ts = 0;

  bool operator==(const Lectura&) const = default;
};

// One row of table feed_cache (key `url`): the validators and outcome of a feed's last download.
struct FeedCacheEntry {
  std::string url;
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  int64_t last_fetch_ts = 0;
  int32_t last_status = 0;
  std::optional<std::string> last_error;

  bool operator==(const FeedCacheEntry&) const = default;
};

}  // namespace zelvra
