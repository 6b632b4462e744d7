/*
 * Checks how settings records are built from three sources: stored key/value texts overlaid on the
 * defaults, rows loaded from the ajustes table of a database file, and JSON given either as an
 * object or as a positional array. overlay_ajustes and load_ajustes fall back to the default field
 * by field when a stored text can't be read. parse_ajustes instead rejects the whole input with a
 * message naming the first problem. load_ajustes takes an optional KeyProtector that turns the
 * stored form of ai_api_key back into the key, and write_ajustes_json writes a record back in
 * field order.
 */
#include "storage/ajustes.h"

#include <gtest/gtest.h>

#include "storage/db.h"
#include "storage/schema.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

using testing::TempDir;

// One stored text for one key, and what the setting reads as.
TEST(Ajustes, OverlayOfStoredTexts) {
  // Expected active_regions when the stored list is empty, holds a non-string or isn't JSON at
  // all: in these cases the list is never emptied. adblock_whitelist differs, since it accepts
  // JSON surrounded by spaces and turns unparsable text into an empty list.
  const std::vector<std::string> defaults_regions = {"chile", "americas", "internacional"};
  // Text fields: an empty stored text keeps the default for ai_model, ai_reasoning_effort and
  // ollama_url, while ai_provider, ai_base_url and cli_command read back empty. One exact
  // ai_provider text is rewritten to another value, matched case-sensitively, and any other
  // provider passes through unchanged.
  struct Case {
    std::string key, stored;
    std::function<bool(const Ajustes&)> check;
  };
  // Each case overlays one key alone onto the defaults. Integers take an optional single sign and
  // digits only: '+7' reads 7, but ' 7', '7 ', '7.5', '+-7', a lone '+' and 9223372036854775808,
  // one past the largest i64, all leave retention_days at its default of 5, while the smallest i64
  // is accepted. Of the boolean texts tried, only 1 and true read as true. An unknown key such as
  // favs_seeded_v1 changes nothing.
  const Case cases[] = {
      {"retention_days", "7", [](const Ajustes& a) { return a.retention_days == 7; }},
      {"retention_days", "+7", [](const Ajustes& a) { return a.retention_days == 7; }},
      {"retention_days", "-3", [](const Ajustes& a) { return a.retention_days == -3; }},
      {"retention_days", " 7", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "7 ", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "7.5", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "siete", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "+-7", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "+", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"retention_days", "9223372036854775808", [](const Ajustes& a) { return a.retention_days == 5; }},
      {"auto_refresh_min", "-9223372036854775808",
       [](const Ajustes& a) { return a.auto_refresh_min == INT64_MIN; }},
      {"last_sync_ts", "1700000000", [](const Ajustes& a) { return a.last_sync_ts == 1700000000; }},
      {"ai_provider", "", [](const Ajustes& a) { return a.ai_provider.empty(); }},
      {"ai_provider", "chatgpt_cli", [](const Ajustes& a) { return a.ai_provider == "chatgpt-plus"; }},
      {"ai_provider", "Chatgpt_cli", [](const Ajustes& a) { return a.ai_provider == "Chatgpt_cli"; }},
      {"ai_provider", "desconocido", [](const Ajustes& a) { return a.ai_provider == "desconocido"; }},
      {"ai_model", "", [](const Ajustes& a) { return a.ai_model == "gpt-6-luna"; }},
      {"ai_model", "m2", [](const Ajustes& a) { return a.ai_model == "m2"; }},
      {"ai_reasoning_effort", "", [](const Ajustes& a) { return a.ai_reasoning_effort == "low"; }},
      {"ai_base_url", "", [](const Ajustes& a) { return a.ai_base_url.empty(); }},
      {"ai_base_url", "https://b", [](const Ajustes& a) { return a.ai_base_url == "https://b"; }},
      {"ollama_url", "", [](const Ajustes& a) { return a.ollama_url == "http://localhost:11434"; }},
      {"lmstudio_url", "http://h:1", [](const Ajustes& a) { return a.lmstudio_url == "http://h:1"; }},
      {"cli_command", "", [](const Ajustes& a) { return a.cli_command.empty(); }},
      {"auto_translate", "1", [](const Ajustes& a) { return a.auto_translate; }},
      {"auto_translate", "true", [](const Ajustes& a) { return a.auto_translate; }},
      {"auto_translate", "True", [](const Ajustes& a) { return !a.auto_translate; }},
      {"auto_translate", "yes", [](const Ajustes& a) { return !a.auto_translate; }},
      {"adblock_enabled", "false", [](const Ajustes& a) { return !a.adblock_enabled; }},
      {"adblock_enabled", "TRUE", [](const Ajustes& a) { return !a.adblock_enabled; }},
      {"adblock_enabled", "", [](const Ajustes& a) { return !a.adblock_enabled; }},
      {"adblock_whitelist", "[]", [](const Ajustes& a) { return a.adblock_whitelist.empty(); }},
      {"adblock_whitelist", " [\"a.cl\",\"b.cl\"] ",
       [](const Ajustes& a) { return a.adblock_whitelist == std::vector<std::string>{"a.cl", "b.cl"}; }},
      {"adblock_whitelist", "not json", [](const Ajustes& a) { return a.adblock_whitelist.empty(); }},
      {"active_regions", "[]", [&](const Ajustes& a) { return a.active_regions == defaults_regions; }},
      {"active_regions", "[\"chile\"]",
       [](const Ajustes& a) { return a.active_regions == std::vector<std::string>{"chile"}; }},
      {"active_regions", "[\"chile\",1]", [&](const Ajustes& a) { return a.active_regions == defaults_regions; }},
      {"active_regions", "chile", [&](const Ajustes& a) { return a.active_regions == defaults_regions; }},
      {"favs_seeded_v1", "1", [](const Ajustes& a) { return a == default_ajustes(); }},
  };
  for (const auto& c : cases) {
    // nullptr means no key protector, which these cases don't need since none of them stores
    // ai_api_key.
    Ajustes a = overlay_ajustes({{c.key, c.stored}}, nullptr);
    // The message quotes the stored text so that leading or trailing spaces are visible.
    EXPECT_TRUE(c.check(a)) << c.key << " = '" << c.stored << "'";
  }
}

TEST(Ajustes, EmptyTableGivesDefaults) {
  TempDir dir;
  auto db = dir / "zelvra.db";
  {
    auto c = open_db(db);
    ASSERT_TRUE(c.ok());
    ASSERT_TRUE(apply_schema(*c).ok());
  }
  // With the ajustes table present but empty, no key overlays anything, so the record equals
  // default_ajustes.
  auto a = load_ajustes(db, nullptr);
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(*a, default_ajustes());
  EXPECT_EQ(a->ollama_url, "http://localhost:11434");
  EXPECT_EQ(a->lmstudio_url, "http://localhost:1234");
}

TEST(Ajustes, LoadFailures) {
  TempDir dir;
  // The folder doesn't exist, so the open itself fails and the library message keeps the
  // open-error prefix.
  auto missing = load_ajustes(dir / "no" / "zelvra.db", nullptr);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "SQLite open error: unable to open database file");
  // empty.db doesn't exist but its folder does, so opening succeeds; load_ajustes doesn't apply
  // the schema, and the read of the settings table is what fails.
  auto no_table = load_ajustes(dir / "empty.db", nullptr);
  ASSERT_FALSE(no_table.ok());
  EXPECT_EQ(no_table.error(), "no such table: ajustes");
}

// Upserts one setting, applying the schema first so it works on a new file; rerunning apply_schema
// on every call is harmless, as the schema tests show. A failed ASSERT here returns from this
// helper only, and the calling test keeps running.
void store(const std::filesystem::path& db, const std::string& key, const std::string& value) {
  auto c = open_db(db);
  ASSERT_TRUE(c.ok());
  ASSERT_TRUE(apply_schema(*c).ok());
  auto st = c->prepare("INSERT OR REPLACE INTO ajustes (clave, valor) VALUES (?1, ?2)");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->bind_text(1, key).ok());
  ASSERT_TRUE(st->bind_text(2, value).ok());
  ASSERT_TRUE(st->run().ok());
}

TEST(Ajustes, UnreadableRowsAreSkipped) {
  TempDir dir;
  auto db = dir / "zelvra.db";
  // Written through store first, so the table exists before the raw insert below gives values by
  // position, clave then valor.
  store(db, "retention_days", "9");
  {
    auto c = open_db(db);
    ASSERT_TRUE(c.ok());
    // A value stored as a blob is not text: skipped, the default stays.
    ASSERT_TRUE(c->exec("INSERT INTO ajustes VALUES ('ai_model', x'6d'), ('auto_refresh_min', 30)").ok());
  }
  auto a = load_ajustes(db, nullptr);
  ASSERT_TRUE(a.ok());
  // The readable rows still apply; only the blob row for ai_model is dropped, and the load as a
  // whole succeeds.
  EXPECT_EQ(a->retention_days, 9);
  EXPECT_EQ(a->ai_model, "gpt-6-luna");
  EXPECT_EQ(a->auto_refresh_min, 30);  // a number written into valor reads back as text
}

TEST(Ajustes, ProtectedAndLegacyKeys) {
  TempDir dir;
  auto db = dir / "zelvra.db";
  KeyProtector keys(dir / "cfg");

  store(db, "ai_api_key", "sk-legacy-clear");
  // A stored key that isn't in protected form is returned exactly as stored.
  EXPECT_EQ(load_ajustes(db, &keys)->ai_api_key, "sk-legacy-clear");

  // protect returns the form to store; loading with the same protector turns it back into the key.
  auto protected_form = keys.protect("sk-legacy-clear");
  ASSERT_TRUE(protected_form.ok());
  store(db, "ai_api_key", *protected_form);
  EXPECT_EQ(load_ajustes(db, &keys)->ai_api_key, "sk-legacy-clear");
  // The stored text is not the key.
  auto c = open_db(db);
  auto st = c->prepare("SELECT valor FROM ajustes WHERE clave = 'ai_api_key'");
  // The row must exist since store just wrote it; step's result says whether a row came.
  ASSERT_TRUE(*st->step());
  EXPECT_EQ(st->text(0)->find("sk-"), std::string::npos);

  // Someone else's protector cannot read it: the stored text comes back unchanged.
  KeyProtector other(dir / "other");
  EXPECT_EQ(load_ajustes(db, &other)->ai_api_key, *protected_form);

  // An empty stored key loads as empty.
  store(db, "ai_api_key", "");
  EXPECT_EQ(load_ajustes(db, &keys)->ai_api_key, "");
}

// One complete settings object with all 15 fields, shared by the parse tests; each call parses
// afresh, so a test can edit its copy freely.
Json full_settings() {
  return Json::parse(R"({"retention_days":7,"auto_refresh_min":30,"ai_provider":"chatgpt_cli","ai_api_key":"sk-1",
    "ai_model":"m","ai_reasoning_effort":"high","ai_base_url":"","ollama_url":"o","lmstudio_url":"l",
    "cli_command":"","auto_translate":true,"adblock_enabled":false,"adblock_whitelist":[],
    "active_regions":["chile"],"last_sync_ts":-5})");
}

TEST(Ajustes, ParseAcceptsObjectAndArray) {
  // parse_ajustes keeps each value exactly, including the negative last_sync_ts and the
  // ai_provider text that overlay_ajustes would rewrite.
  auto a = parse_ajustes(full_settings());
  ASSERT_TRUE(a.ok()) << a.error();
  EXPECT_EQ(a->ai_provider, "chatgpt_cli");  // taken as given
  EXPECT_EQ(a->retention_days, 7);
  EXPECT_EQ(a->last_sync_ts, -5);
  EXPECT_EQ(a->active_regions, std::vector<std::string>{"chile"});
  EXPECT_TRUE(a->auto_translate);

  // Unknown keys in an object are ignored, whatever their value.
  Json extra = full_settings();
  extra["otra_clave"] = {{"x", nullptr}};
  EXPECT_TRUE(parse_ajustes(extra).ok());

  // The array form gives values by position in field order, the same order write_ajustes_json uses
  // below, and must yield a record equal to the object form.
  Json array = Json::array();
  for (const char* k : {"retention_days", "auto_refresh_min", "ai_provider", "ai_api_key", "ai_model",
                        "ai_reasoning_effort", "ai_base_url", "ollama_url", "lmstudio_url", "cli_command",
                        "auto_translate", "adblock_enabled", "adblock_whitelist", "active_regions", "last_sync_ts"}) {
    array.push_back(full_settings()[k]);
  }
  auto from_array = parse_ajustes(array);
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  EXPECT_EQ(*from_array, *a);

  // The JSON form writes the same record back in key order.
  std::string out;
  JsonWriter w(out);
  write_ajustes_json(w, *a);
  // Output is compact, with no spaces, and empty strings and lists are written out rather than
  // left out.
  EXPECT_EQ(out,
            R"({"retention_days":7,"auto_refresh_min":30,"ai_provider":"chatgpt_cli","ai_api_key":"sk-1",)"
            R"("ai_model":"m","ai_reasoning_effort":"high","ai_base_url":"","ollama_url":"o","lmstudio_url":"l",)"
            R"("cli_command":"","auto_translate":true,"adblock_enabled":false,"adblock_whitelist":[],)"
            R"("active_regions":["chile"],"last_sync_ts":-5})");
}

TEST(Ajustes, ParseErrors) {
  struct Case {
    std::function<void(Json&)> edit;
    std::string detail;
  };
  // Each case edits a fresh copy of full_settings. Missing fields are reported one at a time in
  // field order, so dropping ai_model and cli_command names only ai_model. 9223372036854775808
  // fits an unsigned 64-bit value but not i64, giving 'invalid value' rather than 'invalid type'.
  // Messages quote numbers but, as the whitelist case shows, not the content of a string, so a
  // secret put in the wrong field isn't echoed.
  const Case cases[] = {
      {[](Json& j) { j.erase("last_sync_ts"); }, "missing field `last_sync_ts`"},
      {[](Json& j) { j.erase("ai_model"); j.erase("cli_command"); }, "missing field `ai_model`"},
      {[](Json& j) { j["retention_days"] = 5.5; }, "invalid type: floating point `5.5`, expected i64"},
      {[](Json& j) { j["retention_days"] = "5"; }, "invalid type: string, expected i64"},
      {[](Json& j) { j["retention_days"] = 9223372036854775808ULL; },
       "invalid value: integer `9223372036854775808`, expected i64"},
      {[](Json& j) { j["auto_translate"] = 1; }, "invalid type: integer `1`, expected a boolean"},
      {[](Json& j) { j["ai_api_key"] = nullptr; }, "invalid type: null, expected a string"},
      {[](Json& j) { j["ai_model"] = 3; }, "invalid type: integer `3`, expected a string"},
      {[](Json& j) { j["active_regions"] = {"chile", 2}; }, "invalid type: integer `2`, expected a string"},
      {[](Json& j) { j["adblock_whitelist"] = "sk-secret-value"; }, "invalid type: string, expected a sequence"},
      {[](Json& j) {
         // Fourteen values, one short: the length error names the expected 15.
         j = Json::array({7, 30, "p", "k", "m", "e", "", "o", "l", "", true, false, Json::array(), Json::array()});
       },
       "invalid length 14, expected struct Ajustes with 15 elements"},
      {[](Json& j) {
         // Sixteen values: the extra one gets a different message from the short case.
         j = Json::array({7, 30, "p", "k", "m", "e", "", "o", "l", "", true, false, Json::array(), Json::array(), -5,
                          0});
       },
       "invalid length 16, expected fewer elements in array"},
      {[](Json& j) { j = Json::array({7, 30, 3}); }, "invalid type: integer `3`, expected a string"},
      {[](Json& j) { j = "ajustes"; }, "invalid type: string, expected struct Ajustes"},
      {[](Json& j) { j = nullptr; }, "invalid type: null, expected struct Ajustes"},
  };
  // For the short array [7, 30, 3] the third value's type fails before any length check, so
  // elements are read in order and the first bad one decides the message.
  for (const auto& c : cases) {
    Json j = full_settings();
    c.edit(j);
    auto r = parse_ajustes(j);
    // The edited JSON is dumped on failure so that the failing case can be identified.
    ASSERT_FALSE(r.ok()) << j.dump();
    EXPECT_EQ(r.error(), c.detail) << j.dump();
  }

}

}  // namespace
}  // namespace zelvra
