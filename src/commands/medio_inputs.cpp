/*
 * Parsers for the two outlet records. Each keeps a static field table that binds JSON keys to
 * members, built on first call and reused. read_record hands the table to read_json_struct with
 * the record's name. Any error detail is passed up unchanged, so CommandArgs::record can wrap it
 * in the invalid-args text.
 */
#include "commands/medio_inputs.h"

#include <vector>

namespace zelvra {

namespace {

template <typename T>
Result<T> read_record(const Json& v, std::string_view name, const std::vector<JsonField<T>>& fields) {
  // `out` starts from T's member defaults, so any member read_json_struct does not set keeps its
  // default.
  T out;
  if (Status s = read_json_struct(v, name, fields, out); !s) return Error{s.error()};
  return out;
}

}  // namespace

Result<NuevoMedioInput> parse_nuevo_medio_input(const Json& v) {
  using I = NuevoMedioInput;
  // The keys are matched against the JSON object the page sends, so renaming one here changes the
  // accepted input.
  static const std::vector<JsonField<I>> fields = {
      json_field("nombre", &I::nombre),
      json_field("pais", &I::pais),
      json_field("region", &I::region),
      json_field("subregion", &I::subregion),
      json_field("idioma", &I::idioma),
      json_field("formato", &I::formato),
      json_field("sesgo", &I::sesgo),
      json_field("factualidad", &I::factualidad),
      json_field("propiedad", &I::propiedad),
      json_field("propietario", &I::propietario),
      json_field("sitio_web", &I::sitio_web),
      json_field("rss_url", &I::rss_url),
      json_field("youtube_channel_id", &I::youtube_channel_id),
      json_field("tiene_paywall", &I::tiene_paywall),
      // Optional, but not nullable: absent keeps the default (true).
      JsonField<I>{"favorito", true, [](const Json& j, I& in) { return read_json_value(j, in.favorito); }},
      json_field("descripcion", &I::descripcion),
  };
  // The record name given here is the one read_json_struct receives for its error details.
  return read_record(v, "NuevoMedioInput", fields);
}

Result<EditarMedioInput> parse_editar_medio_input(const Json& v) {
  using I = EditarMedioInput;
  // The edit record carries only the slug and the fields an edit can change.
  static const std::vector<JsonField<I>> fields = {
      json_field("slug", &I::slug),
      json_field("sesgo", &I::sesgo),
      json_field("factualidad", &I::factualidad),
      json_field("propiedad", &I::propiedad),
      json_field("propietario", &I::propietario),
      json_field("suscrito", &I::suscrito),
      json_field("activo", &I::activo),
  };
  return read_record(v, "EditarMedioInput", fields);
}

}  // namespace zelvra
