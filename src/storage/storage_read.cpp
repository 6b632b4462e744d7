/*
 * Turns rows of medios, historias and articulos into records. load_medios first counts each
 * outlet's articles of the last two days, then converts every outlet row with medio_from_row.
 * load_historias reads the top stories inside one transaction and fetches only their articles with
 * a single query over a JSON list of ids. It groups those articles by story and lets
 * rebuild_coverage turn them into sources, formats and headlines. The row converters read columns
 * by position through take, stopping at the first unreadable one.
 */
#include "storage/storage_read.h"

#include <algorithm>
#include <system_error>

#include "core/json_writer.h"
#include "core/records_json.h"

namespace zelvra {

namespace {

// Positions 0 to 13 here are the indexes that articulo_from_row reads, so the two must change
// together.
constexpr const char* kArticuloColumns =
    "id, medio_slug, titulo, bajada, titulo_es, bajada_es, url, imagen_url, publicado_ts, capturado_ts, formato, "
    "historia_id, es_cable_agencia, leido";

// Two days in seconds: 2 × 86400 = 172800.
constexpr int64_t kCountWindow = 2 * 86400;

// Assigns the getter's value or keeps the first error.
template <typename T, typename V>
bool take(Result<V>&& r, T& field, std::string& error) {
  // Callers chain take with &&, so the first failure stops the chain before the next getter is
  // even called, and its message stays in error.
  if (!r) {
    error = r.error();
    return false;
  }
  field = std::move(*r);
  return true;
}

// Groups recent articles by outlet. INDEXED BY makes prepare fail if idx_articulos_pub does not
// exist, rather than letting SQLite choose another plan.
Result<std::unordered_map<std::string, uint64_t>> counts_since(Connection& conn, int64_t cutoff) {
  // Left alone, the planner walks the outlet index over every article to group them; the range of
  // recent publication times is far smaller.
  auto st = conn.prepare(
      "SELECT medio_slug, COUNT(*) FROM articulos INDEXED BY idx_articulos_pub WHERE publicado_ts >= ?1 "
      "GROUP BY medio_slug");
  if (!st) return Error{st.error()};
  if (Status s = st->bind_int(1, cutoff); !s) return Error{s.error()};
  std::unordered_map<std::string, uint64_t> counts;
  for (;;) {
    auto row = st->step();
    if (!row) {
      if (counts.empty()) return Error{row.error()};  // the statement could not run at all
      break;                                          // a later failure keeps what was counted
    }
    if (!*row) break;
    auto slug = st->text(0);
    auto n = st->integer(1);
    // A group whose slug or count cannot be read is left out, so that outlet keeps its default
    // count.
    if (slug && n) counts[std::move(*slug)] = static_cast<uint64_t>(*n);
  }
  return counts;
}

}  // namespace

uint64_t db_file_size_kb(const std::filesystem::path& db) {
  std::error_code ec;
  auto size = std::filesystem::file_size(db, ec);
  // Integer division rounds down: 2047 bytes give 1, and 1023 give 0.
  return ec ? 0 : static_cast<uint64_t>(size / 1024);
}

Result<Medio> medio_from_row(const Statement& row, const std::unordered_map<std::string, uint64_t>& counts_48h) {
  Medio m;
  std::string err;
  std::string rss, redes;
  // Positions follow the SELECT in load_medios. The two JSON columns are read as text first and
  // parsed afterwards.
  bool ok = take(row.text(0), m.slug, err) && take(row.text(1), m.nombre, err) && take(row.text(2), m.siglas, err) &&
            take(row.text(3), m.pais, err) && take(row.text(4), m.region, err) &&
            take(row.text(5), m.subregion, err) && take(row.text(6), m.idioma, err) &&
            take(row.text(7), m.formato, err) && take(row.text(8), m.sesgo, err) &&
            take(row.text(9), m.factualidad, err) && take(row.text(10), m.propiedad, err) &&
            take(row.text(11), m.propietario, err) && take(row.text(12), m.sitio_web, err) &&
            take(row.text(13), rss, err) && take(row.optional_text(14), m.youtube_channel_id, err) &&
            take(row.text(15), redes, err) && take(row.flag(16), m.tiene_paywall, err) &&
            take(row.flag(17), m.suscrito, err) && take(row.flag(18), m.favorito, err) &&
            take(row.flag(19), m.activo, err) && take(row.text(20), m.descripcion, err) &&
            take(row.text(21), m.fuente_rating, err);
  if (!ok) return Error{err};
  // A parse failure leaves m.rss_urls at its default instead of failing the row; the same holds
  // for m.redes below.
  if (auto urls = read_string_list_json(rss)) m.rss_urls = std::move(*urls);
  if (auto r = read_redes_json(redes)) m.redes = std::move(*r);
  // An outlet without recent articles is absent from the map and keeps its default count.
  if (auto it = counts_48h.find(m.slug); it != counts_48h.end()) m.articulos_hoy = it->second;
  return m;
}

Result<std::vector<Medio>> load_medios(const std::filesystem::path& db, int64_t now) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // saturating_sub keeps the cutoff from overflowing for an extreme `now`; for now = 1,000,000 the
  // cutoff is 827,200. A failure of the count query fails the whole load.
  auto counts = counts_since(*conn, saturating_sub(now, kCountWindow));
  if (!counts) return Error{counts.error()};
  // favorito DESC puts flagged outlets (1) before the rest (0). The text columns sort by bytes
  // under SQLite's default collation.
  auto st = conn->prepare(
      "SELECT slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad, propiedad, "
      "propietario, sitio_web, rss_urls_json, youtube_channel_id, redes_json, tiene_paywall, suscrito, favorito, "
      "activo, descripcion, fuente_rating FROM medios ORDER BY favorito DESC, region, subregion, nombre");
  if (!st) return Error{st.error()};
  std::vector<Medio> out;
  for (;;) {
    auto row = st->step();
    if (!row) return Error{row.error()};
    if (!*row) break;
    auto m = medio_from_row(*st, *counts);
    if (!m) return Error{m.error()};
    out.push_back(std::move(*m));
  }
  return out;
}

Result<Articulo> articulo_from_row(const Statement& row) {
  Articulo a;
  std::string err;
  bool ok = take(row.text(0), a.id, err) && take(row.text(1), a.medio_slug, err) &&
            take(row.text(2), a.titulo, err) && take(row.text(3), a.bajada, err) &&
            take(row.optional_text(4), a.titulo_es, err) && take(row.optional_text(5), a.bajada_es, err) &&
            take(row.text(6), a.url, err) && take(row.optional_text(7), a.imagen_url, err) &&
            take(row.integer(8), a.publicado_ts, err) && take(row.integer(9), a.capturado_ts, err) &&
            take(row.text(10), a.formato, err) && take(row.optional_text(11), a.historia_id, err) &&
            take(row.flag(12), a.es_cable_agencia, err) && take(row.flag(13), a.leido, err);
  if (!ok) return Error{err};
  return a;
}

Result<Historia> historia_from_row(const Statement& row) {
  Historia h;
  std::string err;
  std::optional<std::string> analysis;
  std::string timeline;
  int64_t articulos = 0, medios = 0, cables = 0;
  bool ok = take(row.text(0), h.id, err) && take(row.text(1), h.titulo, err) &&
            take(row.optional_text(2), h.titulo_es, err) && take(row.text(3), h.entradilla, err) &&
            take(row.optional_text(4), h.entradilla_es, err) && take(row.text(5), h.idioma, err) &&
            take(row.text(6), h.resumen, err) && take(row.optional_text(7), h.resumen_ia, err) &&
            take(row.optional_text(8), analysis, err) && take(row.text(9), h.categoria, err) &&
            take(row.text(10), h.region, err) && take(row.text(11), h.subregion, err) &&
            take(row.integer(12), h.actualizado_ts, err) && take(row.integer(13), h.publicado_ts, err) &&
            take(row.integer(14), articulos, err) && take(row.integer(15), medios, err) &&
            take(row.integer(16), cables, err) && take(row.optional_text(17), h.blindspot, err) &&
            take(row.optional_text(18), h.imagen_url, err) && take(row.text(19), h.imagen_tema, err) &&
            take(row.text(20), timeline, err);
  if (!ok) return Error{err};
  h.articulos = static_cast<uint64_t>(articulos);
  h.medios_count = static_cast<uint64_t>(medios);
  h.cables_agencia = static_cast<uint64_t>(cables);
  auto counters = read_timeline_json(timeline);
  // An unreadable timeline becomes twelve zero counters, so the story still loads.
  h.timeline = counters ? std::move(*counters) : std::vector<uint64_t>(12, 0);
  // The analysis is parsed only when the column is non-null; otherwise h.analisis_ia keeps its
  // default.
  if (analysis) h.analisis_ia = read_ai_analysis_json(*analysis);
  return h;
}

void rebuild_coverage(Historia& h, std::vector<Articulo>&& articles,
                      const std::unordered_map<std::string, const Medio*>& medios) {
  // Keeps first-seen order with a linear search, so each list holds distinct values in the order
  // the articles arrive (newest first).
  auto add_once = [](std::vector<std::string>& list, const std::string& value) {
    if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
  };
  h.titulares.reserve(articles.size());
  // The articles are moved from one by one, so the vector is spent afterwards. The three lists of
  // h are appended to, not cleared.
  for (auto& a : articles) {
    add_once(h.fuentes, a.medio_slug);
    auto it = medios.find(a.medio_slug);
    const Medio* m = it == medios.end() ? nullptr : it->second;
    // A video article counts as tv whatever its outlet. Otherwise the outlet's format is used, or
    // digital when the slug is unknown.
    add_once(h.formatos, a.formato == "video" ? std::string("tv") : m ? m->formato : std::string("digital"));
    Titular t;
    t.id = std::move(a.id);
    t.medio = std::move(a.medio_slug);
    t.idioma = m ? m->idioma : "es";
    t.texto = std::move(a.titulo);
    t.texto_es = std::move(a.titulo_es);
    t.bajada = std::move(a.bajada);
    t.bajada_es = std::move(a.bajada_es);
    t.url = std::move(a.url);
    t.publicado_ts = a.publicado_ts;
    t.formato = std::move(a.formato);
    t.es_cable_agencia = a.es_cable_agencia;
    t.tiene_paywall = m && m->tiene_paywall;
    t.suscrito = m && m->suscrito;
    h.titulares.push_back(std::move(t));
  }
}

Result<std::vector<Historia>> load_historias(const std::filesystem::path& db, int64_t now) {
  // Outlets are loaded here only to look up language, format, paywall and subscription by slug;
  // their 48-hour counts go unused.
  auto medios = load_medios(db, now);
  if (!medios) return Error{medios.error()};
  return load_historias(db, *medios);
}

Result<std::vector<Historia>> load_historias(const std::filesystem::path& db, const std::vector<Medio>& medios) {
  std::unordered_map<std::string, const Medio*> by_slug;
  for (const auto& m : medios) by_slug.insert_or_assign(m.slug, &m);  // a repeated slug: the later row wins

  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // Stories and their articles come from one consistent state of the database.
  auto tx = Transaction::begin(*conn);
  // The transaction is never committed. Only reads happen inside it, so it ends with no changes
  // when tx goes out of scope.
  if (!tx) return Error{tx.error()};

  std::vector<Historia> stories;
  // kMaxHistorias equals the LIMIT 480 of the query below, so this reserve covers the largest
  // result. The two values must stay equal.
  stories.reserve(kMaxHistorias);
  {
    auto st = conn->prepare(
        "SELECT id, titulo, titulo_es, entradilla, entradilla_es, idioma, resumen, resumen_ia, analisis_ia_json, "
        "categoria, region, subregion, actualizado_ts, publicado_ts, articulos_count, medios_count, "
        "cables_agencia_count, blindspot, imagen_url, imagen_tema, timeline_json FROM historias "
        "ORDER BY medios_count DESC, actualizado_ts DESC LIMIT 480");
    if (!st) return Error{st.error()};
    for (;;) {
      auto row = st->step();
      if (!row) return Error{row.error()};
      if (!*row) break;
      auto h = historia_from_row(*st);
      if (!h) return Error{h.error()};
      stories.push_back(std::move(*h));
    }
  }

  // Only the articles of the stories returned: those of older or removed stories are never read.
  std::string ids;
  {
    // The ids are written as a JSON array such as ["a","b"]. json_each unpacks that array inside
    // the IN subquery, so one bound parameter carries any number of ids.
    JsonWriter w(ids);
    w.begin_array();
    for (const auto& h : stories) w.string(h.id);
    w.end_array();
  }
  // Members by story, each list sized from the story's stored count so it rarely grows.
  std::unordered_map<std::string_view, size_t> index_of;
  std::vector<std::vector<Articulo>> members(stories.size());
  index_of.reserve(stories.size());
  for (size_t i = 0; i < stories.size(); ++i) {
    // The keys are views into stories[i].id. They stay valid because stories is neither resized
    // nor renamed before the last lookup.
    index_of.emplace(stories[i].id, i);
    // The reserve is capped: a story claiming 1000 articles reserves 256.
    members[i].reserve(static_cast<size_t>(std::min<uint64_t>(stories[i].articulos, 256)));
  }
  {
    auto st = conn->prepare(std::string("SELECT ") + kArticuloColumns +
                            " FROM articulos WHERE historia_id IN (SELECT value FROM json_each(?1)) "
                            "ORDER BY publicado_ts DESC");
    if (!st) return Error{st.error()};
    if (Status s = st->bind_text(1, ids); !s) return Error{s.error()};
    for (;;) {
      auto row = st->step();
      if (!row || !*row) break;  // a failure while stepping keeps the articles read so far
      auto a = articulo_from_row(*st);
      // Unreadable rows, and rows without a story id, are skipped instead of failing the load.
      if (!a || !a->historia_id) continue;
      auto it = index_of.find(*a->historia_id);
      // Rows come newest first, so each member list keeps that order for rebuild_coverage.
      if (it != index_of.end()) members[it->second].push_back(std::move(*a));
    }
  }

  for (size_t i = 0; i < stories.size(); ++i) rebuild_coverage(stories[i], std::move(members[i]), by_slug);
  return stories;
}

Result<std::vector<Articulo>> load_articulos_recientes(const std::filesystem::path& db, int64_t hours, int64_t now) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // LIMIT 2800 mirrors kMaxArticulosRecientes. With DESC order, the newest articles are the ones
  // kept.
  auto st = conn->prepare(std::string("SELECT ") + kArticuloColumns +
                          " FROM articulos WHERE publicado_ts >= ?1 ORDER BY publicado_ts DESC LIMIT 2800");
  if (!st) return Error{st.error()};
  // hours × 3600 and the subtraction saturate instead of overflowing; hours = 48 and now =
  // 1,000,000 give a cutoff of 827,200.
  if (Status s = st->bind_int(1, saturating_sub(now, saturating_mul(hours, 3600))); !s) return Error{s.error()};
  std::vector<Articulo> out;
  for (;;) {
    auto row = st->step();
    // Unlike the article loop of load_historias, a step failure here fails the whole call.
    if (!row) return Error{row.error()};
    if (!*row) break;
    auto a = articulo_from_row(*st);
    if (!a) return Error{a.error()};
    out.push_back(std::move(*a));
  }
  return out;
}

}  // namespace zelvra
