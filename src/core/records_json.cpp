/*
 * Converts the news records to their compact JSON forms and reads JSON column texts back into
 * records. Each write_* function appends one value to the caller's JsonWriter. Larger records nest
 * smaller ones by calling their writers right after an open key, so one writer's comma state runs
 * through the whole record. Reading passes the column text through parse_json_text and then a
 * field-table reader, and a failure at either stage becomes an empty optional; read_redes and
 * read_ai_analysis keep the error text for callers that already hold a parsed value.
 */
#include "core/records_json.h"

namespace zelvra {

// Every link key is written even when absent, as null, so the object always has the same four keys
// in the same order.
void write_redes_json(JsonWriter& w, const RedesSociales& r) {
  w.begin_object()
      .key("x").optional_string(r.x)
      .key("instagram").optional_string(r.instagram)
      .key("youtube").optional_string(r.youtube)
      .key("bluesky").optional_string(r.bluesky)
      .end_object();
}

void write_medio_json(JsonWriter& w, const Medio& m) {
  w.begin_object()
      .key("slug").string(m.slug)
      .key("nombre").string(m.nombre)
      .key("siglas").string(m.siglas)
      .key("pais").string(m.pais)
      .key("region").string(m.region)
      .key("subregion").string(m.subregion)
      .key("idioma").string(m.idioma)
      .key("formato").string(m.formato)
      .key("sesgo").string(m.sesgo)
      .key("factualidad").string(m.factualidad)
      .key("propiedad").string(m.propiedad)
      .key("propietario").string(m.propietario)
      .key("sitio_web").string(m.sitio_web)
      .key("rss_urls").string_list(m.rss_urls)
      .key("youtube_channel_id").optional_string(m.youtube_channel_id)
      .key("redes");
  // Fills the value slot that key("redes") left open; because the same writer continues, the chain
  // below gets its comma before tiene_paywall.
  write_redes_json(w, m.redes);
  w.key("tiene_paywall").boolean(m.tiene_paywall)
      .key("suscrito").boolean(m.suscrito)
      .key("favorito").boolean(m.favorito)
      .key("activo").boolean(m.activo)
      .key("descripcion").string(m.descripcion)
      .key("fuente_rating").string(m.fuente_rating)
      .key("articulos_hoy").unsigned_integer(m.articulos_hoy)
      .end_object();
}

void write_ai_analysis_json(JsonWriter& w, const AiAnalysis& a) {
  w.begin_object()
      .key("resumen_neutral").string(a.resumen_neutral)
      .key("hechos_comunes").string_list(a.hechos_comunes)
      .key("enfasis_izquierda").string(a.enfasis_izquierda)
      .key("enfasis_centro").string(a.enfasis_centro)
      .key("enfasis_derecha").string(a.enfasis_derecha)
      .key("pendiente_verificar").string_list(a.pendiente_verificar)
      .key("proveedor").string(a.proveedor)
      .key("generado_ts").integer(a.generado_ts)
      .end_object();
}

void write_titular_json(JsonWriter& w, const Titular& t) {
  w.begin_object()
      .key("id").string(t.id)
      .key("medio").string(t.medio)
      .key("idioma").string(t.idioma)
      .key("texto").string(t.texto)
      .key("texto_es").optional_string(t.texto_es)
      .key("bajada").string(t.bajada)
      .key("bajada_es").optional_string(t.bajada_es)
      .key("url").string(t.url)
      .key("publicado_ts").integer(t.publicado_ts)
      .key("formato").string(t.formato)
      .key("es_cable_agencia").boolean(t.es_cable_agencia)
      .key("tiene_paywall").boolean(t.tiene_paywall)
      .key("suscrito").boolean(t.suscrito)
      .end_object();
}

void write_historia_json(JsonWriter& w, const Historia& h) {
  w.begin_object()
      .key("id").string(h.id)
      .key("titulo").string(h.titulo)
      .key("titulo_es").optional_string(h.titulo_es)
      .key("entradilla").string(h.entradilla)
      .key("entradilla_es").optional_string(h.entradilla_es)
      .key("idioma").string(h.idioma)
      .key("resumen").string(h.resumen)
      .key("resumen_ia").optional_string(h.resumen_ia)
      .key("analisis_ia");
  // The key is always present: the nested analysis object when set, otherwise null, so the key
  // order never shifts.
  if (h.analisis_ia) {
    write_ai_analysis_json(w, *h.analisis_ia);
  } else {
    w.null();
  }
  w.key("categoria").string(h.categoria)
      .key("region").string(h.region)
      .key("subregion").string(h.subregion)
      .key("actualizado_ts").integer(h.actualizado_ts)
      .key("publicado_ts").integer(h.publicado_ts)
      .key("articulos").unsigned_integer(h.articulos)
      .key("medios_count").unsigned_integer(h.medios_count)
      .key("cables_agencia").unsigned_integer(h.cables_agencia)
      .key("blindspot").optional_string(h.blindspot)
      .key("imagen_url").optional_string(h.imagen_url)
      .key("imagen_tema").string(h.imagen_tema)
      .key("fuentes").string_list(h.fuentes)
      .key("formatos").string_list(h.formatos)
      .key("timeline").unsigned_list(h.timeline)
      .key("titulares").begin_array();
  // The writer places the commas between titular objects itself; with no titulares the array comes
  // out as [].
  for (const auto& t : h.titulares) write_titular_json(w, t);
  w.end_array().end_object();
}

// Writes a key and its value without braces, so it must come between the caller's begin_object and
// end_object; the writer's comma state adds a comma when earlier entries exist.
void write_db_size_kb(JsonWriter& w, uint64_t kb) { w.key("db_size_kb").unsigned_integer(kb); }

// A fresh writer on an empty local string yields exactly one value with no leading comma, which is
// the whole column text.
std::string redes_json(const RedesSociales& r) {
  std::string out;
  JsonWriter w(out);
  write_redes_json(w, r);
  return out;
}

std::string ai_analysis_json(const AiAnalysis& a) {
  std::string out;
  JsonWriter w(out);
  write_ai_analysis_json(w, a);
  return out;
}

std::string string_list_json(const std::vector<std::string>& items) {
  std::string out;
  JsonWriter(out).string_list(items);
  return out;
}

std::string timeline_json(const std::vector<uint64_t>& counters) {
  std::string out;
  JsonWriter(out).unsigned_list(counters);
  return out;
}

Result<RedesSociales> read_redes(const Json& v, const std::vector<std::string>& repeated_keys) {
  // The key-to-member table is built once, on the first call, and shared afterwards;
  // read_json_struct fills r through it and uses repeated_keys to reject a link given twice.
  static const std::vector<JsonField<RedesSociales>> fields = {
      json_field("x", &RedesSociales::x),
      json_field("instagram", &RedesSociales::instagram),
      json_field("youtube", &RedesSociales::youtube),
      json_field("bluesky", &RedesSociales::bluesky),
  };
  RedesSociales r;
  Status s = read_json_struct(v, "RedesSociales", fields, r, repeated_keys);
  // The reader's message is moved into an Error so the Result carries the same text the Status
  // held.
  if (!s) return Error{s.error()};
  return r;
}

Result<AiAnalysis> read_ai_analysis(const Json& v, const std::vector<std::string>& repeated_keys) {
  // Same pattern as read_redes, with all eight fields; the column rules allow none of them to be
  // null or missing.
  static const std::vector<JsonField<AiAnalysis>> fields = {
      json_field("resumen_neutral", &AiAnalysis::resumen_neutral),
      json_field("hechos_comunes", &AiAnalysis::hechos_comunes),
      json_field("enfasis_izquierda", &AiAnalysis::enfasis_izquierda),
      json_field("enfasis_centro", &AiAnalysis::enfasis_centro),
      json_field("enfasis_derecha", &AiAnalysis::enfasis_derecha),
      json_field("pendiente_verificar", &AiAnalysis::pendiente_verificar),
      json_field("proveedor", &AiAnalysis::proveedor),
      json_field("generado_ts", &AiAnalysis::generado_ts),
  };
  AiAnalysis a;
  Status s = read_json_struct(v, "AiAnalysis", fields, a, repeated_keys);
  if (!s) return Error{s.error()};
  return a;
}

namespace {

// Two stages, each giving nullopt on failure: the text must parse as one JSON value, then the
// record reader must accept it along with the keys the parser saw repeated. Error texts are
// dropped here.
template <typename T, typename ReadFn>
std::optional<T> read_column(std::string_view text, ReadFn read) {
  auto parsed = parse_json_text(text);
  if (!parsed) return std::nullopt;
  auto r = read(parsed->value, parsed->repeated_keys);
  if (!r) return std::nullopt;
  return std::move(*r);
}

// Converts the parsed value straight into a vector of T through read_json_value; a failed
// conversion gives nullopt, just like a failed parse.
template <typename T>
std::optional<std::vector<T>> read_list_column(std::string_view text) {
  auto parsed = parse_json_text(text);
  if (!parsed) return std::nullopt;
  std::vector<T> out;
  if (!read_json_value(parsed->value, out)) return std::nullopt;
  return out;
}

}  // namespace

std::optional<RedesSociales> read_redes_json(std::string_view text) {
  return read_column<RedesSociales>(text, read_redes);
}

std::optional<AiAnalysis> read_ai_analysis_json(std::string_view text) {
  return read_column<AiAnalysis>(text, read_ai_analysis);
}

std::optional<std::vector<std::string>> read_string_list_json(std::string_view text) {
  return read_list_column<std::string>(text);
}

// Accepts a timeline of any length, so a caller that relies on 12 counters must check the size
// itself.
std::optional<std::vector<uint64_t>> read_timeline_json(std::string_view text) {
  return read_list_column<uint64_t>(text);
}

}  // namespace zelvra
