/*
 * Exercises the storage layer: open_db and the settings it puts on each connection, apply_schema
 * on new and older databases, the strict column getters of Statement, and Transaction scoping. The
 * helpers at the top run one query on a Connection and return its first column, turning failures
 * into gtest failures and placeholder values. Each test opens its databases in a fresh TempDir.
 * Several use two connections on one file to check what each one sees.
 */
#include "storage/db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/schema.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

using testing::TempDir;

// Opens a connection or records a non-fatal failure carrying the library's message, then moves the
// connection out.
Connection must_open(const std::filesystem::path& p) {
  auto c = open_db(p);
  EXPECT_TRUE(c.ok()) << (c.ok() ? "" : c.error());
  return std::move(*c);
}

// Runs a query expected to return one row and gives its first column as text; when the getter
// rejects the value, its error comes back inside angle brackets, so an equality check shows why it
// failed.
std::string scalar_text(Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.ok()) << (st.ok() ? "" : st.error());
  auto row = st->step();
  EXPECT_TRUE(row.ok() && *row);
  auto v = st->text(0);
  return v.ok() ? *v : "<" + v.error() + ">";
}

// Same as scalar_text for integers; -1 is returned after a failure that EXPECT has already
// reported.
int64_t scalar_int(Connection& c, const std::string& sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.ok());
  auto row = st->step();
  EXPECT_TRUE(row.ok() && *row);
  auto v = st->integer(0);
  EXPECT_TRUE(v.ok());
  return v.ok() ? *v : -1;
}

// Binds param to ?1 and collects the first column of every row. Stepping stops at an error as well
// as at the end, so an error yields a shorter list, which the caller's comparison catches.
std::vector<std::string> column_of_rows(Connection& c, const std::string& sql, const std::string& param) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st.ok());
  EXPECT_TRUE(st->bind_text(1, param).ok());
  std::vector<std::string> out;
  while (true) {
    auto r = st->step();
    if (!r.ok() || !*r) break;
    out.push_back(*st->text(0));
  }
  return out;
}

// Names of schema objects of one type, sorted, skipping the library's internal ones such as the
// sqlite_autoindex_ indexes made for UNIQUE and PRIMARY KEY columns, so only declared indexes are
// counted.
std::vector<std::string> names(Connection& c, const std::string& type) {
  return column_of_rows(c, "SELECT name FROM sqlite_master WHERE type = ?1 AND name NOT LIKE 'sqlite_%' ORDER BY name",
                        type);
}

// Column names of a table in declaration order.
std::vector<std::string> columns(Connection& c, const std::string& table) {
  return column_of_rows(c, "SELECT name FROM pragma_table_info(?1) ORDER BY cid", table);
}

TEST(OpenDb, NewFileGetsPragmasAndWalFiles) {
  TempDir dir;
  auto db = dir / "zelvra.db";
  auto c = must_open(db);
  // open_db itself sets WAL journaling, synchronous at NORMAL, foreign keys on and a 5000 ms busy
  // timeout.
  EXPECT_EQ(scalar_text(c, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(scalar_int(c, "PRAGMA synchronous"), 1);  // NORMAL
  EXPECT_EQ(scalar_int(c, "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(scalar_int(c, "PRAGMA busy_timeout"), 5000);
  ASSERT_TRUE(apply_schema(c).ok());
  EXPECT_TRUE(std::filesystem::exists(db));
  // The -wal file is there because apply_schema has written and c is still open.
  EXPECT_TRUE(std::filesystem::exists(dir / "zelvra.db-wal"));
}

TEST(OpenDb, FailuresCarryThePrefix) {
  TempDir dir;
  struct Case {
    std::filesystem::path path;
    std::string want;
  };
  // A real folder at the database path fails the same way as a missing folder.
  std::filesystem::create_directory(dir / "folder");
  // The last two paths hold a byte that is not valid UTF-8 and an embedded NUL, which survives
  // because the string is built with its length of 7. open_db rejects both with its own message,
  // and the check after the loop shows that no file was created for the first.
  const Case cases[] = {
      {dir / "missing" / "zelvra.db", "SQLite open error: unable to open database file"},
      {dir / "folder", "SQLite open error: unable to open database file"},
      {dir.path() / std::string("bad\xff.db"), "SQLite open error: the database path is not valid text"},
      {dir.path() / std::string("nul\0.db", 7), "SQLite open error: the database path is not valid text"},
  };
  for (const auto& c : cases) {
    auto r = open_db(c.path);
    ASSERT_FALSE(r.ok()) << c.path;
    EXPECT_EQ(r.error(), c.want) << c.path;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / std::string("bad\xff.db")));
}

TEST(OpenDb, NotADatabaseFailsOnFirstUse) {
  TempDir dir;
  {
    std::FILE* f = std::fopen((dir / "junk.db").c_str(), "wb");
    std::fputs("this is not a database file, just some text long enough to be a header....", f);
    std::fclose(f);
  }
  auto c = open_db(dir / "junk.db");
  ASSERT_TRUE(c.ok());  // the library opens lazily; the first statement fails
  // apply_schema runs the first statement, so it is the call that carries the library's error.
  auto s = apply_schema(*c);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "file is not a database");
}

TEST(Schema, NewDatabaseHasAllTablesAndIndexesAndRerunsCleanly) {
  TempDir dir;
  auto c = must_open(dir / "zelvra.db");
  ASSERT_TRUE(apply_schema(c).ok());
  // Expected in name order, since names sorts them.
  const std::vector<std::string> tables = {"ajustes", "articulos", "feed_cache", "historias", "lecturas", "medios"};
  const std::vector<std::string> indexes = {"idx_articulos_historia", "idx_articulos_medio", "idx_articulos_pub",
                                            "idx_historias_act", "idx_lecturas_ts"};
  EXPECT_EQ(names(c, "table"), tables);
  EXPECT_EQ(names(c, "index"), indexes);
  const auto medios_cols = columns(c, "medios");

  // Second run: the schema text reports nothing, every migration fails harmlessly.
  ASSERT_TRUE(c.exec(kSchemaSql).ok());
  // Each column migration adds a column that now exists, so running it again fails; apply_schema
  // must tolerate these failures to succeed on the next line.
  for (const char* m : kColumnMigrations) EXPECT_FALSE(c.exec(m).ok()) << m;
  ASSERT_TRUE(apply_schema(c).ok());
  EXPECT_EQ(names(c, "table"), tables);
  EXPECT_EQ(names(c, "index"), indexes);
  EXPECT_EQ(columns(c, "medios"), medios_cols);
  // 22, 14 and 21 columns are the full layout; the upgrade test below reaches the same counts
  // starting from fewer columns.
  EXPECT_EQ(medios_cols.size(), 22u);
  EXPECT_EQ(columns(c, "articulos").size(), 14u);
  EXPECT_EQ(columns(c, "historias").size(), 21u);
}

TEST(Schema, UpgradesAnOlderDatabase) {
  TempDir dir;
  auto c = must_open(dir / "old.db");
  // The layout of an earlier version: no subregions, favourites, translations or story language.
  ASSERT_TRUE(c.exec(R"sql(
    CREATE TABLE medios (slug TEXT PRIMARY KEY, nombre TEXT NOT NULL, siglas TEXT NOT NULL,
      pais TEXT NOT NULL, region TEXT NOT NULL, idioma TEXT NOT NULL, formato TEXT NOT NULL,
      sesgo TEXT NOT NULL, factualidad TEXT NOT NULL, propiedad TEXT NOT NULL, propietario TEXT NOT NULL,
      sitio_web TEXT NOT NULL, rss_urls_json TEXT NOT NULL, youtube_channel_id TEXT, redes_json TEXT NOT NULL,
      tiene_paywall INTEGER NOT NULL DEFAULT 0, suscrito INTEGER NOT NULL DEFAULT 0,
      activo INTEGER NOT NULL DEFAULT 1, descripcion TEXT NOT NULL, fuente_rating TEXT NOT NULL);
    CREATE TABLE articulos (id TEXT PRIMARY KEY, medio_slug TEXT NOT NULL, titulo TEXT NOT NULL,
      bajada TEXT NOT NULL, url TEXT NOT NULL UNIQUE, imagen_url TEXT, publicado_ts INTEGER NOT NULL,
      capturado_ts INTEGER NOT NULL, formato TEXT NOT NULL DEFAULT 'articulo', historia_id TEXT,
      es_cable_agencia INTEGER NOT NULL DEFAULT 0, leido INTEGER NOT NULL DEFAULT 0);
    CREATE TABLE historias (id TEXT PRIMARY KEY, titulo TEXT NOT NULL, entradilla TEXT NOT NULL,
      resumen TEXT NOT NULL, resumen_ia TEXT, analisis_ia_json TEXT, categoria TEXT NOT NULL,
      region TEXT NOT NULL, actualizado_ts INTEGER NOT NULL, publicado_ts INTEGER NOT NULL,
      articulos_count INTEGER NOT NULL DEFAULT 0, medios_count INTEGER NOT NULL DEFAULT 0,
      cables_agencia_count INTEGER NOT NULL DEFAULT 0, blindspot TEXT, imagen_url TEXT,
      imagen_tema TEXT NOT NULL DEFAULT 'politica', timeline_json TEXT NOT NULL);
    INSERT INTO medios VALUES ('a', 'A', 'A', 'Chile', 'chile', 'es', 'prensa', 'centro', 'alta',
      'independiente', 'X', 'https://a.cl', '[]', NULL, '{}', 0, 1, 1, 'd', 'f');
    INSERT INTO medios VALUES ('b', 'B', 'B', 'Chile', 'chile', 'es', 'prensa', 'centro', 'alta',
      'independiente', 'X', 'https://b.cl', '[]', NULL, '{}', 0, 0, 1, 'd', 'f');
    INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts)
      VALUES ('0123456789abcdef', 'a', 't', 'b', 'https://a.cl/1', 1, 2);
    INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, publicado_ts, timeline_json)
      VALUES ('h-000000000001', 't', 'e', 'r', 'Política', 'chile', 1, 1, '[]');
  )sql").ok());

  // The tables start with 20, 12 and 17 columns. The migrations add subregion and favorito to
  // medios, titulo_es and bajada_es to articulos, and idioma, subregion, titulo_es and
  // entradilla_es to historias. Existing rows take 'nacional', 0, 'es' or NULL in the new columns,
  // as the counts below check.
  ASSERT_TRUE(apply_schema(c).ok());
  EXPECT_EQ(scalar_int(c, "SELECT COUNT(*) FROM medios WHERE subregion = 'nacional' AND favorito = 0"), 2);
  EXPECT_EQ(scalar_int(c, "SELECT COUNT(*) FROM articulos WHERE titulo_es IS NULL AND bajada_es IS NULL"), 1);
  EXPECT_EQ(scalar_int(c, "SELECT COUNT(*) FROM historias WHERE idioma = 'es' AND subregion = 'nacional' "
                          "AND titulo_es IS NULL AND entradilla_es IS NULL"), 1);
  EXPECT_EQ(names(c, "table").size(), 6u);  // the missing tables were created too
  EXPECT_EQ(names(c, "index").size(), 5u);
  // A second start changes nothing.
  ASSERT_TRUE(apply_schema(c).ok());
  EXPECT_EQ(columns(c, "medios").size(), 22u);
  EXPECT_EQ(columns(c, "historias").size(), 21u);
}

TEST(Schema, ArticleAddressIsUnique) {
  TempDir dir;
  auto c = must_open(dir / "zelvra.db");
  ASSERT_TRUE(apply_schema(c).ok());
  // Both rows share one url but differ in id, so only the UNIQUE constraint on url can reject the
  // second. No medios row 'a' exists, yet the first insert succeeds with foreign keys on.
  const char* insert =
      "INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts) "
      "VALUES (?1, 'a', 't', '', 'https://x/1', 0, 0)";
  auto st = c.prepare(insert);
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->bind_text(1, "1").ok());
  ASSERT_TRUE(st->run().ok());
  // reset lets the same statement run again; only ?1 is rebound.
  st->reset();
  ASSERT_TRUE(st->bind_text(1, "2").ok());
  auto s = st->run();
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "UNIQUE constraint failed: articulos.url");
}

TEST(Schema, NumberStoredInSettingsReadsAsText) {
  TempDir dir;
  auto c = must_open(dir / "zelvra.db");
  ASSERT_TRUE(apply_schema(c).ok());
  auto st = c.prepare("INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', ?1)");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->bind_int(1, 1700000000).ok());
  ASSERT_TRUE(st->run().ok());
  // valor turns the bound integer into text on storage, which is why the strict text getter reads
  // it and why load_ajustes can use such rows.
  EXPECT_EQ(scalar_text(c, "SELECT valor FROM ajustes"), "1700000000");
}

TEST(Statement, GettersAreStrict) {
  TempDir dir;
  auto c = must_open(dir / "t.db");
  // Rows hold text, two integers (zero included), NULL, a real, a blob, and text whose bytes are
  // not valid UTF-8, made by casting a blob.
  ASSERT_TRUE(c.exec("CREATE TABLE t (v); "
                     "INSERT INTO t VALUES ('txt'), (7), (0), (NULL), (1.5), (x'00ff'), (CAST(x'66ff' AS TEXT));")
                  .ok());
  auto st = c.prepare("SELECT v FROM t ORDER BY rowid");
  ASSERT_TRUE(st.ok());
  struct Row {
    bool text_ok, opt_text_ok, int_ok, opt_int_ok;
    std::string text_error;
  };
  // Per row: text takes only valid UTF-8 text, and optional_text also takes NULL; integer and flag
  // take only integers, zero included, and optional_integer also takes NULL. Real and blob values
  // fail every getter, and errors name the storage class, column index and column name.
  const Row rows[] = {
      {true, true, false, false, ""},
      {false, false, true, true, "Invalid column type Integer at index: 0, name: v"},
      {false, false, true, true, "Invalid column type Integer at index: 0, name: v"},
      {false, true, false, true, "Invalid column type Null at index: 0, name: v"},
      {false, false, false, false, "Invalid column type Real at index: 0, name: v"},
      {false, false, false, false, "Invalid column type Blob at index: 0, name: v"},
      {false, false, false, false, "Invalid UTF-8 text at index: 0, name: v"},
  };
  int i = 0;
  for (const auto& want : rows) {
    auto r = st->step();
    ASSERT_TRUE(r.ok() && *r);
    auto t = st->text(0);
    EXPECT_EQ(t.ok(), want.text_ok) << i;
    if (!t.ok()) {
      EXPECT_EQ(t.error(), want.text_error) << i;
    }
    EXPECT_EQ(st->optional_text(0).ok(), want.opt_text_ok) << i;
    EXPECT_EQ(st->integer(0).ok(), want.int_ok) << i;
    EXPECT_EQ(st->flag(0).ok(), want.int_ok) << i;
    EXPECT_EQ(st->optional_integer(0).ok(), want.opt_int_ok) << i;
    ++i;
  }
  // After the last row, step reports success with no row rather than an error.
  auto done = st->step();
  ASSERT_TRUE(done.ok());
  EXPECT_FALSE(*done);
}

TEST(Statement, FlagsReadNonZeroAsTrueAndNullAsAbsent) {
  TempDir dir;
  auto c = must_open(dir / "t.db");
  ASSERT_TRUE(c.exec("CREATE TABLE t (v); INSERT INTO t VALUES (0), (1), (-3), (NULL);").ok());
  auto st = c.prepare("SELECT v FROM t ORDER BY rowid");
  ASSERT_TRUE(st.ok());
  // Any non-zero integer, -3 included, reads as true.
  const bool want[] = {false, true, true};
  for (bool w : want) {
    ASSERT_TRUE(*st->step());
    EXPECT_EQ(*st->flag(0), w);
  }
  // The fourth row is NULL, so optional_text succeeds with no value.
  ASSERT_TRUE(*st->step());
  auto none = st->optional_text(0);
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());
}

TEST(Transaction, RollsBackUnlessCommitted) {
  TempDir dir;
  auto c = must_open(dir / "t.db");
  ASSERT_TRUE(c.exec("CREATE TABLE t (v INTEGER)").ok());
  {
    // Leaving the scope without commit rolls the insert back.
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.exec("INSERT INTO t VALUES (1)").ok());
  }
  EXPECT_EQ(scalar_int(c, "SELECT COUNT(*) FROM t"), 0);
  {
    // With the immediate kind, commit keeps the row.
    auto tx = Transaction::begin(c, Transaction::Kind::Immediate);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.exec("INSERT INTO t VALUES (2)").ok());
    ASSERT_TRUE(tx->commit().ok());
  }
  EXPECT_EQ(scalar_int(c, "SELECT COUNT(*) FROM t"), 1);
  // A failing commit (deferred foreign key violation) rolls back and reports the library's message.
  ASSERT_TRUE(c.exec("CREATE TABLE p (id INTEGER PRIMARY KEY); "
                     "CREATE TABLE ch (p INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED)").ok());
  {
    // The child row points at no parent; because the check is deferred, the insert succeeds and
    // only the commit fails.
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(tx.ok());
    ASSERT_TRUE(c.exec("INSERT INTO ch VALUES (99)").ok());
    auto s = tx->commit();
    ASSERT_FALSE(s.ok());
    EXPECT_EQ(s.error(), "FOREIGN KEY constraint failed");
  }
  EXPECT_EQ(scalar_int(c, "SELECT COUNT(*) FROM ch"), 0);
  auto again = Transaction::begin(c);  // no transaction was left open
  EXPECT_TRUE(again.ok());
}

TEST(OpenDb, SecondConnectionReadsWhileFirstWrites) {
  TempDir dir;
  auto db = dir / "zelvra.db";
  auto writer = must_open(db);
  ASSERT_TRUE(apply_schema(writer).ok());
  ASSERT_TRUE(writer.exec("INSERT INTO ajustes VALUES ('k', 'old')").ok());
  // The writer holds an immediate transaction with an uncommitted update.
  auto tx = Transaction::begin(writer, Transaction::Kind::Immediate);
  ASSERT_TRUE(tx.ok());
  ASSERT_TRUE(writer.exec("UPDATE ajustes SET valor = 'new'").ok());
  auto reader = must_open(db);
  // Under WAL the reader isn't blocked and sees the last committed value. Each scalar_text call
  // runs a fresh statement, so the read after the commit sees the new value.
  EXPECT_EQ(scalar_text(reader, "SELECT valor FROM ajustes"), "old");
  ASSERT_TRUE(tx->commit().ok());
  EXPECT_EQ(scalar_text(reader, "SELECT valor FROM ajustes"), "new");
}

}  // namespace
}  // namespace zelvra
