/*
 * Checks the storage read functions against a fresh SQLite database per test, built with fixture
 * helpers and raw SQL. It covers outlet lists with their 48-hour article counts and JSON
 * fallbacks, story lists rebuilt with their headlines, the recent-article window, and the file
 * size in kilobytes. Every load gets the same fixed time kNow, so each window edge is an exact
 * number of seconds. Errors are compared by their full text, which names the failing column's
 * index and name.
 */
#include "storage/storage_read.h"

#include <gtest/gtest.h>

#include <fstream>

#include "storage/storage_fixture.h"
#include "storage/storage_write.h"

namespace zelvra {
namespace {

using testing::StorageFixture;

// Fixed reference time passed to every load in place of the clock; kHour turns the 48-hour and
// 120-hour windows into seconds.
constexpr int64_t kNow = 1'700'000'000;
constexpr int64_t kHour = 3600;

// Reduces outlets to their slugs in list order, so a whole ordering can be checked with one
// comparison.
std::vector<std::string> slugs(const std::vector<Medio>& ms) {
  std::vector<std::string> out;
  for (const auto& m : ms) out.push_back(m.slug);
  return out;
}

// With no rows, each loader succeeds with an empty list rather than an error.
TEST(LoadStorage, EmptyDatabaseGivesEmptyLists) {
  StorageFixture f;
  EXPECT_TRUE(load_medios(f.db(), kNow)->empty());
  EXPECT_TRUE(load_historias(f.db(), kNow)->empty());
  EXPECT_TRUE(load_articulos_recientes(f.db(), 120, kNow)->empty());
}

TEST(LoadStorage, OpenFailureIsReportedByEveryRead) {
  // A folder that does not exist makes the open fail. All three loads report the same message,
  // while the size function returns 0 instead of an error.
  const std::filesystem::path db = "/nonexistent/folder/zelvra.db";
  const std::string want = "SQLite open error: unable to open database file";
  EXPECT_EQ(load_medios(db, kNow).error(), want);
  EXPECT_EQ(load_historias(db, kNow).error(), want);
  EXPECT_EQ(load_articulos_recientes(db, 120, kNow).error(), want);
  EXPECT_EQ(db_file_size_kb(db), 0u);
}

// a-chile gets two articles in the 48-hour window: kNow and kNow - 172800 count, but kNow - 172801
// does not. Article 4 names an outlet that has no row, so it counts for no outlet and does not
// fail the load.
TEST(LoadMedios, OrderCountsAndJsonFallbacks) {
  StorageFixture f;
  f.add_medio("z-int", "Zeta", "internacional");
  f.add_medio("b-chile", "beta", "chile");
  f.add_medio("a-chile", "Alfa", "chile");
  f.add_medio("c-am", "Gamma", "americas");
  f.add_medio("fav", "Zz", "internacional", "prensa", /*favorito=*/true);
  f.add_articulo("1", "a-chile", kNow - 48 * kHour);      // exactly 48 hours ago: counts
  f.add_articulo("2", "a-chile", kNow);
  f.add_articulo("3", "a-chile", kNow - 48 * kHour - 1);  // one second older: does not
  f.add_articulo("4", "gone", kNow);
  // c-am stores an empty social-links text and an empty feed list. z-int stores a links object
  // whose x is a number and a feed list that is not JSON. Both must read back as default links and
  // no feeds, not as a failed load.
  f.exec("UPDATE medios SET redes_json = '', rss_urls_json = '[]' WHERE slug = 'c-am'");
  f.exec("UPDATE medios SET redes_json = '{\"x\":1}', rss_urls_json = 'nope' WHERE slug = 'z-int'");

  auto ms = load_medios(f.db(), kNow);
  ASSERT_TRUE(ms.ok()) << ms.error();
  // Favourites first, then region, subregion and name in byte order (capitals before lower case).
  EXPECT_EQ(slugs(*ms), (std::vector<std::string>{"fav", "c-am", "a-chile", "b-chile", "z-int"}));
  // Index 2 is a-chile in the order above; its feed and link are the values add_medio stores when
  // none are given.
  const Medio& a = (*ms)[2];
  EXPECT_EQ(a.articulos_hoy, 2u);
  EXPECT_EQ(a.rss_urls, std::vector<std::string>{"https://x/feed"});
  EXPECT_EQ(a.redes.x, "https://x.com/a");
  EXPECT_EQ((*ms)[3].articulos_hoy, 0u);
  EXPECT_EQ((*ms)[1].redes, RedesSociales{});
  EXPECT_TRUE((*ms)[1].rss_urls.empty());
  EXPECT_EQ((*ms)[4].redes, RedesSociales{});
  EXPECT_TRUE((*ms)[4].rss_urls.empty());
  EXPECT_TRUE((*ms)[0].favorito);
  EXPECT_TRUE(a.activo);
}

// Setting suscrito to text makes one row unreadable, and the whole outlet list fails instead of
// skipping that row. The story load fails too with no stories stored, so it also reads the outlets
// table.
TEST(LoadMedios, OneUnreadableRowFailsTheList) {
  StorageFixture f;
  f.add_medio("a", "A");
  f.add_medio("b", "B");
  f.exec("UPDATE medios SET suscrito = 'si' WHERE slug = 'b'");
  auto ms = load_medios(f.db(), kNow);
  ASSERT_FALSE(ms.ok());
  EXPECT_EQ(ms.error(), "Invalid column type Text at index: 17, name: suscrito");
  EXPECT_FALSE(load_historias(f.db(), kNow).ok());
}

// Inserts a story through built SQL text with fixed stored counts (9 articles, 1 agency cable) and
// blindspot izquierda. The helper quotes the timeline, but analysis is inserted raw: the default
// NULL stores SQL NULL, and text must arrive already quoted.
void add_story(const StorageFixture& f, const std::string& id, int medios_count, int64_t actualizado,
               const std::string& timeline = "[0,0,0,0,0,0,0,0,0,0,0,0]",
               const std::string& analysis = "NULL") {
  f.exec("INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, publicado_ts, "
         "articulos_count, medios_count, cables_agencia_count, blindspot, imagen_url, timeline_json, analisis_ia_json) "
         "VALUES ('" + id + "', 'T', 'E', 'R', 'Política', 'chile', " + std::to_string(actualizado) + ", 5, 9, " +
         std::to_string(medios_count) + ", 1, 'izquierda', 'https://img', '" + timeline + "', " + analysis + ")");
}

// h-1 has four member articles; a-free belongs to no story and must not appear. Headlines come
// newest first by published time: a-vid 30, a-tv 20, a-old 10, a-unknown 5.
TEST(LoadHistorias, CoverageRebuiltFromArticles) {
  StorageFixture f;
  f.add_medio("tv1", "TV", "chile", "tv", false, /*paywall=*/true, /*suscrito=*/true, "en");
  f.add_medio("pr", "Prensa", "chile", "prensa");
  add_story(f, "h-1", 3, 100);
  f.add_articulo("a-old", "pr", 10, "h-1");
  f.add_articulo("a-vid", "pr", 30, "h-1", "video");
  f.add_articulo("a-tv", "tv1", 20, "h-1", "video");
  // This outlet has no row. The article still becomes a headline and its slug a source, with
  // language es, no paywall and format articulo, and it counts under the digital format.
  f.add_articulo("a-unknown", "removed", 5, "h-1");
  f.add_articulo("a-free", "pr", 40);  // no story

  auto hs = load_historias(f.db(), kNow);
  ASSERT_TRUE(hs.ok()) << hs.error();
  ASSERT_EQ(hs->size(), 1u);
  const Historia& h = (*hs)[0];
  EXPECT_EQ(h.fuentes, (std::vector<std::string>{"pr", "tv1", "removed"}));
  EXPECT_EQ(h.formatos, (std::vector<std::string>{"tv", "prensa", "digital"}));
  ASSERT_EQ(h.titulares.size(), 4u);
  EXPECT_EQ(h.titulares[0].id, "a-vid");
  EXPECT_EQ(h.titulares[1].id, "a-tv");
  // Language, paywall and subscription of a headline come from its outlet's row, here tv1's.
  EXPECT_EQ(h.titulares[1].idioma, "en");
  EXPECT_TRUE(h.titulares[1].tiene_paywall);
  EXPECT_TRUE(h.titulares[1].suscrito);
  EXPECT_EQ(h.titulares[3].idioma, "es");
  EXPECT_FALSE(h.titulares[3].tiene_paywall);
  EXPECT_EQ(h.titulares[3].texto, "Titulo a-unknown");
  EXPECT_EQ(h.titulares[3].formato, "articulo");
  // Stored counts, blindspot and image are not recomputed.
  EXPECT_EQ(h.articulos, 9u);
  EXPECT_EQ(h.medios_count, 3u);
  EXPECT_EQ(h.cables_agencia, 1u);
  EXPECT_EQ(h.blindspot, "izquierda");
  EXPECT_EQ(h.imagen_url, "https://img");
}

// Timeline text that does not parse reads back as twelve zeros. An analysis holding only
// resumen_neutral reads back as no analysis. h-bad-json comes first because it has more outlets, 2
// against 1.
TEST(LoadHistorias, StoredJsonFallbacks) {
  StorageFixture f;
  add_story(f, "h-bad-json", 2, 100, "no es json", "'{\"resumen_neutral\":\"r\"}'");
  add_story(f, "h-three", 1, 100, "[1,2,3]");
  auto hs = load_historias(f.db(), kNow);
  ASSERT_TRUE(hs.ok()) << hs.error();
  ASSERT_EQ(hs->size(), 2u);
  EXPECT_EQ((*hs)[0].timeline, std::vector<uint64_t>(12, 0));
  EXPECT_FALSE((*hs)[0].analisis_ia.has_value());
  // A valid three-entry timeline is kept as stored, not padded to twelve.
  EXPECT_EQ((*hs)[1].timeline, (std::vector<uint64_t>{1, 2, 3}));
  EXPECT_TRUE((*hs)[1].titulares.empty());  // members purged: nothing rebuilt
}

// Builds 481 stories in one transaction, each with one article a<i>, to test the cap of 480. For i
// above 0 the outlet count is 2 + i % 7, so story 7 gets 2 and story 6 gets 8. Story 0 gets 1 and
// update time 1000.
TEST(LoadHistorias, AtMost480AndOnlyTheirArticles) {
  StorageFixture f;
  f.add_medio("m", "M");
  auto c = f.conn();
  ASSERT_TRUE(c.exec("BEGIN").ok());
  for (int i = 0; i < 481; ++i) {
    // Story 0 has the fewest outlets and the oldest update: it is the one left out.
    const std::string id = "h-" + std::to_string(i);
    ASSERT_TRUE(c.exec(("INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, "
                        "publicado_ts, medios_count, timeline_json) VALUES ('" + id + "', 't', 'e', 'r', 'c', 'chile', " +
                        std::to_string(1000 + i) + ", 0, " + std::to_string(1 + i % 7 + (i == 0 ? 0 : 1)) + ", '[]')")
                           .c_str())
                    .ok());
    ASSERT_TRUE(c.exec(("INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, "
                        "historia_id) VALUES ('a" + std::to_string(i) + "', 'm', 't', '', 'https://x/" +
                        std::to_string(i) + "', 1, 1, '" + id + "')").c_str())
                    .ok());
  }
  ASSERT_TRUE(c.exec("COMMIT").ok());
  auto hs = load_historias(f.db(), kNow);
  ASSERT_TRUE(hs.ok()) << hs.error();
  ASSERT_EQ(hs->size(), 480u);
  // Neighbouring stories must be ordered by outlet count descending, with ties broken by newer
  // update first. Each story's only headline must be its own article, for example a12 for h-12.
  for (size_t i = 1; i < hs->size(); ++i) {
    const auto& prev = (*hs)[i - 1];
    const auto& cur = (*hs)[i];
    ASSERT_TRUE(prev.medios_count > cur.medios_count ||
                (prev.medios_count == cur.medios_count && prev.actualizado_ts >= cur.actualizado_ts));
    ASSERT_EQ(cur.titulares.size(), 1u);
    EXPECT_EQ(cur.titulares[0].id, "a" + cur.id.substr(2));
  }
  for (const auto& h : *hs) EXPECT_NE(h.id, "h-0");
}

// A text publicado_ts on a2 drops only that headline. A text medios_count on the story fails the
// whole load and names column 15.
TEST(LoadHistorias, UnreadableStoryFailsUnreadableArticleIsSkipped) {
  StorageFixture f;
  add_story(f, "h-1", 1, 100);
  f.add_articulo("a1", "m", 10, "h-1");
  f.add_articulo("a2", "m", 11, "h-1");
  f.exec("UPDATE articulos SET publicado_ts = 'ayer' WHERE id = 'a2'");
  auto hs = load_historias(f.db(), kNow);
  ASSERT_TRUE(hs.ok());
  ASSERT_EQ((*hs)[0].titulares.size(), 1u);
  EXPECT_EQ((*hs)[0].titulares[0].id, "a1");

  f.exec("UPDATE historias SET medios_count = 'muchos'");
  auto bad = load_historias(f.db(), kNow);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error(), "Invalid column type Text at index: 15, name: medios_count");
}

// Inserts 2805 articles one second apart going back from kNow. The load caps at 2800, newest
// first, so a0 leads and a2799 ends the list.
TEST(LoadArticulosRecientes, WindowOrderAndLimit) {
  StorageFixture f;
  auto c = f.conn();
  ASSERT_TRUE(c.exec("BEGIN").ok());
  for (int i = 0; i < 2805; ++i) {
    ASSERT_TRUE(c.exec(("INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts) "
                        "VALUES ('a" + std::to_string(i) + "', 'm', 't', '', 'https://x/" + std::to_string(i) + "', " +
                        std::to_string(kNow - i) + ", 0)").c_str())
                    .ok());
  }
  ASSERT_TRUE(c.exec("COMMIT").ok());
  auto all = load_articulos_recientes(f.db(), 120, kNow);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->size(), 2800u);
  EXPECT_EQ(all->front().id, "a0");
  EXPECT_EQ(all->back().id, "a2799");

  // Moves every article 1,000,000 seconds back, well past the 432000 seconds of 120 hours. It then
  // puts a5 exactly on the window's edge and a6 one second before it, so only a5 is expected.
  f.exec("UPDATE articulos SET publicado_ts = publicado_ts - 1000000");
  f.exec("UPDATE articulos SET publicado_ts = " + std::to_string(kNow - 120 * kHour) + " WHERE id = 'a5'");
  f.exec("UPDATE articulos SET publicado_ts = " + std::to_string(kNow - 120 * kHour - 1) + " WHERE id = 'a6'");
  auto window = load_articulos_recientes(f.db(), 120, kNow);
  ASSERT_TRUE(window.ok());
  ASSERT_EQ(window->size(), 1u);
  EXPECT_EQ(window->front().id, "a5");
  // An hour count equal to the largest int64 would overflow if multiplied out. The test expects
  // every article up to the cap, so the window reaches back instead of wrapping.
  EXPECT_EQ(load_articulos_recientes(f.db(), std::numeric_limits<int64_t>::max(), kNow)->size(), 2800u);

  f.exec("UPDATE articulos SET titulo = x'41' WHERE id = 'a5'");  // a blob is not text
  EXPECT_FALSE(load_articulos_recientes(f.db(), 120, kNow).ok());
}

// Sizes are whole kilobytes rounded down: 1023 bytes give 0 and 4097 give 4. The same path is
// rewritten for each case, and a missing file gives 0.
TEST(DbFileSize, RoundsDownToKb) {
  testing::TempDir dir;
  struct Case {
    size_t bytes;
    uint64_t kb;
  };
  for (const Case c : {Case{0, 0}, Case{1023, 0}, Case{1024, 1}, Case{4097, 4}}) {
    auto p = dir / "f.db";
    std::ofstream(p, std::ios::binary) << std::string(c.bytes, 'x');
    EXPECT_EQ(db_file_size_kb(p), c.kb) << c.bytes;
  }
  EXPECT_EQ(db_file_size_kb(dir / "missing.db"), 0u);
}

}  // namespace
}  // namespace zelvra
