/*
 * Writes articles, stories, feed cache rows and Spanish translations to SQLite, each public
 * function on its own connection from open_db. Batch writers prepare one statement, then for each
 * row reset it, bind every parameter, fold the bind results with all and run it. They hold a
 * Transaction, so an early return never reaches commit and the batch is dropped. store_historias
 * reads the values to carry over through read_kept under the same write lock, deletes every story,
 * reinserts them with those values merged in, and then points articles at their stories.
 */
#include "storage/storage_write.h"

#include <algorithm>
#include <unordered_map>

#include "storage/db.h"
#include "core/records_json.h"

namespace zelvra {

namespace {

constexpr int64_t kDay = 86400;

// The first failure among already computed results (the binds of one row), or success.
template <typename... Binds>
Status all(Binds&&... results) {
  // out starts as a default Status and takes each result only while out.ok() still holds, so it
  // ends as the leftmost failure. Every bind has already run as an argument, whatever failed.
  // Example: (ok, failure A, failure B) gives A.
  Status out;
  ((out.ok() ? (void)(out = std::forward<Binds>(results)) : (void)0), ...);
  return out;
}

// The caller's sql chooses the table and column; only the cutoff is bound, to ?1.
Status run_delete_before(Connection& conn, const char* sql, int64_t cutoff) {
  auto st = conn.prepare(sql);
  if (!st) return Error{st.error()};
  if (Status s = st->bind_int(1, cutoff); !s) return s;
  return st->run();
}

// Shared by both translation setters: the title goes to ?1, the optional lead to ?2 and the id to
// ?3, and binding stops at the first failure. The caller's sql uses COALESCE so that a missing
// lead keeps the stored one.
Status update_translation(const std::filesystem::path& db, const char* sql, std::string_view id,
                          std::string_view titulo_es, const std::optional<std::string>& lead_es) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  auto st = conn->prepare(sql);
  if (!st) return Error{st.error()};
  Status s = st->bind_text(1, titulo_es);
  if (s) s = st->bind_optional_text(2, lead_es);
  if (s) s = st->bind_text(3, id);
  if (!s) return s;
  return st->run();
}

struct KeptValues {
  std::optional<std::string> resumen_ia;
  std::optional<std::string> analisis_ia_json;
  std::optional<std::string> titulo_es;
  std::optional<std::string> entradilla_es;
};

// Maps story id to its stored values for every story with an AI summary, an AI analysis or a
// Spanish title; a Spanish lead alone does not select a story. step yields false after the last
// row. An error on the first step fails the read, while an error on a later step ends it with the
// rows read so far.
Result<std::unordered_map<std::string, KeptValues>> read_kept(Connection& conn) {
  auto st = conn.prepare(
      "SELECT id, resumen_ia, analisis_ia_json, titulo_es, entradilla_es FROM historias "
      "WHERE resumen_ia IS NOT NULL OR analisis_ia_json IS NOT NULL OR titulo_es IS NOT NULL");
  if (!st) return Error{st.error()};
  std::unordered_map<std::string, KeptValues> kept;
  bool first = true;
  for (;;) {
    auto row = st->step();
    if (!row) {
      if (first) return Error{row.error()};
      break;
    }
    first = false;
    if (!*row) break;
    auto id = st->text(0);
    auto resumen = st->optional_text(1);
    auto analisis = st->optional_text(2);
    auto titulo = st->optional_text(3);
    auto entradilla = st->optional_text(4);
    if (!id || !resumen || !analisis || !titulo || !entradilla) continue;  // that story keeps nothing
    kept[std::move(*id)] = KeptValues{std::move(*resumen), std::move(*analisis), std::move(*titulo),
                                      std::move(*entradilla)};
  }
  return kept;
}

}  // namespace

Status purge_expired(const std::filesystem::path& db, int64_t retention_days, int64_t now) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // A retention_days below 1 counts as 1. Example: retention_days 7 and now 1,000,000 give 7 ×
  // 86400 = 604800 and a cutoff of 395200; a row stamped exactly 395200 stays, since both deletes
  // use <.
  const int64_t cutoff = saturating_sub(now, saturating_mul(std::max<int64_t>(retention_days, 1), kDay));
  if (Status s = run_delete_before(*conn, "DELETE FROM articulos WHERE publicado_ts < ?1", cutoff); !s) return s;
  return run_delete_before(*conn, "DELETE FROM historias WHERE actualizado_ts < ?1", cutoff);
}

Result<uint64_t> insert_articulos(const std::filesystem::path& db, const std::vector<Articulo>& articulos) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  auto tx = Transaction::begin(*conn, Transaction::Kind::Deferred);
  if (!tx) return Error{tx.error()};
  // OR IGNORE makes a row that breaks a uniqueness constraint a no-op instead of an error;
  // historia_id, es_cable_agencia and leido are fixed at NULL, 0 and 0.
  auto st = conn->prepare(
      "INSERT OR IGNORE INTO articulos (id, medio_slug, titulo, bajada, titulo_es, bajada_es, url, imagen_url, "
      "publicado_ts, capturado_ts, formato, historia_id, es_cable_agencia, leido) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, NULL, 0, 0)");
  if (!st) return Error{st.error()};
  uint64_t inserted = 0;
  for (const auto& a : articulos) {
    st->reset();
    Status s = all(st->bind_text(1, a.id), st->bind_text(2, a.medio_slug), st->bind_text(3, a.titulo),
                   st->bind_text(4, a.bajada), st->bind_optional_text(5, a.titulo_es),
                   st->bind_optional_text(6, a.bajada_es), st->bind_text(7, a.url),
                   st->bind_optional_text(8, a.imagen_url), st->bind_int(9, a.publicado_ts),
                   st->bind_int(10, a.capturado_ts), st->bind_text(11, a.formato));
    if (s) s = st->run();
    if (!s) return Error{s.error()};  // the transaction rolls back as it goes out of scope
    // An ignored duplicate changes no row, so inserted counts only the new ones.
    inserted += static_cast<uint64_t>(st->changes());
  }
  if (Status s = tx->commit(); !s) return Error{s.error()};
  return inserted;
}

Status store_feed_cache(const std::filesystem::path& db, std::string_view url,
                        const std::optional<std::string>& etag, const std::optional<std::string>& last_modified,
                        int32_t status, const std::optional<std::string>& error, int64_t now) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // The first download of a URL inserts its row and later ones update it. SQLite needs a
  // uniqueness constraint on url for this ON CONFLICT target.
  auto st = conn->prepare(
      "INSERT INTO feed_cache (url, etag, last_modified, last_fetch_ts, last_status, last_error) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
      "ON CONFLICT(url) DO UPDATE SET "
      "etag = COALESCE(excluded.etag, feed_cache.etag), "
      "last_modified = COALESCE(excluded.last_modified, feed_cache.last_modified), "
      "last_fetch_ts = excluded.last_fetch_ts, "
      "last_status = excluded.last_status, "
      "last_error = excluded.last_error");
  if (!st) return Error{st.error()};
  Status s = all(st->bind_text(1, url), st->bind_optional_text(2, etag), st->bind_optional_text(3, last_modified),
                 st->bind_int(4, now), st->bind_int(5, status), st->bind_optional_text(6, error));
  if (!s) return s;
  return st->run();
}

Status store_historias(const std::filesystem::path& db, const std::vector<Historia>& historias,
                       const std::vector<StoryAssignment>& assignments) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // The write lock is taken before the kept values are read, so an analysis or translation stored
  // by another command cannot slip in between the read and the replacement.
  auto tx = Transaction::begin(*conn, Transaction::Kind::Immediate);
  if (!tx) return Error{tx.error()};
  // Must come after the lock and before the delete below, which removes the rows these values are
  // read from.
  auto kept = read_kept(*conn);
  if (!kept) return Error{kept.error()};
  if (Status s = conn->exec("DELETE FROM historias"); !s) return s;

  auto insert = conn->prepare(
      "INSERT INTO historias (id, titulo, titulo_es, entradilla, entradilla_es, idioma, resumen, resumen_ia, "
      "analisis_ia_json, categoria, region, subregion, actualizado_ts, publicado_ts, articulos_count, medios_count, "
      "cables_agencia_count, blindspot, imagen_url, imagen_tema, timeline_json) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21)");
  if (!insert) return Error{insert.error()};
  // Outlives the loop, so the ternaries below can bind a reference to either a kept value or this
  // without copying; it binds the AI columns as NULL for stories not kept.
  static const std::optional<std::string> kNull;
  for (const auto& h : historias) {
    auto it = kept->find(h.id);
    // keep takes all four stored values at once. Example: a stored story with an AI summary and a
    // NULL Spanish title, rebuilt with titulo_es set, keeps NULL and the new title is not written.
    const bool keep = it != kept->end();
    const auto& resumen_ia = keep ? it->second.resumen_ia : kNull;
    const auto& analisis = keep ? it->second.analisis_ia_json : kNull;
    const auto& titulo_es = keep ? it->second.titulo_es : h.titulo_es;
    const auto& entradilla_es = keep ? it->second.entradilla_es : h.entradilla_es;
    insert->reset();
    Status s = all(insert->bind_text(1, h.id), insert->bind_text(2, h.titulo), insert->bind_optional_text(3, titulo_es),
                   insert->bind_text(4, h.entradilla), insert->bind_optional_text(5, entradilla_es),
                   insert->bind_text(6, h.idioma), insert->bind_text(7, h.resumen),
                   insert->bind_optional_text(8, resumen_ia), insert->bind_optional_text(9, analisis),
                   insert->bind_text(10, h.categoria), insert->bind_text(11, h.region),
                   insert->bind_text(12, h.subregion), insert->bind_int(13, h.actualizado_ts),
                   insert->bind_int(14, h.publicado_ts), insert->bind_int(15, static_cast<int64_t>(h.articulos)),
                   insert->bind_int(16, static_cast<int64_t>(h.medios_count)),
                   insert->bind_int(17, static_cast<int64_t>(h.cables_agencia)),
                   insert->bind_optional_text(18, h.blindspot), insert->bind_optional_text(19, h.imagen_url),
                   insert->bind_text(20, h.imagen_tema), insert->bind_text(21, timeline_json(h.timeline)));
    if (s) s = insert->run();
    if (!s) return s;
  }

  // Runs only after every story row exists, inside the same transaction; an article id with no row
  // changes nothing.
  auto assign = conn->prepare("UPDATE articulos SET historia_id = ?1, es_cable_agencia = ?2 WHERE id = ?3");
  if (!assign) return Error{assign.error()};
  for (const auto& a : assignments) {
    assign->reset();
    Status s = all(assign->bind_text(1, a.historia_id), assign->bind_flag(2, a.es_cable_agencia),
                   assign->bind_text(3, a.articulo_id));
    if (s) s = assign->run();
    if (!s) return s;
  }
  return tx->commit();
}

Status store_articulo_traduccion(const std::filesystem::path& db, std::string_view articulo_id,
                                 std::string_view titulo_es, const std::optional<std::string>& bajada_es) {
  return update_translation(db, "UPDATE articulos SET titulo_es = ?1, bajada_es = COALESCE(?2, bajada_es) WHERE id = ?3",
                            articulo_id, titulo_es, bajada_es);
}

Status store_historia_traduccion(const std::filesystem::path& db, std::string_view historia_id,
                                 std::string_view titulo_es, const std::optional<std::string>& entradilla_es) {
  return update_translation(
      db, "UPDATE historias SET titulo_es = ?1, entradilla_es = COALESCE(?2, entradilla_es) WHERE id = ?3",
      historia_id, titulo_es, entradilla_es);
}

}  // namespace zelvra
