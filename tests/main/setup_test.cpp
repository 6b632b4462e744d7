// Start-up set-up against real database files in a scratch folder.
#include "main/setup.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "main/catalogue.h"
#include "storage/legacy_copy.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAreArray;

// Tests start-up database preparation against real files in a scratch folder that belongs to each
// fixture. Each case arranges folders, links, fifos or an older database. It then runs
// prepare_database (directly or through start()) or the setup_app hook, and reads the results back
// with fresh connections. The helpers open a new Connection for every query, so each check sees
// what set-up left on disk. Table-driven cases share one fixture instance, so they clear the data
// folder before every arrange step. writer_ lets an arrange step keep a raw SQLite handle open
// through set-up until its case ends.
struct SqliteCloser {
  // Serves as the unique_ptr deleter, so a handle opened with sqlite3_open is closed on every exit
  // path, including an ASSERT that returns early from a lambda.
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};

// A scratch parent folder holding the data folder (com.zelvra.noticias, not created) and the
// older sibling (com.mirvale.noticias).
class SetupTest : public ::testing::Test {
 public:
  // All path helpers derive from data_dir_, so a case that replaces the data folder or database
  // with a link still names the link path, not its target.
  fs::path db_path() const { return data_dir_ / "zelvra.db"; }
  fs::path legacy_path() const { return legacy_dir_ / "mirvale.db"; }
  // The -wal and -shm names follow SQLite's rule of appending a suffix to the database file name.
  fs::path wal_path() const { return data_dir_ / "zelvra.db-wal"; }
  fs::path shm_path() const { return data_dir_ / "zelvra.db-shm"; }

  // Records a failure instead of aborting: ADD_FAILURE is non-fatal, and the default AppState lets
  // the case go on, so its later checks show what set-up left behind.
  AppState start() {
    Result<AppState> r = prepare_database(data_dir_);
    if (!r) ADD_FAILURE() << r.error();
    return r ? *r : AppState{};
  }

  // Throws rather than ASSERTs because it returns a value; gtest fatal assertions only work in
  // void functions, and an uncaught exception still fails the current test.
  Connection connect(const fs::path& p) {
    Result<Connection> c = open_db(p);
    if (!c) throw std::runtime_error(c.error());
    return std::move(*c);
  }

  // ASSERT_TRUE here returns only from exec, not from the calling test, so a failed statement is
  // reported with its SQL but the caller keeps running.
  void exec(const fs::path& p, const char* sql) {
    Connection c = connect(p);
    Status s = c.exec(sql);
    ASSERT_TRUE(s) << s.error() << " in " << sql;
  }

  // Collects column 0 of every row as text. A value that optional_text rejects is retried as an
  // integer, so COUNT(*) yields e.g. "114". SQL NULL becomes the literal "NULL" and anything
  // unreadable becomes "?", so expectations compare plain strings.
  std::vector<std::string> column(const fs::path& p, const char* sql) {
    Connection c = connect(p);
    Result<Statement> st = c.prepare(sql);
    if (!st) throw std::runtime_error(st.error());
    std::vector<std::string> out;
    // step() gives true while a row is ready and false once the statement is done; an error
    // throws, so a bad query fails the test instead of returning a short list.
    while (true) {
      Result<bool> row = st->step();
      if (!row) throw std::runtime_error(row.error());
      if (!*row) break;
      Result<std::optional<std::string>> v = st->optional_text(0);
      if (!v) {
        Result<int64_t> n = st->integer(0);
        out.push_back(n ? std::to_string(*n) : "?");
      } else {
        out.push_back(v->value_or("NULL"));
      }
    }
    return out;
  }

  // Returns a marker no query produces when there is no row, so a missing row fails an equality
  // check visibly instead of reading front() of an empty vector.
  std::string one(const fs::path& p, const char* sql) {
    std::vector<std::string> v = column(p, sql);
    return v.empty() ? "<no row>" : v.front();
  }

  // Every folder, file, fifo and link the cases create lives under this root.
  testing::TempDir root_;
  // root_ is declared before these members, so it is constructed before their initialisers read
  // it.
  fs::path data_dir_ = root_ / "com.zelvra.noticias";
  fs::path legacy_dir_ = root_ / "com.mirvale.noticias";
  // As a fixture member it outlives the arrange lambda that fills it, so the handle stays open
  // while start() runs.
  std::unique_ptr<sqlite3, SqliteCloser> writer_;  // a connection a case keeps open through set-up
};

// Copies the catalogue's fixed favourite slugs into a vector that UnorderedElementsAreArray can
// match in any order.
std::vector<std::string> default_favourites() {
  return {kDefaultFavourites.begin(), kDefaultFavourites.end()};
}

// On an empty scratch root, the first start creates the folder and database. It seeds every outlet
// as active and unsubscribed, marks the default favourites, and writes the seeding marker.
TEST_F(SetupTest, FirstStartCreatesTheDatabaseWithCatalogueAndFavourites) {
  const AppState state = start();
  EXPECT_EQ(state.db_path, db_path());

  // Names beginning with sqlite_ are excluded so SQLite's own internal tables do not count.
  EXPECT_THAT(column(db_path(), "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"),
              UnorderedElementsAreArray({"medios", "articulos", "historias", "feed_cache", "ajustes", "lecturas"}));
  EXPECT_EQ(column(db_path(), "SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%'").size(), 5u);
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios"), "114");
  EXPECT_THAT(column(db_path(), "SELECT slug FROM medios WHERE favorito = 1"),
              UnorderedElementsAreArray(default_favourites()));
  // The marker row records that favourites were seeded; the later favourite tests depend on it to
  // tell a fresh database from a user's choice.
  EXPECT_EQ(one(db_path(), "SELECT valor FROM ajustes WHERE clave = 'favs_seeded_v1'"), "1");
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios WHERE activo = 1 AND suscrito = 0"), "114");
}

// Checks the stored column forms: URL lists as compact JSON arrays, social links as a JSON object
// in the order shown, an absent channel id as SQL NULL, and flags as 0/1.
TEST_F(SetupTest, SeededRowsCarryTheCatalogueValuesInTheirColumnForms) {
  start();
  EXPECT_EQ(one(db_path(), "SELECT rss_urls_json FROM medios WHERE slug = 'rnz-nz'"),
            R"(["https://www.rnz.co.nz/rss/world.xml","https://www.rnz.co.nz/rss/national.xml"])");
  EXPECT_EQ(one(db_path(), "SELECT redes_json FROM medios WHERE slug = 'ap-news'"),
            R"({"x":"https://x.com/AP","instagram":"https://www.instagram.com/apnews",)"
            R"("youtube":"https://www.youtube.com/@AssociatedPress","bluesky":"https://bsky.app/profile/apnews.com"})");
  EXPECT_EQ(one(db_path(), "SELECT youtube_channel_id FROM medios WHERE slug = 'adn-radio'"), "NULL");
  EXPECT_EQ(one(db_path(), "SELECT youtube_channel_id FROM medios WHERE slug = 'cooperativa'").size(), 24u);
  // Concatenation checks three columns at once: a paywall of 0, then the subregion and country
  // texts joined with no separator.
  EXPECT_EQ(one(db_path(), "SELECT tiene_paywall || subregion || pais FROM medios WHERE slug = 'la-discusion'"),
            "0biobioChile · Ñuble");
  // Every catalogue outlet is stored as the catalogue builds it.
  const std::vector<std::string> names = column(db_path(), "SELECT nombre FROM medios ORDER BY rowid");
  // Rows read by rowid must match builtin_medios() order, so seeding has to insert outlets in
  // catalogue order.
  std::vector<std::string> expected;
  for (const Medio& m : builtin_medios()) expected.push_back(m.nombre);
  EXPECT_EQ(names, expected);
}

// Edits to bias, owner, the active and subscribed flags, and a non-empty feed list survive a
// restart. Subregion, emol's name and paywall, and an emptied feed list go back to catalogue
// values, and a deleted outlet is inserted again.
TEST_F(SetupTest, UserEditsSurviveARestartExceptSubregionAndFixedCorrections) {
  start();
  exec(db_path(),
       "UPDATE medios SET sesgo = 'izquierda', propietario = 'Otro', activo = 0, suscrito = 1, "
       "subregion = 'sur' WHERE slug = 'biobiochile';"
       "UPDATE medios SET rss_urls_json = '[\"https://mio.example/feed\"]' WHERE slug = 'cooperativa';"
       "UPDATE medios SET nombre = 'El Mercurio Online', tiene_paywall = 1 WHERE slug = 'emol';"
       "UPDATE medios SET rss_urls_json = '[]' WHERE slug IN ('radio-sago', 'el-boyaldia');"
       "DELETE FROM medios WHERE slug = 'npr';");
  start();
  // activo || suscrito joins 0 and 1 into "01", so the user's activo = 0 and suscrito = 1 survive
  // while subregion returns to nacional.
  EXPECT_EQ(one(db_path(), "SELECT sesgo || '|' || propietario || '|' || activo || suscrito || '|' || subregion "
                           "FROM medios WHERE slug = 'biobiochile'"),
            "izquierda|Otro|01|nacional");
  EXPECT_EQ(one(db_path(), "SELECT rss_urls_json FROM medios WHERE slug = 'cooperativa'"),
            R"(["https://mio.example/feed"])");
  EXPECT_EQ(one(db_path(), "SELECT nombre || tiene_paywall FROM medios WHERE slug = 'emol'"), "Emol0");
  // An emptied list '[]' for these two outlets is replaced by their search-feed URL, unlike
  // cooperativa's non-empty user list above.
  EXPECT_EQ(one(db_path(), "SELECT rss_urls_json FROM medios WHERE slug = 'radio-sago'"),
            R"(["https://news.google.com/rss/search?q=site:radiosago.cl&hl=es-419&gl=CL&ceid=CL:es-419"])");
  EXPECT_EQ(one(db_path(), "SELECT rss_urls_json FROM medios WHERE slug = 'el-boyaldia'"),
            R"(["https://news.google.com/rss/search?q=site:elboyaldia.cl&hl=es-419&gl=CL&ceid=CL:es-419"])");
  // A removed catalogue outlet comes back with the catalogue's values.
  EXPECT_EQ(one(db_path(), "SELECT nombre || favorito FROM medios WHERE slug = 'npr'"), "NPR0");
}

// Once the marker exists, clearing every favourite counts as the user's choice, and a restart does
// not seed them again.
TEST_F(SetupTest, FavouritesAreSeededOnlyOnce) {
  start();
  exec(db_path(), "UPDATE medios SET favorito = 0");
  start();
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios WHERE favorito = 1"), "0");
}

// Without the marker, existing favourites are treated as the user's: one favourite (npr) blocks
// seeding and no marker is written. Once none remain, the defaults and the marker are applied.
TEST_F(SetupTest, FavouritesOfAnUnmarkedDatabaseAreKeptUntilNoneRemain) {
  start();
  // Deleting from ajustes drops the marker; favorito = (slug = 'npr') sets 1 on npr and 0
  // elsewhere, because the comparison yields 0 or 1.
  exec(db_path(), "DELETE FROM ajustes; UPDATE medios SET favorito = (slug = 'npr')");
  start();
  EXPECT_THAT(column(db_path(), "SELECT slug FROM medios WHERE favorito = 1"), ElementsAre("npr"));
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM ajustes"), "0");

  exec(db_path(), "UPDATE medios SET favorito = 0");
  start();
  EXPECT_THAT(column(db_path(), "SELECT slug FROM medios WHERE favorito = 1"),
              UnorderedElementsAreArray(default_favourites()));
  EXPECT_EQ(one(db_path(), "SELECT valor FROM ajustes WHERE clave = 'favs_seeded_v1'"), "1");
}

// An older database as an earlier version left it: medios without subregion and favorito, stories
// without the translation columns.
constexpr const char* kOlderSchema =
    "CREATE TABLE medios (slug TEXT PRIMARY KEY, nombre TEXT NOT NULL, siglas TEXT NOT NULL, "
    "pais TEXT NOT NULL, region TEXT NOT NULL, idioma TEXT NOT NULL, formato TEXT NOT NULL, "
    "sesgo TEXT NOT NULL, factualidad TEXT NOT NULL, propiedad TEXT NOT NULL, propietario TEXT NOT NULL, "
    "sitio_web TEXT NOT NULL, rss_urls_json TEXT NOT NULL, youtube_channel_id TEXT, redes_json TEXT NOT NULL, "
    "tiene_paywall INTEGER NOT NULL DEFAULT 0, suscrito INTEGER NOT NULL DEFAULT 0, "
    "activo INTEGER NOT NULL DEFAULT 1, descripcion TEXT NOT NULL, fuente_rating TEXT NOT NULL);"
    "CREATE TABLE ajustes (clave TEXT PRIMARY KEY, valor TEXT NOT NULL);"
    "INSERT INTO medios VALUES ('biobiochile', 'Radio Bío-Bío', 'BB', 'Chile', 'chile', 'es', 'radio', "
    "'derecha', 'alta', 'familiar', 'Yo', 'https://www.biobiochile.cl', '[]', NULL, '{}', 0, 1, 1, 'd.', 'f');";

// The older database holds one row only in its write-ahead log while another connection keeps it
// open. Set-up must carry over both checkpointed and log-only rows, leave no copy files in the
// data folder, and leave the older main file's bytes unchanged.
TEST_F(SetupTest, OlderDatabaseIsCarriedOverWithRowsStillInItsLog) {
  fs::create_directories(legacy_dir_);
  exec(legacy_path(), kOlderSchema);
  // A writer that never checkpoints, still open while the program starts: its last row lives only
  // in the write-ahead log.
  sqlite3* raw = nullptr;
  // Opened with the raw API so this handle stays open across start(), unlike the fixture helpers
  // whose connections live for one call.
  ASSERT_EQ(sqlite3_open(legacy_path().c_str(), &raw), SQLITE_OK);
  std::unique_ptr<sqlite3, SqliteCloser> writer(raw);
  // wal_autocheckpoint = 0 stops SQLite from moving the insert into the main file, so the new row
  // exists only in the older database's -wal file.
  ASSERT_EQ(sqlite3_exec(raw,
                         "PRAGMA wal_autocheckpoint = 0;"
                         "INSERT INTO medios VALUES ('mi-medio', 'Mi medio', 'MM', 'Chile', 'chile', 'es', "
                         "'digital', 'centro', 'alta', 'independiente', 'Yo', 'https://mi.example', '[]', "
                         "NULL, '{}', 0, 0, 1, 'd.', 'Agregado por el usuario');",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  // Guards the premise: a non-empty log shows the row has not been checkpointed into the main
  // file.
  ASSERT_GT(fs::file_size(legacy_dir_ / "mirvale.db-wal"), 0u);
  // Captures the older main file's bytes before start, to be compared at the end to show set-up
  // read it without writing to it.
  std::ifstream before_file(legacy_path(), std::ios::binary);
  const std::string before((std::istreambuf_iterator<char>(before_file)), {});

  start();

  EXPECT_EQ(one(db_path(), "SELECT nombre || '|' || sesgo || '|' || suscrito || '|' || subregion "
                           "FROM medios WHERE slug = 'biobiochile'"),
            "Radio Bío-Bío|derecha|1|nacional");
  EXPECT_EQ(one(db_path(), "SELECT nombre || '|' || favorito FROM medios WHERE slug = 'mi-medio'"), "Mi medio|0");
  // 115 = the 114 catalogue outlets plus the user's mi-medio; biobiochile is a catalogue slug, so
  // it is merged rather than added.
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios"), "115");
  // It had a favourite-less table and no marker: the default favourites are applied.
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios WHERE favorito = 1"), "15");
  // Nothing but the database (and its log companions) is left in the data folder.
  for (const auto& entry : fs::directory_iterator(data_dir_)) {
    EXPECT_THAT(entry.path().filename().string(), StartsWith("zelvra.db"));
    EXPECT_THAT(entry.path().filename().string(), ::testing::Not(HasSubstr("copy")));
  }
  std::ifstream after_file(legacy_path(), std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(after_file)), {});
  EXPECT_EQ(before, after);
}

// Once the current database exists, an older database that appears later is not merged: the user's
// edit 'Actual' survives a second start.
TEST_F(SetupTest, OlderDatabaseIsIgnoredOnceTheCurrentOneExists) {
  start();
  exec(db_path(), "UPDATE medios SET nombre = 'Actual' WHERE slug = 'biobiochile'");
  fs::create_directories(legacy_dir_);
  exec(legacy_path(), kOlderSchema);
  start();
  EXPECT_EQ(one(db_path(), "SELECT nombre FROM medios WHERE slug = 'biobiochile'"), "Actual");
}

// legacy_db_path swaps the last folder name for its sibling and appends the older file name. A
// trailing slash gives the same result, and the root folder, which has no name to replace, yields
// an empty path.
TEST_F(SetupTest, LegacyPathIsTheSiblingFolder) {
  EXPECT_EQ(legacy_db_path("/home/ana/.local/share/com.zelvra.noticias"),
            fs::path("/home/ana/.local/share/com.mirvale.noticias/mirvale.db"));
  EXPECT_EQ(legacy_db_path("/home/ana/.local/share/com.zelvra.noticias/"),
            fs::path("/home/ana/.local/share/com.mirvale.noticias/mirvale.db"));
  EXPECT_EQ(legacy_db_path("/"), fs::path());
}

// Each case arranges one broken folder or database and runs prepare_database directly. The error
// must begin with the expected text and end with the closing quote that wraps the inner message.
TEST_F(SetupTest, EachFatalStepEndsWithItsText) {
  struct Case {
    const char* name;
    std::function<void(SetupTest&)> arrange;
    std::string expected_start;
  };
  // A data folder whose zelvra.db is a link to `target`, made by `make`.
  const auto db_linked_to = [](fs::path target, std::function<void(const fs::path&)> make) {
    // Captures target and make by value because the returned arrange step runs later, after this
    // lambda's parameters are gone.
    return [target, make](SetupTest& t) {
      fs::create_directories(t.data_dir_);
      make(target);
      fs::create_symlink(target, t.db_path());
    };
  };
  // Expected text for a database path that exists but is not a regular file; shown is the path,
  // followed by " -> target" when it is reached through a link.
  const auto not_regular = [](const std::string& shown) {
    return "No se pudo inicializar SQLite: \"La base de datos no es un archivo normal: " + shown + "\"";
  };
  // Expected texts are built from fixture paths that stay fixed for the whole test. Where the
  // detail after a prefix comes from SQLite, as for a folder at the database path, only that
  // prefix is matched.
  const Case cases[] = {
      {"folder path is a file",
       [](SetupTest& t) { std::ofstream(t.data_dir_) << "x"; },
       "No se pudo inicializar SQLite: \"Error creando directorio: No es una carpeta: " + data_dir_.string() + "\""},
      {"folder path is a link that leads nowhere",
       [](SetupTest& t) { fs::create_directory_symlink(t.root_ / "gone", t.data_dir_); },
       "No se pudo inicializar SQLite: \"Error creando directorio: El enlace apunta a algo que no existe: " +
           data_dir_.string() + " -> " + (root_ / "gone").string() + "\""},
      // Links to a fifo, and a fifo itself, are refused at once: the start never waits on one.
      {"folder path is a link to a fifo",
       [](SetupTest& t) {
         ASSERT_EQ(::mkfifo((t.root_ / "fifo-folder").c_str(), 0600), 0);
         fs::create_symlink(t.root_ / "fifo-folder", t.data_dir_);
       },
       "No se pudo inicializar SQLite: \"Error creando directorio: No es una carpeta: " + data_dir_.string() + " -> " +
           (root_ / "fifo-folder").string() + "\""},
      {"database path is a folder",
       [](SetupTest& t) { fs::create_directories(t.db_path()); },
       "No se pudo inicializar SQLite: \"SQLite open error: "},
      {"database path is a fifo",
       [](SetupTest& t) {
         fs::create_directories(t.data_dir_);
         ASSERT_EQ(::mkfifo(t.db_path().c_str(), 0600), 0);
       },
       not_regular(db_path().string())},
      {"database is a link to a fifo",
       db_linked_to(root_ / "fifo-db", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }),
       not_regular(db_path().string() + " -> " + (root_ / "fifo-db").string())},
      {"database is a link to a folder",
       db_linked_to(root_ / "folder-db", [](const fs::path& p) { fs::create_directories(p); }),
       not_regular(db_path().string() + " -> " + (root_ / "folder-db").string())},
      {"database is a link to a device", db_linked_to("/dev/null", [](const fs::path&) {}),
       not_regular(db_path().string() + " -> /dev/null")},
      // Nothing is created where a link leads, nor is the older database copied through it.
      {"database is a link that leads nowhere",
       [&](SetupTest& t) {
         // An older database is present so this case also shows nothing is copied through the
         // dangling link. db_linked_to is built and run at once to reuse its link steps.
         fs::create_directories(t.legacy_dir_);
         std::ofstream(t.legacy_path()) << "";
         db_linked_to(t.root_ / "gone.db", [](const fs::path&) {})(t);
       },
       "No se pudo inicializar SQLite: \"El enlace apunta a algo que no existe: " + db_path().string() + " -> " +
           (root_ / "gone.db").string() + "\""},
      {"database file is garbage",
       [](SetupTest& t) {
         fs::create_directories(t.data_dir_);
         // 4096 bytes of 'z' are not a SQLite database, so opening succeeds but the migration step
         // fails with SQLite's own message.
         std::ofstream(t.db_path()) << std::string(4096, 'z');
       },
       "No se pudo inicializar SQLite: \"Error en migración SQLite: file is not a database\""},
      {"catalogue insert refused",
       [](SetupTest& t) {
         // A good first start, then deleting npr, forces the next start to reinsert it. The
         // trigger aborts that insert, and its message 'no admitido' must come through in the
         // fatal text.
         t.start();
         t.exec(t.db_path(),
                "DELETE FROM medios WHERE slug = 'npr';"
                "CREATE TRIGGER refuse BEFORE INSERT ON medios BEGIN SELECT RAISE(ABORT, 'no admitido'); END;");
       },
       "No se pudo inicializar SQLite: \"Error insertando catálogo: no admitido\""},
  };
  // One fixture serves every case, so the data folder is removed first; the error_code overload
  // keeps remove_all from throwing when nothing is there.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ec;
    fs::remove_all(data_dir_, ec);
    c.arrange(*this);
    Result<AppState> r = prepare_database(data_dir_);
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error(), StartsWith(c.expected_start));
    // Every expected text wraps the inner message in quotes, so the last character must be the
    // closing quote even where only a prefix is compared.
    EXPECT_EQ(r.error().back(), '"');
  }
  // The dangling-link cases must not create their link targets.
  EXPECT_FALSE(fs::exists(root_ / "gone"));
  EXPECT_FALSE(fs::exists(root_ / "gone.db"));
}

// Sets the process's file mode mask for a test and puts the earlier one back: under the usual 022
// a folder or file made with the default modes comes out open to everyone.
class ScopedUmask {
 public:
  // umask returns the previous mask, which is kept and restored on destruction; copying is deleted
  // so the mask is restored exactly once.
  explicit ScopedUmask(mode_t mask) : before_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(before_); }
  ScopedUmask(const ScopedUmask&) = delete;
  ScopedUmask& operator=(const ScopedUmask&) = delete;

 private:
  mode_t before_;
};

// The data folder and the database files end up usable by the user alone, whatever set-up found;
// the -wal and -shm are checked where they exist after set-up (a writer still holds them open) and
// again once a connection has written through the log. A data folder or database moved elsewhere
// and linked back is used where it really is, and made private there; SQLite keeps the -wal and
// -shm beside the file the database really is.
TEST_F(SetupTest, DataFolderAndDatabaseFilesArePrivate) {
  // Under 022, default-mode files come out 0644 and folders 0755, so any 0600 or 0700 seen below
  // must come from set-up itself.
  const ScopedUmask mask(022);
  const fs::path moved_dir = root_ / "moved";
  const fs::path moved_db = root_ / "moved.db";
  // Moves the database of a first start to moved.db 0644, with a link to it at its place.
  const auto link_moved_db = [moved_db](SetupTest& t) {
    // Renaming keeps the database intact, so the link points at a real database whose mode is then
    // loosened to 0644.
    t.start();
    fs::rename(t.db_path(), moved_db);
    ASSERT_EQ(::chmod(moved_db.c_str(), 0644), 0);
    fs::create_symlink(moved_db, t.db_path());
  };
  // A writer keeps the database's -wal and -shm open, made 0644 from the 0644 main file.
  const auto hold_log_open = [](SetupTest& t, const fs::path& real_db) {
    // Opens through db_path(), which is a link in some cases, but checks modes at real_db because
    // SQLite puts -wal and -shm beside the file the database really is.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(t.db_path().c_str(), &raw), SQLITE_OK);
    t.writer_.reset(raw);
    // With autocheckpoint off, the update leaves a live log; the asserts confirm the companions
    // start at 0644, so a change made by set-up can be seen.
    ASSERT_EQ(sqlite3_exec(raw,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                           "UPDATE medios SET nombre = 'Escrito' WHERE slug = 'npr';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    ASSERT_EQ(testing::file_mode(real_db.string() + "-wal"), 0644u);
    ASSERT_EQ(testing::file_mode(real_db.string() + "-shm"), 0644u);
  };
  struct Case {
    const char* name;
    std::function<void(SetupTest&)> arrange;
    fs::path folder = {};  // where the data folder really is: empty for data_dir_ itself
    fs::path db = {};      // where the database really is: empty for db_path()
  };
  const Case cases[] = {
      {"first start", [](SetupTest&) {}},
      {"folder of ours 0755", [](SetupTest& t) { ASSERT_EQ(::mkdir(t.data_dir_.c_str(), 0755), 0); }},
      {"folder of ours 0777, database of ours 0644",
       [](SetupTest& t) {
         t.start();
         ASSERT_EQ(::chmod(t.data_dir_.c_str(), 0777), 0);
         ASSERT_EQ(::chmod(t.db_path().c_str(), 0644), 0);
       }},
      {"database 0644 whose -wal and -shm 0644 a writer holds open",
       [&](SetupTest& t) {
         t.start();
         ASSERT_EQ(::chmod(t.data_dir_.c_str(), 0755), 0);
         ASSERT_EQ(::chmod(t.db_path().c_str(), 0644), 0);
         hold_log_open(t, t.db_path());
       }},
      {"folder linked to an empty folder of ours 0755",
       [&](SetupTest& t) {
         ASSERT_EQ(::mkdir(moved_dir.c_str(), 0755), 0);
         fs::create_directory_symlink(moved_dir, t.data_dir_);
       },
       moved_dir, moved_dir / "zelvra.db"},
      {"folder linked to a folder of ours 0777 holding a database 0644",
       [&](SetupTest& t) {
         t.start();
         fs::rename(t.data_dir_, moved_dir);
         ASSERT_EQ(::chmod(moved_dir.c_str(), 0777), 0);
         ASSERT_EQ(::chmod((moved_dir / "zelvra.db").c_str(), 0644), 0);
         fs::create_directory_symlink(moved_dir, t.data_dir_);
       },
       moved_dir, moved_dir / "zelvra.db"},
      {"database linked to a file of ours 0644", link_moved_db, {}, moved_db},
      {"database linked to a file of ours 0644 whose -wal and -shm 0644 a writer holds open",
       [&](SetupTest& t) {
         link_moved_db(t);
         hold_log_open(t, moved_db);
       },
       {}, moved_db},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the data folder and the moved folder, plus moved.db and its companions, because every
    // case may leave them behind.
    for (const fs::path& p : {data_dir_, moved_dir}) {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(moved_db.string() + suffix);
    c.arrange(*this);
    const fs::path folder = c.folder.empty() ? data_dir_ : c.folder;
    const fs::path db = c.db.empty() ? db_path() : c.db;
    const fs::path wal = db.string() + "-wal";
    const fs::path shm = db.string() + "-shm";

    // After set-up, the folder must be 0700 and the database 0600; companions are checked only
    // when a held writer kept them.
    start();
    EXPECT_EQ(testing::file_mode(folder), 0700u);
    EXPECT_EQ(testing::file_mode(db), 0600u);
    for (const fs::path& companion : {wal, shm}) {
      if (fs::exists(companion)) {
        EXPECT_EQ(testing::file_mode(companion), 0600u) << companion;
      }
    }

    // A new write through db_path() goes through the log, so -wal and -shm must exist now and come
    // out 0600 despite umask 022.
    Connection conn = connect(db_path());
    ASSERT_TRUE(conn.exec("UPDATE medios SET nombre = 'Otra vez' WHERE slug = 'npr'"));
    EXPECT_EQ(testing::file_mode(db), 0600u);
    EXPECT_EQ(testing::file_mode(wal), 0600u);
    EXPECT_EQ(testing::file_mode(shm), 0600u);
    // Still 114 rows: the update and this count reach the same seeded database, wherever it really
    // lives.
    EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios"), "114");
    // Closes any writer the case kept open before the next case removes its files.
    writer_.reset();
  }
}

// A folder or database file of another user is refused, not used and not changed, also when a link
// leads to it; so is a link of another user, even one that leads to a folder or file of ours. Only
// root can give a file to another user, so as an ordinary user these cases cannot be set up.
TEST_F(SetupTest, DataFolderOrDatabaseOfAnotherUserIsRefused) {
  // GTEST_SKIP returns from the test body, so none of the cases below run without root.
  if (::geteuid() != 0) GTEST_SKIP() << "making a file owned by another user needs root";
  // Hands the path to another uid and sets it to 0755; each case later checks 0755 is still there,
  // showing set-up refused without tightening it.
  const auto give_away = [](const fs::path& p) {
    ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(p.c_str(), 0755), 0);
  };
  const fs::path elsewhere = root_ / "elsewhere";
  const fs::path elsewhere_db = root_ / "elsewhere.db";
  struct Case {
    const char* name;
    std::function<void(SetupTest&)> arrange;
    fs::path kept;  // left 0755 as it was
    std::string expected;
  };
  // Expected texts are compared in full here, not as prefixes, because every message comes
  // entirely from set-up's ownership checks.
  const std::string prefix = "No se pudo inicializar SQLite: \"";
  const std::string folder_link = data_dir_.string() + " -> " + elsewhere.string();
  const std::string db_link = db_path().string() + " -> " + elsewhere_db.string();
  const Case cases[] = {
      {"data folder",
       [&](SetupTest& t) {
         ASSERT_EQ(::mkdir(t.data_dir_.c_str(), 0755), 0);
         give_away(t.data_dir_);
       },
       data_dir_, prefix + "Error creando directorio: La carpeta pertenece a otro usuario: " + data_dir_.string() + "\""},
      {"database",
       [&](SetupTest& t) {
         t.start();
         give_away(t.db_path());
       },
       db_path(), prefix + "La base de datos pertenece a otro usuario: " + db_path().string() + "\""},
      {"data folder linked to another user's folder",
       [&](SetupTest& t) {
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
         give_away(elsewhere);
         fs::create_directory_symlink(elsewhere, t.data_dir_);
       },
       elsewhere, prefix + "Error creando directorio: La carpeta pertenece a otro usuario: " + folder_link + "\""},
      {"data folder linked by another user to a folder of ours",
       [&](SetupTest& t) {
         ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
         fs::create_directory_symlink(elsewhere, t.data_dir_);
         // lchown changes the owner of the link itself and leaves its target ours; set-up must
         // still refuse, because the link's owner differs.
         ASSERT_EQ(::lchown(t.data_dir_.c_str(), 65534, 65534), 0);
       },
       elsewhere, prefix + "Error creando directorio: El enlace pertenece a otro usuario: " + folder_link + "\""},
      {"database linked to another user's file",
       [&](SetupTest& t) {
         t.start();
         fs::rename(t.db_path(), elsewhere_db);
         give_away(elsewhere_db);
         fs::create_symlink(elsewhere_db, t.db_path());
       },
       elsewhere_db, prefix + "La base de datos pertenece a otro usuario: " + db_link + "\""},
      {"database linked by another user to a file of ours",
       [&](SetupTest& t) {
         t.start();
         fs::rename(t.db_path(), elsewhere_db);
         ASSERT_EQ(::chmod(elsewhere_db.c_str(), 0755), 0);
         fs::create_symlink(elsewhere_db, t.db_path());
         ASSERT_EQ(::lchown(t.db_path().c_str(), 65534, 65534), 0);
       },
       elsewhere_db, prefix + "El enlace pertenece a otro usuario: " + db_link + "\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& p : {data_dir_, elsewhere, elsewhere_db}) {
      std::error_code ec;
      fs::remove_all(p, ec);
    }
    c.arrange(*this);

    Result<AppState> r = prepare_database(data_dir_);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.expected);
    // kept is the folder or file another user owns, or the target of another user's link; still
    // 0755 shows set-up refused without changing it.
    EXPECT_EQ(testing::file_mode(c.kept), 0755u);
  }
}

// The copy of the older database is private from its creation, before set-up makes it so.
TEST_F(SetupTest, OlderDatabaseCopyIsPrivate) {
  // Under 022 a plainly created copy would be 0644; the test checks that the copy made by
  // migrate_legacy_db is 0600 and carries the older rows.
  const ScopedUmask mask(022);
  fs::create_directories(legacy_dir_);
  exec(legacy_path(), kOlderSchema);
  // Made 0700 by hand because migrate_legacy_db is called alone, without the folder step of the
  // full set-up.
  ASSERT_EQ(::mkdir(data_dir_.c_str(), 0700), 0);

  migrate_legacy_db(data_dir_, db_path());
  EXPECT_EQ(testing::file_mode(db_path()), 0600u);
  EXPECT_EQ(one(db_path(), "SELECT nombre FROM medios WHERE slug = 'biobiochile'"), "Radio Bío-Bío");
}

// The trigger aborts only cooperativa's reinsertion, so set-up fails. A count of 0 shows that
// cooperativa left no row and that nz-herald, also deleted, was not inserted after the abort.
TEST_F(SetupTest, FailedInsertLeavesEarlierOutletsAndSkipsTheRest) {
  start();
  exec(db_path(),
       "DELETE FROM medios WHERE slug IN ('cooperativa', 'nz-herald');"
       "CREATE TRIGGER refuse BEFORE INSERT ON medios WHEN NEW.slug = 'cooperativa' "
       "BEGIN SELECT RAISE(ABORT, 'no'); END;");
  ASSERT_FALSE(prepare_database(data_dir_));
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios WHERE slug IN ('cooperativa', 'nz-herald')"), "0");
}

// The hook reads the process environment, so these run in a child process of their own.
TEST_F(SetupTest, HookPreparesTheDataFolderNamedByTheEnvironment) {
  const std::string data_home = root_.path().string();
  const fs::path config_home = root_.path() / "config";
  const std::string config_env = config_home.string();
  // EXPECT_EXIT runs the block in a child process, so setenv there does not leak into other tests;
  // exit code 2 signals a path mismatch.
  EXPECT_EXIT(
      {
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", config_env.c_str(), 1);
        const AppState state = setup_app();
        std::exit(state.db_path == db_path() ? 0 : 2);
      },
      ::testing::ExitedWithCode(0), "");
  // The parent checks the files the child left on disk under the scratch root.
  EXPECT_EQ(one(db_path(), "SELECT COUNT(*) FROM medios"), "114");
  EXPECT_EQ(testing::file_mode(data_dir_), 0700u);
  EXPECT_EQ(testing::file_mode(config_home / "com.zelvra.noticias"), 0700u);  // made with its parent
}

// prepare_config_folder creates the folder as 0700 and also tightens an existing one. Through a
// link it changes the target and leaves the link in place.
TEST_F(SetupTest, ConfigurationFolderIsMadePrivate) {
  const ScopedUmask mask(022);
  const fs::path config = root_.path() / "config" / "com.zelvra.noticias";
  prepare_config_folder(config);
  EXPECT_EQ(testing::file_mode(config), 0700u);
  ASSERT_EQ(::chmod(config.c_str(), 0777), 0);
  prepare_config_folder(config);
  EXPECT_EQ(testing::file_mode(config), 0700u);

  // Moved elsewhere and linked back: the folder it leads to is made private.
  const fs::path moved = root_.path() / "moved-config";
  fs::rename(config, moved);
  ASSERT_EQ(::chmod(moved.c_str(), 0755), 0);
  fs::create_directory_symlink(moved, config);
  prepare_config_folder(config);
  EXPECT_EQ(testing::file_mode(moved), 0700u);
  EXPECT_TRUE(fs::is_symlink(config));
}

// With neither XDG_DATA_HOME nor HOME set, the data folder cannot be resolved and the hook exits
// with code 1. EXPECT_EXIT matches its text against the child's stderr.
TEST_F(SetupTest, HookEndsTheProgramWithTheFatalText) {
  EXPECT_EXIT(
      {
        ::unsetenv("XDG_DATA_HOME");
        ::unsetenv("HOME");
        setup_app();
      },
      ::testing::ExitedWithCode(1), "No se pudo resolver app_data_dir");
  const std::string data_home = root_.path().string();
  // Written in the parent before the child starts, so the child finds a file where the data folder
  // should be.
  std::ofstream(data_dir_) << "not a folder";
  EXPECT_EXIT(
      {
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
        setup_app();
      },
      ::testing::ExitedWithCode(1), "No se pudo inicializar SQLite: \"Error creando directorio: ");
}

}  // namespace
}  // namespace zelvra
