/*
 * Covers the reading-diet summary and the full page snapshot. load_dieta counts the reading rows
 * inside a window that ends at the given time, and write_dieta_json prints the result.
 * get_snapshot combines stories, outlets, settings, the diet, the database size and the sync flag
 * into one JSON text. Each test builds its own database and passes the fixed kNow, so the window
 * edge and the "today" counts do not depend on the real clock. Text is compared exactly, so key
 * order and number formatting matter as much as the values.
 */
#include "commands/snapshot.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage/storage_fixture.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"

namespace zelvra {
namespace {

using testing::StorageFixture;

// Passed as "now" to every load, so the diet window's cutoff is kNow - kDietaWindow in every run.
constexpr int64_t kNow = 1'700'000'000;

// A failed ASSERT here only returns from this helper. The test itself goes on, and its own checks
// then show the missing row.
void add_lectura(const StorageFixture& f, const std::string& slug, const std::string& sesgo, int64_t ts) {
  auto c = f.conn();
  auto st = c.prepare("INSERT INTO lecturas (medio_slug, sesgo, articulo_url, leido_ts) VALUES (?1, ?2, 'u', ?3)");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->bind_text(1, slug).ok());
  ASSERT_TRUE(st->bind_text(2, sesgo).ok());
  ASSERT_TRUE(st->bind_int(3, ts).ok());
  ASSERT_TRUE(st->run().ok());
}

// Turns a Dieta into its exact JSON text, so tests compare key order and number format as well as
// values.
std::string dieta_json(const Dieta& d) {
  std::string out;
  JsonWriter w(out);
  write_dieta_json(w, d);
  return out;
}

TEST(Dieta, EmptyTable) {
  StorageFixture f;
  auto d = load_dieta(f.db(), kNow);
  ASSERT_TRUE(d.ok());
  EXPECT_EQ(dieta_json(*d),
            R"({"total_lecturas":0,"izquierda":0,"centro_izquierda":0,"centro":0,"centro_derecha":0,"derecha":0,)"
            R"("medios_top":[]})");
}

// The cutoff is inclusive: a row at exactly kNow - kDietaWindow counts, and one a second older
// does not. Only exact matches of the five labels land in their own buckets; "Izquierda" and
// "centro " fall into centro, which gives 3 there and 8 rows in total.
TEST(Dieta, BucketsByExactTextAndCutOff) {
  StorageFixture f;
  const int64_t cutoff = kNow - kDietaWindow;
  f.add_medio("a", "Alfa");
  const struct {
    std::string sesgo;
    int64_t ts;
  } rows[] = {
      {"izquierda", cutoff},          // exactly 14 days ago: counts
      {"izquierda", cutoff - 1},      // one second older: does not
      {"Izquierda", kNow},            // capitals: centro
      {"centro ", kNow},              // trailing blank: centro
      {"centro", kNow},
      {"centro-izquierda", kNow},
      {"centro-derecha", kNow},
      {"derecha", kNow},
      {"derecha", kNow},
  };
  for (const auto& r : rows) add_lectura(f, "a", r.sesgo, r.ts);
  auto d = load_dieta(f.db(), kNow);
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(dieta_json(*d),
            R"({"total_lecturas":8,"izquierda":1,"centro_izquierda":1,"centro":3,"centro_derecha":1,"derecha":2,)"
            R"("medios_top":[["a","Alfa",8]]})");
}

// The top list holds five outlets, most-read first. An outlet that no longer exists is shown under
// its slug as its name. The total still counts all 10 readings, including outlets that did not fit
// in the top five.
TEST(Dieta, TopFiveWithRemovedOutletsByTheirSlug) {
  StorageFixture f;
  f.add_medio("m1", "Uno");
  // m1 read 3 times, "borrado" (no longer an outlet) twice, five others once.
  for (int i = 0; i < 3; ++i) add_lectura(f, "m1", "centro", kNow);
  for (int i = 0; i < 2; ++i) add_lectura(f, "borrado", "derecha", kNow);
  for (const char* s : {"o1", "o2", "o3", "o4", "o5"}) add_lectura(f, s, "centro", kNow);
  auto d = load_dieta(f.db(), kNow);
  ASSERT_TRUE(d.ok());
  ASSERT_EQ(d->medios_top.size(), 5u);
  EXPECT_EQ(d->medios_top[0].slug, "m1");
  EXPECT_EQ(d->medios_top[0].nombre, "Uno");
  EXPECT_EQ(d->medios_top[0].lecturas, 3u);
  EXPECT_EQ(d->medios_top[1].slug, "borrado");
  EXPECT_EQ(d->medios_top[1].nombre, "borrado");
  EXPECT_EQ(d->medios_top[1].lecturas, 2u);
  for (size_t i = 2; i < 5; ++i) EXPECT_EQ(d->medios_top[i].lecturas, 1u);
  EXPECT_EQ(d->total_lecturas, 10u);
}

// Settings are stored as text, but '9' comes back as the number 9. The article ten seconds before
// kNow counts in articulos_hoy.
TEST(Snapshot, KeysInOrderWithEveryPart) {
  StorageFixture f;
  f.add_medio("a", "Alfa");
  f.add_articulo("x1", "a", kNow - 10);
  Historia h = testing::historia("h-1", 1, kNow);
  ASSERT_TRUE(store_historias(f.db(), {h}, {{"x1", "h-1", false}}).ok());
  add_lectura(f, "a", "centro", kNow);
  f.exec("INSERT INTO ajustes VALUES ('retention_days', '9')");

  testing::TempDir keys_dir;
  KeyProtector keys(keys_dir / "cfg");
  auto snap = get_snapshot(f.db(), &keys, kNow);
  ASSERT_TRUE(snap.ok()) << snap.error();
  auto j = nlohmann::ordered_json::parse(*snap);
  std::vector<std::string> keys_in_order;
  for (const auto& [k, v] : j.items()) keys_in_order.push_back(k);
  EXPECT_EQ(keys_in_order,
            (std::vector<std::string>{"historias", "medios", "ajustes", "dieta", "db_size_kb", "sincronizando"}));
  ASSERT_EQ(j["historias"].size(), 1u);
  EXPECT_EQ(j["historias"][0]["titulares"][0]["id"], "x1");
  EXPECT_EQ(j["medios"][0]["articulos_hoy"], 1);
  EXPECT_EQ(j["ajustes"]["retention_days"], 9);
  EXPECT_EQ(j["dieta"]["centro"], 1);
  EXPECT_EQ(j["db_size_kb"], db_file_size_kb(f.db()));
  EXPECT_EQ(j["sincronizando"], false);  // no sync runs on this database
  EXPECT_EQ(snap->back(), '}');
  // db_size_kb must follow a comma with no blanks between them, which pins the compact format of
  // the raw text.
  EXPECT_NE(snap->find(",\"db_size_kb\":"), std::string::npos);
}

// Each case starts from a fresh database. One failing part, a missing table or activo holding
// text, makes the whole snapshot fail with that part's error text.
TEST(Snapshot, AnyFailingPartFailsTheWhole) {
  struct Case {
    const char* sabotage;
    const char* error;
  };
  const Case cases[] = {
      {"DROP TABLE ajustes", "no such table: ajustes"},
      {"DROP TABLE lecturas", "no such table: lecturas"},
      {"UPDATE medios SET activo = 'x'", "Invalid column type Text at index: 19, name: activo"},
  };
  for (const auto& c : cases) {
    StorageFixture f;
    f.add_medio("a", "Alfa");
    f.exec(c.sabotage);
    auto snap = get_snapshot(f.db(), nullptr, kNow);
    ASSERT_FALSE(snap.ok()) << c.sabotage;
    EXPECT_EQ(snap.error(), c.error);
  }
}

}  // namespace
}  // namespace zelvra
