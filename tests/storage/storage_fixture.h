// A fresh database with the full schema in a temporary folder, and quick ways to fill it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "storage/db.h"
#include "core/records.h"
#include "storage/schema.h"
#include "support/temp_dir.h"

namespace zelvra::testing {

// Each instance owns a temporary folder with one database file that holds the applied schema.
// Every helper opens its own connection through conn() and drops it on return, so a test can hold
// connections of its own alongside them.
class StorageFixture {
 public:
  // db_ is built from dir_, which works because dir_ is declared first and so is constructed
  // first; the setup connection closes when the constructor ends.
  StorageFixture() : db_(dir_ / "zelvra.db") {
    auto c = open_db(db_);
    EXPECT_TRUE(c.ok());
    if (c.ok()) {
      EXPECT_TRUE(apply_schema(*c).ok());
    }
  }

  const std::filesystem::path& db() const { return db_; }

  // Opens a new connection on each call; the caller owns it.
  Connection conn() const {
    auto c = open_db(db_);
    EXPECT_TRUE(c.ok());
    return std::move(*c);
  }

  void exec(const std::string& sql) const {
    auto c = conn();
    Status s = c.exec(sql.c_str());
    EXPECT_TRUE(s.ok()) << sql << ": " << (s.ok() ? "" : s.error());
  }

  // Returns the first column of the first row as an integer, or -1 after recording the failure.
  int64_t count(const std::string& sql) const {
    auto c = conn();
    auto st = c.prepare(sql);
    EXPECT_TRUE(st.ok()) << sql;
    if (!st.ok()) return -1;
    auto row = st->step();
    EXPECT_TRUE(row.ok() && *row) << sql;
    auto v = st->integer(0);
    return v.ok() ? *v : -1;
  }

  // Returns the first column as text or a marker in angle brackets: <prepare>, <no row>, the
  // getter's error, or <null> for NULL, so a comparison shows what went wrong.
  std::string text(const std::string& sql) const {
    auto c = conn();
    auto st = c.prepare(sql);
    EXPECT_TRUE(st.ok()) << sql;
    if (!st.ok()) return "<prepare>";
    auto row = st->step();
    if (!row.ok() || !*row) return "<no row>";
    auto v = st->optional_text(0);
    if (!v.ok()) return "<" + v.error() + ">";
    return v->value_or("<null>");
  }

  // An outlet row with the given slug and the values the tests vary.
  void add_medio(const std::string& slug, const std::string& nombre, const std::string& region = "chile",
                 const std::string& formato = "prensa", bool favorito = false, bool paywall = false,
                 bool suscrito = false, const std::string& idioma = "es") const {
    // Fills all 22 medios columns, with subregion always 'nacional' and activo 1; the three
    // booleans are bound as flags.
    auto c = conn();
    auto st = c.prepare(
        "INSERT INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad, "
        "propiedad, propietario, sitio_web, rss_urls_json, youtube_channel_id, redes_json, tiene_paywall, suscrito, "
        "favorito, activo, descripcion, fuente_rating) VALUES (?1, ?2, 'XX', 'Chile', ?3, 'nacional', ?4, ?5, "
        "'centro', 'alta', 'independiente', 'Dueño', 'https://x', '[\"https://x/feed\"]', NULL, "
        "'{\"x\":\"https://x.com/a\"}', ?6, ?7, ?8, 1, 'Desc', 'Fuente')");
    ASSERT_TRUE(st.ok());
    ASSERT_TRUE(st->bind_text(1, slug).ok());
    ASSERT_TRUE(st->bind_text(2, nombre).ok());
    ASSERT_TRUE(st->bind_text(3, region).ok());
    ASSERT_TRUE(st->bind_text(4, idioma).ok());
    ASSERT_TRUE(st->bind_text(5, formato).ok());
    ASSERT_TRUE(st->bind_flag(6, paywall).ok());
    ASSERT_TRUE(st->bind_flag(7, suscrito).ok());
    ASSERT_TRUE(st->bind_flag(8, favorito).ok());
    ASSERT_TRUE(st->run().ok());
  }

  // An article row, optionally already in a story.
  void add_articulo(const std::string& id, const std::string& medio, int64_t publicado_ts,
                    const std::string& historia_id = "", const std::string& formato = "articulo") const {
    auto c = conn();
    auto st = c.prepare(
        "INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, formato, "
        "historia_id) VALUES (?1, ?2, 'Titulo ' || ?1, 'Bajada', 'https://x/' || ?1, ?3, ?3, ?4, ?5)");
    ASSERT_TRUE(st.ok());
    ASSERT_TRUE(st->bind_text(1, id).ok());
    ASSERT_TRUE(st->bind_text(2, medio).ok());
    ASSERT_TRUE(st->bind_int(3, publicado_ts).ok());
    ASSERT_TRUE(st->bind_text(4, formato).ok());
    // An empty historia_id is stored as NULL, leaving the article outside any story.
    if (historia_id.empty()) {
      ASSERT_TRUE(st->bind_null(5).ok());
    } else {
      ASSERT_TRUE(st->bind_text(5, historia_id).ok());
    }
    ASSERT_TRUE(st->run().ok());
  }

 private:
  TempDir dir_;
  std::filesystem::path db_;
};

// A story record as clustering would hand it over.
inline Historia historia(const std::string& id, uint64_t medios_count = 1, int64_t actualizado_ts = 1000) {
  // Timestamps derive from actualizado_ts, so the default 1000 gives a publicado_ts of 900;
  // timeline holds 12 zero counts.
  Historia h;
  h.id = id;
  h.titulo = "Titulo " + id;
  h.entradilla = "Entradilla";
  h.resumen = "Resumen";
  h.categoria = "Política";
  h.region = "chile";
  h.actualizado_ts = actualizado_ts;
  h.publicado_ts = actualizado_ts - 100;
  h.articulos = 2;
  h.medios_count = medios_count;
  h.timeline = std::vector<uint64_t>(12, 0);
  return h;
}

inline Articulo articulo(const std::string& id, const std::string& url, int64_t publicado_ts = 100) {
  // capturado_ts is one after publicado_ts, so the default 100 gives 101; medio_slug is fixed to
  // m.
  Articulo a;
  a.id = id;
  a.medio_slug = "m";
  a.titulo = "T " + id;
  a.bajada = "";
  a.url = url;
  a.publicado_ts = publicado_ts;
  a.capturado_ts = publicado_ts + 1;
  return a;
}

}  // namespace zelvra::testing
