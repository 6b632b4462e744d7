/*
 * Checks the storage write functions on a fresh fixture database for each case, reading results
 * back through raw SQL. It covers the retention purge with its cut-off and overflow cases, batch
 * article inserts that skip duplicates, and the single feed cache row per URL. It also covers
 * replacing all stories while keeping AI values and translations by story id, and the translation
 * setters. Rejected writes must leave earlier rows as they were, which several tests check after a
 * failure.
 */
#include "storage/storage_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

#include "core/records_json.h"
#include "storage/storage_fixture.h"

namespace zelvra {
namespace {

using testing::articulo;
using testing::historia;
using testing::StorageFixture;

constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kDay = 86400;

// Retention counts days back from kNow, and 0, negative values and the smallest int64 all act as
// one day. A row stamped exactly at the cut-off stays and one a second older goes: articles by
// published time, stories by update time.
TEST(PurgeExpired, CutOffBoundaries) {
  struct Case {
    int64_t retention;
    int64_t cutoff;  // what stays: published / updated at or after this
  };
  const Case cases[] = {
      {5, kNow - 5 * kDay},
      {1, kNow - kDay},
      {0, kNow - kDay},
      {-5, kNow - kDay},
      {std::numeric_limits<int64_t>::min(), kNow - kDay},
  };
  for (const auto& c : cases) {
    StorageFixture f;
    f.add_articulo("a-at", "m", c.cutoff);
    f.add_articulo("a-before", "m", c.cutoff - 1);
    f.exec("INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, publicado_ts, "
           "timeline_json) VALUES ('h-at', 't', 'e', 'r', 'c', 'chile', " + std::to_string(c.cutoff) + ", 0, '[]'), "
           "('h-before', 't', 'e', 'r', 'c', 'chile', " + std::to_string(c.cutoff - 1) + ", 0, '[]')");
    ASSERT_TRUE(purge_expired(f.db(), c.retention, kNow).ok());
    EXPECT_EQ(f.text("SELECT group_concat(id) FROM articulos"), "a-at") << c.retention;
    EXPECT_EQ(f.text("SELECT group_concat(id) FROM historias"), "h-at") << c.retention;
  }
}

// Both retentions overflow when multiplied by 86400 seconds; the smaller one exceeds the int64
// maximum by less than a day. Neither may delete the article published at time 0.
TEST(PurgeExpired, HugeRetentionNeverWrapsAround) {
  StorageFixture f;
  f.add_articulo("old", "m", 0);
  f.add_articulo("new", "m", kNow);
  for (int64_t retention : {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max() / kDay + 1}) {
    ASSERT_TRUE(purge_expired(f.db(), retention, kNow).ok());
    EXPECT_EQ(f.count("SELECT COUNT(*) FROM articulos"), 2) << retention;
  }
}

TEST(PurgeExpired, OpenFailureIsReported) {
  auto s = purge_expired("/nonexistent/folder/zelvra.db", 5, kNow);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "SQLite open error: unable to open database file");
}

// An empty batch succeeds and counts 0. The first article's story, agency-cable and read flags
// come back as NULL, 0 and 0, while its Spanish title, image and format are kept. The second
// article is dropped within the same batch for repeating the first's URL.
TEST(InsertArticulos, SkipsDuplicatesAndResetsStoryFields) {
  StorageFixture f;
  auto empty = insert_articulos(f.db(), {});
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, 0u);

  Articulo first = articulo("0000000000000001", "https://a/1");
  first.historia_id = "h-000000000001";
  first.es_cable_agencia = true;
  first.leido = true;
  first.titulo_es = "T es";
  first.imagen_url = "https://a/i.jpg";
  first.formato = "video";
  auto r = insert_articulos(f.db(), {first, articulo("0000000000000002", "https://a/1"),
                                     articulo("0000000000000003", "https://a/3")});
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(*r, 2u);  // the second shares the first's address
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM articulos WHERE historia_id IS NULL AND es_cable_agencia = 0 AND leido = 0"),
            2);
  EXPECT_EQ(f.text("SELECT titulo_es || ' ' || imagen_url || ' ' || formato FROM articulos WHERE id = '0000000000000001'"),
            "T es https://a/i.jpg video");

  // Same id again, or same address again: ignored and counted 0.
  auto again = insert_articulos(f.db(), {articulo("0000000000000003", "https://a/other"),
                                         articulo("0000000000000004", "https://a/3")});
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, 0u);
}

TEST(InsertArticulos, AFailingRowRollsBackTheBatch) {
  StorageFixture f;
  // The trigger refuses any row titled T boom, which articulo gives to id boom. The error carries
  // the trigger's message, and a count of 0 shows that the row inserted before it was undone as
  // well.
  f.exec("CREATE TRIGGER refuse BEFORE INSERT ON articulos WHEN NEW.titulo = 'T boom' "
         "BEGIN SELECT RAISE(ABORT, 'refused row'); END");
  auto r = insert_articulos(f.db(), {articulo("1", "https://a/1"), articulo("boom", "https://a/2")});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "refused row");
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM articulos"), 0);
}

// There is one cache row per URL, and NULL is shown as -. A 304 or a 500 without validators keeps
// the stored ETag and Last-Modified, and a new ETag alone replaces only the ETag. The error text
// is stored with the 500 and cleared by the next answer that has none.
TEST(StoreFeedCache, ValidatorsSurviveAnswersWithoutThem) {
  StorageFixture f;
  const std::string row =
      "SELECT ifnull(etag,'-') || '|' || ifnull(last_modified,'-') || '|' || last_fetch_ts || '|' || last_status "
      "|| '|' || ifnull(last_error,'-') FROM feed_cache WHERE url = 'https://f/rss'";
  ASSERT_TRUE(store_feed_cache(f.db(), "https://f/rss", "\"e1\"", "Mon, 01 Jan 2024", 200, std::nullopt, 10).ok());
  EXPECT_EQ(f.text(row), "\"e1\"|Mon, 01 Jan 2024|10|200|-");
  ASSERT_TRUE(store_feed_cache(f.db(), "https://f/rss", std::nullopt, std::nullopt, 304, std::nullopt, 20).ok());
  EXPECT_EQ(f.text(row), "\"e1\"|Mon, 01 Jan 2024|20|304|-");
  ASSERT_TRUE(store_feed_cache(f.db(), "https://f/rss", std::nullopt, std::nullopt, 500, "HTTP 500", 30).ok());
  EXPECT_EQ(f.text(row), "\"e1\"|Mon, 01 Jan 2024|30|500|HTTP 500");
  ASSERT_TRUE(store_feed_cache(f.db(), "https://f/rss", "\"e2\"", std::nullopt, 200, std::nullopt, 40).ok());
  EXPECT_EQ(f.text(row), "\"e2\"|Mon, 01 Jan 2024|40|200|-");
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM feed_cache"), 1);
}

// Stored values of a story before the replacement.
struct Stored {
  // Each column's stored text; the word NULL becomes SQL NULL through lit in store_row.
  std::string resumen_ia, analisis, titulo_es, entradilla_es;  // "NULL" for none
};

// Inserts a story titled viejo, so a replaced row shows by its title changing to the new record's.
void store_row(const StorageFixture& f, const std::string& id, const Stored& s) {
  auto lit = [](const std::string& v) { return v == "NULL" ? v : "'" + v + "'"; };
  f.exec("INSERT INTO historias (id, titulo, titulo_es, entradilla, entradilla_es, resumen, resumen_ia, "
         "analisis_ia_json, categoria, region, actualizado_ts, publicado_ts, timeline_json) VALUES ('" + id +
         "', 'viejo', " + lit(s.titulo_es) + ", 'e', " + lit(s.entradilla_es) + ", 'r', " + lit(s.resumen_ia) + ", " +
         lit(s.analisis) + ", 'c', 'chile', 1, 1, '[]')");
}

// Joins the four kept columns and the title with |, spelling NULL as text, so one string
// comparison checks all five.
std::string kept_columns(const StorageFixture& f, const std::string& id) {
  return f.text("SELECT ifnull(resumen_ia,'NULL') || '|' || ifnull(analisis_ia_json,'NULL') || '|' || "
                "ifnull(titulo_es,'NULL') || '|' || ifnull(entradilla_es,'NULL') || '|' || titulo FROM historias "
                "WHERE id = '" + id + "'");
}

// Each case gives the stored row and the new record's Spanish title and lead. Stored AI values
// keep all four columns, including NULL translations over the new ones. A stored Spanish title
// alone also keeps all four, but a stored Spanish lead alone keeps nothing. The record's own
// resumen_ia and analysis are written in no case.
TEST(StoreHistorias, KeepsAiValuesAndTranslationsByStoryId) {
  struct Case {
    const char* name;
    Stored before;
    std::optional<std::string> new_titulo_es, new_entradilla_es;
    std::string after;  // resumen_ia|analisis|titulo_es|entradilla_es|titulo
  };
  const Case cases[] = {
      {"analysis kept, new Spanish title ignored", {"R", "{}", "NULL", "NULL"}, "nuevo es", "nueva es",
       "R|{}|NULL|NULL|Titulo h-1"},
      {"Spanish title alone keeps all four", {"NULL", "NULL", "T es", "E es"}, "nuevo es", std::nullopt,
       "NULL|NULL|T es|E es|Titulo h-1"},
      {"lone Spanish lead is not kept", {"NULL", "NULL", "NULL", "E es"}, "nuevo es", "nueva es",
       "NULL|NULL|nuevo es|nueva es|Titulo h-1"},
      {"nothing stored", {"NULL", "NULL", "NULL", "NULL"}, std::nullopt, std::nullopt,
       "NULL|NULL|NULL|NULL|Titulo h-1"},
  };
  for (const auto& c : cases) {
    StorageFixture f;
    store_row(f, "h-1", c.before);
    Historia h = historia("h-1");
    h.titulo_es = c.new_titulo_es;
    h.entradilla_es = c.new_entradilla_es;
    h.resumen_ia = "never written";
    h.analisis_ia = AiAnalysis{};
    ASSERT_TRUE(store_historias(f.db(), {h}, {}).ok()) << c.name;
    EXPECT_EQ(kept_columns(f, "h-1"), c.after) << c.name;
  }
}

// Replacing removes h-old and writes the record's counts, blindspot, JSON timeline and update
// time. Then it applies the assignments: a1 moves to h-new as a cable, the assignment for the
// missing article gone changes nothing, and unassigned a2 keeps its old story id. An empty call
// then deletes every story.
TEST(StoreHistorias, WritesRecordColumnsAndAssignments) {
  StorageFixture f;
  f.add_articulo("a1", "m", 10, "h-old");
  f.add_articulo("a2", "m", 10, "h-old");
  store_row(f, "h-old", {"NULL", "NULL", "NULL", "NULL"});
  Historia h = historia("h-new", 3, 500);
  h.articulos = 7;
  h.cables_agencia = 2;
  h.blindspot = "derecha";
  h.timeline = {1, 2, 3};
  h.fuentes = {"m"};
  ASSERT_TRUE(store_historias(f.db(), {h}, {{"a1", "h-new", true}, {"gone", "h-new", false}}).ok());
  EXPECT_EQ(f.text("SELECT group_concat(id) FROM historias"), "h-new");
  EXPECT_EQ(f.text("SELECT articulos_count || ' ' || medios_count || ' ' || cables_agencia_count || ' ' || blindspot "
                   "|| ' ' || timeline_json || ' ' || actualizado_ts || ' ' || subregion || ' ' || imagen_tema "
                   "FROM historias"),
            "7 3 2 derecha [1,2,3] 500 nacional politica");
  EXPECT_EQ(f.text("SELECT historia_id || es_cable_agencia FROM articulos WHERE id = 'a1'"), "h-new1");
  EXPECT_EQ(f.text("SELECT historia_id || es_cable_agencia FROM articulos WHERE id = 'a2'"), "h-old0");

  ASSERT_TRUE(store_historias(f.db(), {}, {}).ok());
  EXPECT_EQ(f.count("SELECT COUNT(*) FROM historias"), 0);
}

// Repeating id h-1 fails on the unique key. The old story's values and a1's assignment are
// unchanged, so every step before the failure is undone together.
TEST(StoreHistorias, DuplicateIdsRollBackEverything) {
  StorageFixture f;
  f.add_articulo("a1", "m", 10, "h-old");
  store_row(f, "h-old", {"R", "NULL", "NULL", "NULL"});
  auto s = store_historias(f.db(), {historia("h-1"), historia("h-1")}, {{"a1", "h-1", true}});
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error(), "UNIQUE constraint failed: historias.id");
  EXPECT_EQ(kept_columns(f, "h-old"), "R|NULL|NULL|NULL|viejo");
  EXPECT_EQ(f.text("SELECT historia_id || es_cable_agencia FROM articulos"), "h-old0");
}

TEST(StoreHistorias, AnalysisStoredDuringTheReplacementIsKept) {
  StorageFixture f;
  store_row(f, "h-1", {"NULL", "NULL", "NULL", "NULL"});
  // Another command is storing an analysis and holds the write lock.
  auto other = f.conn();
  // The other connection's update stays uncommitted until the commit below, so a replacement that
  // read the kept values before taking the lock would see NULL.
  auto tx = Transaction::begin(other, Transaction::Kind::Immediate);
  ASSERT_TRUE(tx.ok());
  ASSERT_TRUE(other.exec("UPDATE historias SET resumen_ia = 'R', analisis_ia_json = '{\"a\":1}' WHERE id = 'h-1'").ok());

  // Runs on its own thread because it blocks on the write lock until the commit.
  std::thread replace([&] { EXPECT_TRUE(store_historias(f.db(), {historia("h-1")}, {}).ok()); });
  // Give the replacement time to start; it must wait for the lock before reading what it keeps.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  ASSERT_TRUE(tx->commit().ok());
  replace.join();
  // The committed analysis is kept, which shows the kept values were read after the other
  // transaction ended.
  EXPECT_EQ(kept_columns(f, "h-1"), "R|{\"a\":1}|NULL|NULL|Titulo h-1");
}

// Leaving out bajada_es or entradilla_es keeps the stored value, while the title is replaced on
// each call. Ids with no row succeed and change nothing.
TEST(StoreTranslations, LeadOnlyReplacedWhenGiven) {
  StorageFixture f;
  f.add_articulo("a1", "m", 10);
  store_row(f, "h-1", {"NULL", "NULL", "NULL", "E vieja"});
  ASSERT_TRUE(store_articulo_traduccion(f.db(), "a1", "T1", "B1").ok());
  ASSERT_TRUE(store_articulo_traduccion(f.db(), "a1", "T2", std::nullopt).ok());
  EXPECT_EQ(f.text("SELECT titulo_es || '|' || bajada_es FROM articulos"), "T2|B1");
  ASSERT_TRUE(store_historia_traduccion(f.db(), "h-1", "T es", std::nullopt).ok());
  EXPECT_EQ(f.text("SELECT titulo_es || '|' || entradilla_es FROM historias"), "T es|E vieja");
  ASSERT_TRUE(store_historia_traduccion(f.db(), "h-1", "T es 2", "E nueva").ok());
  EXPECT_EQ(f.text("SELECT titulo_es || '|' || entradilla_es FROM historias"), "T es 2|E nueva");
  EXPECT_TRUE(store_historia_traduccion(f.db(), "h-missing", "x", "y").ok());
  EXPECT_TRUE(store_articulo_traduccion(f.db(), "missing", "x", std::nullopt).ok());
}

}  // namespace
}  // namespace zelvra
