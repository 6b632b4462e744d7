/*
 * Writes the medios table through prepared statements with bound parameters. write_medio fills one
 * whole row on a connection the caller already holds. The path-taking functions open their own
 * connection, prepare a single statement, bind every parameter and run it. delete_medio instead
 * runs two deletes inside one deferred transaction, removing the articles before the outlet.
 */
#include "storage/medios_write.h"

#include "core/records_json.h"

namespace zelvra {

namespace {

// Starts at INTO so that either conflict clause can be put in front of it. The 22 placeholders
// follow the column order, and the binds in write_medio depend on that order.
constexpr const char* kMedioColumns =
    "INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad, "
    "propiedad, propietario, sitio_web, rss_urls_json, youtube_channel_id, redes_json, tiene_paywall, "
    "suscrito, favorito, activo, descripcion, fuente_rating) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, ?22)";

}  // namespace

Status write_medio(Connection& conn, const Medio& m, OnSlugConflict on_conflict) {
  // Keep makes SQLite leave a row with the same slug (the primary key) untouched, with no error.
  // Replace deletes that row and inserts this one, so every column takes the new values.
  const std::string sql =
      std::string(on_conflict == OnSlugConflict::Keep ? "INSERT OR IGNORE " : "INSERT OR REPLACE ") + kMedioColumns;
  auto st = conn.prepare(sql);
  if (!st) return Error{st.error()};
  // These thirteen texts fill ?1 to ?13 in order, because the counter starts at 1. Adding one here
  // shifts every later index and collides with the fixed 14 to 22 below.
  const std::string_view texts[] = {m.slug,    m.nombre,      m.siglas,    m.pais,        m.region,
                                    m.subregion, m.idioma,    m.formato,   m.sesgo,       m.factualidad,
                                    m.propiedad, m.propietario, m.sitio_web};
  int index = 1;
  for (std::string_view text : texts) {
    if (Status s = st->bind_text(index++, text); !s) return s;
  }
  // All nine binds run, left to right, before any result is checked. The loop below then returns
  // the first failure in that order.
  Status bound[] = {
      st->bind_text(14, string_list_json(m.rss_urls)),
      st->bind_optional_text(15, m.youtube_channel_id),
      st->bind_text(16, redes_json(m.redes)),
      st->bind_flag(17, m.tiene_paywall),
      st->bind_flag(18, m.suscrito),
      st->bind_flag(19, m.favorito),
      st->bind_flag(20, m.activo),
      st->bind_text(21, m.descripcion),
      st->bind_text(22, m.fuente_rating),
  };
  for (Status& s : bound) {
    if (!s) return s;
  }
  return st->run();
}

Status replace_medio(const std::filesystem::path& db, const Medio& m) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  return write_medio(*conn, m, OnSlugConflict::Replace);
}

// The slug is bound only in the WHERE clause, so tiene_paywall, favorito, nombre and the other
// columns not listed keep their stored values.
Status update_medio_ratings(const std::filesystem::path& db, const MedioRatings& r) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  auto st = conn->prepare(
      "UPDATE medios SET sesgo = ?1, factualidad = ?2, propiedad = ?3, propietario = ?4, suscrito = ?5, "
      "activo = ?6 WHERE slug = ?7");
  if (!st) return Error{st.error()};
  Status bound[] = {st->bind_text(1, r.sesgo),       st->bind_text(2, r.factualidad), st->bind_text(3, r.propiedad),
                    st->bind_text(4, r.propietario), st->bind_flag(5, r.suscrito),    st->bind_flag(6, r.activo),
                    st->bind_text(7, r.slug)};
  for (Status& s : bound) {
    if (!s) return s;
  }
  return st->run();
}

Status set_medio_flag(const std::filesystem::path& db, std::string_view slug, MedioFlag flag, bool value) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  auto st = conn->prepare(flag == MedioFlag::Favorito ? "UPDATE medios SET favorito = ?1 WHERE slug = ?2"
                                                      : "UPDATE medios SET suscrito = ?1 WHERE slug = ?2");
  if (!st) return Error{st.error()};
  if (Status s = st->bind_flag(1, value); !s) return s;
  if (Status s = st->bind_text(2, slug); !s) return s;
  return st->run();
}

Status delete_medio(const std::filesystem::path& db, std::string_view slug) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // A return inside the loop leaves the transaction uncommitted, so a failed outlet delete also
  // undoes the article delete that ran before it.
  auto tx = Transaction::begin(*conn, Transaction::Kind::Deferred);
  if (!tx) return Error{tx.error()};
  for (const char* sql : {"DELETE FROM articulos WHERE medio_slug = ?1", "DELETE FROM medios WHERE slug = ?1"}) {
    auto st = conn->prepare(sql);
    if (!st) return Error{st.error()};
    if (Status s = st->bind_text(1, slug); !s) return s;
    if (Status s = st->run(); !s) return s;  // the transaction rolls back as it ends
  }
  return tx->commit();
}

}  // namespace zelvra
