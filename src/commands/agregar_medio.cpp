/*
 * Turns a user's new-outlet record into a stored outlet and gives it a first batch of articles.
 * medio_from_input derives the slug, the initials and the subregion from the typed fields and
 * fills in the fixed defaults. agregar_medio writes that row, downloads the outlet's feeds with a
 * client built on the new-outlet timeout, stores whatever came, commits feed validators only after
 * that, and regroups the stories. The command wrapper reads the "input" record and answers the
 * outlet with its article count as JSON.
 */
#include "commands/agregar_medio.h"

#include "clustering/regroup.h"
#include "core/json_writer.h"
#include "core/records_json.h"
#include "fetcher/feed_download.h"
#include "fetcher/first_download.h"
#include "storage/medios_write.h"
#include "storage/storage_write.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

// ASCII only, so accented letters and every other non-ASCII code point act as separators in a
// slug.
bool is_ascii_alnum(char32_t cp) {
  return (cp >= U'a' && cp <= U'z') || (cp >= U'A' && cp <= U'Z') || (cp >= U'0' && cp <= U'9');
}

std::string trimmed(std::string_view s) { return std::string(trim_space(s)); }

// A non-blank subregion wins as sent, untrimmed. Otherwise the region decides: "chile" gives
// "nacional", "americas" gives "latam", and anything else gives "europa", including a blank region
// or one with stray spaces.
std::string subregion_for(const NuevoMedioInput& input) {
  if (input.subregion && !trim_space(*input.subregion).empty()) return *input.subregion;
  if (input.region == "chile") return "nacional";
  if (input.region == "americas") return "latam";
  return "europa";
}

}  // namespace

// Trace for "El Mercurio!": it lowers to "el mercurio!", then "el" is copied, the space marks a
// pending dash, "mercurio" follows after that dash, and the final "!" marks a dash that nothing
// follows. The result is "el-mercurio".
std::string slug_from_nombre(std::string_view nombre, int64_t now) {
  const std::string lower = to_lower(nombre);
  std::string slug;
  bool pending_dash = false;
  for (size_t i = 0; i < lower.size();) {
    const char32_t cp = next_code_point(lower, i);
    if (!is_ascii_alnum(cp)) {
      // A dash is only pending once the slug has content, so leading separators add nothing, and a
      // run of separators still yields one dash.
      pending_dash = !slug.empty();
      continue;
    }
    if (pending_dash) slug += '-';
    pending_dash = false;
    // The code point is known to be ASCII here, so narrowing it to char loses nothing.
    slug += static_cast<char>(cp);
  }
  // A name with no ASCII letters or digits, such as one made only of accented letters, falls back
  // to "medio-" followed by the decimal value of now.
  if (slug.empty()) return "medio-" + std::to_string(now);
  return slug;
}

// Two words give two letters, one word gives one: "la tercera" gives "LT".
std::string siglas_from_nombre(std::string_view nombre) {
  std::string firsts;
  const auto words = split_white_space(nombre);
  for (size_t w = 0; w < words.size() && w < 2; ++w) {
    size_t i = 0;
    // The whole first code point is kept as UTF-8, so a word starting with "ñ" contributes that
    // letter, which is then upper-cased.
    append_utf8(firsts, next_code_point(words[w], i));
  }
  if (firsts.empty()) return "ME";
  return to_upper(firsts);
}

Medio medio_from_input(const NuevoMedioInput& input, int64_t now) {
  Medio m;
  m.slug = slug_from_nombre(input.nombre, now);
  m.nombre = trimmed(input.nombre);
  m.siglas = siglas_from_nombre(input.nombre);
  m.pais = trimmed(input.pais);
  m.region = trimmed(input.region);
  m.subregion = subregion_for(input);
  m.idioma = trimmed(input.idioma);
  m.formato = trimmed(input.formato);
  m.sesgo = trimmed(input.sesgo);
  m.factualidad = trimmed(input.factualidad);
  m.propiedad = trimmed(input.propiedad);
  m.propietario = trimmed(input.propietario);
  m.sitio_web = trimmed(input.sitio_web);
  // A blank feed address leaves rss_urls empty rather than storing an empty URL.
  if (const auto feed = trim_space(input.rss_url); !feed.empty()) m.rss_urls.emplace_back(feed);
  if (input.youtube_channel_id) {
    // A channel id of only spaces counts as absent and sets neither the id nor the link.
    if (const auto channel = trim_space(*input.youtube_channel_id); !channel.empty()) {
      m.youtube_channel_id = std::string(channel);
      m.redes.youtube = "https://www.youtube.com/channel/" + std::string(channel);
    }
  }
  m.tiene_paywall = input.tiene_paywall;
  m.suscrito = false;
  m.favorito = input.favorito;
  m.activo = true;
  m.descripcion = trimmed(input.descripcion);
  m.fuente_rating = std::string(kFuenteUsuario);
  m.articulos_hoy = 0;
  return m;
}

// The outlet row is written before any download, so an outlet whose feeds fail or return nothing
// is still stored, answering zero articles.
Result<MedioAgregado> agregar_medio(const AppState& state, const NuevoMedioInput& input, int64_t now) {
  MedioAgregado added{medio_from_input(input, now), 0};
  if (Status s = replace_medio(state.db_path, added.medio); !s) return Error{s.error()};

  const HttpClient client = make_client(kNewOutletTimeoutSeconds);
  FirstDownload fetched = first_download(added.medio, client, state);
  // The count is taken from the download itself, before the insert.
  added.articulos_cargados = fetched.articulos.size();
  // With nothing downloaded there is nothing to insert or regroup.
  if (fetched.articulos.empty()) return added;

  // A failed insert is not the user's concern here: the next sync brings the articles again.
  // Validators are stored only once their articles are, so that feed is not skipped next time.
  if (insert_articulos(state.db_path, fetched.articulos)) {
    for (const auto& row : fetched.pending_validators) commit_feed_validators(state, row);
  }
  // A regrouping failure answers an error even though the outlet and its articles are already
  // stored.
  if (Status s = recluster_historias(state.db_path); !s) return Error{s.error()};
  return added;
}

std::string medio_agregado_json(const MedioAgregado& added) {
  std::string out;
  JsonWriter w(out);
  w.begin_object().key("medio");
  write_medio_json(w, added.medio);
  w.key("articulos_cargados").unsigned_integer(added.articulos_cargados).end_object();
  return out;
}

// The record is parsed again here, after the dispatcher's check; `now` takes its default, the
// current Unix time.
Result<std::string> agregar_medio_command(const CommandContext& ctx) {
  auto input = ctx.args.record<NuevoMedioInput>("input", parse_nuevo_medio_input);
  if (!input) return Error{input.error()};
  auto added = agregar_medio(ctx.state, *input);
  if (!added) return Error{added.error()};
  return medio_agregado_json(*added);
}

}  // namespace zelvra
