// Saving the settings and purging: the stored texts and their limits, the AI key at rest, the purge
// that follows and the size purge_now answers.
#include "commands/ajustes_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include "commands/command_call.h"
#include "storage/ajustes.h"
#include "storage/storage_fixture.h"
#include "storage/storage_read.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

using test::ScopedEnv;
using testing::run_command;
using testing::StorageFixture;
using testing::TempDir;

// Seconds in a day; article ages below are offsets back from unix_now().
constexpr int64_t kDay = 86400;

// A complete record with edge values: a URL with surrounding spaces, a duplicated region, a
// negative last_sync_ts, and an extra key otra that is not stored, since the save leaves 15 rows.
Json settings() {
  return Json::parse(
      R"({"retention_days":5,"auto_refresh_min":20,"ai_provider":"chatgpt_cli","ai_api_key":"","ai_model":"",)"
      R"("ai_reasoning_effort":"high","ai_base_url":" https://b/ ","ollama_url":"http://o:1","lmstudio_url":"l",)"
      R"("cli_command":"codex --x","auto_translate":false,"adblock_enabled":true,"adblock_whitelist":[],)"
      R"("active_regions":["chile","chile"],"last_sync_ts":-5,"otra":{"x":1}})");
}

class AjustesCommandsTest : public ::testing::Test {
 protected:
  // XDG_CONFIG_HOME points into a temporary directory for the fixture's life, so the master key
  // that protects the AI key is created there. config_dir_ is declared before config_, so it is
  // constructed first and its path is ready here.
  AjustesCommandsTest() : config_("XDG_CONFIG_HOME", (config_dir_ / "config").c_str()) { state_.db_path = db_.db(); }

  // Returns the valor text stored under one key.
  std::string stored(const std::string& clave) const {
    return db_.text("SELECT valor FROM ajustes WHERE clave = '" + clave + "'");
  }

  // One article of one outlet per age in seconds.
  void add_articles_aged(std::initializer_list<int64_t> ages) const {
    const int64_t now = unix_now();
    db_.add_medio("m", "Medio");
    // The slug carries the age, so each age gives a distinct row, published at now minus age.
    for (int64_t age : ages) db_.add_articulo("hace-" + std::to_string(age), "m", now - age);
  }

  // Each save goes through the dispatcher with the record under the ajustes argument.
  testing::CommandAnswer save(const Json& ajustes) const {
    return run_command(state_, "save_ajustes", Json{{"ajustes", ajustes}});
  }

  StorageFixture db_;
  TempDir config_dir_;
  ScopedEnv config_;
  AppState state_;
};

TEST_F(AjustesCommandsTest, StoredTextsOfEveryKey) {
  auto answer = save(settings());
  // A successful save answers JSON null.
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  const std::pair<std::string, std::string> expected[] = {
      {"retention_days", "5"},
      {"auto_refresh_min", "20"},
      {"ai_provider", "chatgpt_cli"},
      {"ai_api_key", ""},
      {"ai_model", ""},
      {"ai_reasoning_effort", "high"},
      {"ai_base_url", " https://b/ "},
      {"ollama_url", "http://o:1"},
      {"lmstudio_url", "l"},
      {"cli_command", "codex --x"},
      {"auto_translate", "false"},
      {"adblock_enabled", "true"},
      {"adblock_whitelist", "[]"},
      {"active_regions", "[\"chile\",\"chile\"]"},
      {"last_sync_ts", "-5"},
  };
  // Values are stored as text exactly as received: the spaces around ai_base_url are kept,
  // booleans and arrays are written as JSON, and the duplicated region stays duplicated.
  for (const auto& [clave, valor] : expected) EXPECT_EQ(stored(clave), valor) << clave;
  // Fifteen rows: the unknown key otra is dropped.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM ajustes"), 15);
}

TEST_F(AjustesCommandsTest, IntervalsAreKeptWithinTheirLimits) {
  // Each value is saved as both retention_days and auto_refresh_min. Retention is clamped to 1..30
  // and refresh to 5..180: 31 stores 30 and 31, and -7 stores 1 and 5.
  const struct {
    Json value;
    std::string retention, refresh;
  } cases[] = {
      {0, "1", "5"},
      {1, "1", "5"},
      {5, "5", "5"},
      {30, "30", "30"},
      {31, "30", "31"},
      {180, "30", "180"},
      {500, "30", "180"},
      {-7, "1", "5"},
      {INT64_MAX, "30", "180"},
      {INT64_MIN, "1", "5"},
  };
  // The int64 extremes clamp without overflow: INT64_MAX stores the upper limits and INT64_MIN the
  // lower ones.
  for (const auto& c : cases) {
    Json a = settings();
    a["retention_days"] = c.value;
    a["auto_refresh_min"] = c.value;
    auto answer = save(a);
    ASSERT_TRUE(answer.ok) << c.value << ": " << answer.payload;
    EXPECT_EQ(stored("retention_days"), c.retention) << c.value;
    EXPECT_EQ(stored("auto_refresh_min"), c.refresh) << c.value;
  }

  // Past the 64-bit range the argument itself is refused and nothing is written.
  db_.exec("DELETE FROM ajustes");
  Json huge = settings();
  // One past INT64_MAX cannot be read as i64, so reading the argument fails before the save body
  // runs.
  huge["retention_days"] = Json::parse("9223372036854775808");
  auto refused = save(huge);
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload,
            "invalid args `ajustes` for command `save_ajustes`: invalid value: integer `9223372036854775808`, "
            "expected i64");
  Json missing = settings();
  missing.erase("cli_command");
  refused = save(missing);
  // A record missing one field is refused in the same way, and neither refusal wrote a row into
  // the emptied table.
  EXPECT_EQ(refused.payload, "invalid args `ajustes` for command `save_ajustes`: missing field `cli_command`");
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM ajustes"), 0);
}

TEST_F(AjustesCommandsTest, TheAiKeyIsStoredProtectedAndReadBackPlain) {
  const std::string key = "sk-secreto-1234567890";
  db_.exec("INSERT INTO ajustes VALUES ('ai_api_key', '" + key + "')");  // in clear, as earlier versions left it
  // A plain stored key is read back unchanged by load_ajustes.
  ASSERT_EQ(load_ajustes(db_.db())->ai_api_key, key);

  Json a = settings();
  a["ai_api_key"] = key;
  auto answer = save(a);
  ASSERT_TRUE(answer.ok) << answer.payload;
  // After the save the stored text is non-empty but contains no part of the plain key.
  const std::string at_rest = stored("ai_api_key");
  EXPECT_FALSE(at_rest.empty());
  EXPECT_EQ(at_rest.find("secreto"), std::string::npos);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM ajustes WHERE instr(valor, 'sk-secreto') > 0"), 0);

  auto snapshot = run_command(state_, "get_snapshot", Json::object());
  ASSERT_TRUE(snapshot.ok) << snapshot.payload;
  // The snapshot turns the protected text back into the plain key for the page.
  EXPECT_EQ(Json::parse(snapshot.payload)["ajustes"]["ai_api_key"], key);

  // Emptying the key stores an empty text.
  a["ai_api_key"] = "";
  ASSERT_TRUE(save(a).ok);
  // An empty key is not protected; its stored text stays empty.
  EXPECT_EQ(stored("ai_api_key"), "");
}

TEST_F(AjustesCommandsTest, AKeyThatCannotBeProtectedIsNeverStored) {
  // With neither XDG_CONFIG_HOME nor HOME set there is no place for the master key, so a non-empty
  // key cannot be protected.
  ScopedEnv no_config("XDG_CONFIG_HOME", nullptr);
  ScopedEnv no_home("HOME", nullptr);
  Json a = settings();
  a["ai_api_key"] = "sk-secreto-1234567890";
  auto answer = save(a);
  EXPECT_FALSE(answer.ok);
  // The error text must not echo the key, and no setting at all was written.
  EXPECT_EQ(answer.payload.find("secreto"), std::string::npos) << answer.payload;
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM ajustes"), 0);

  a["ai_api_key"] = "";  // nothing to protect: saved as usual
  EXPECT_TRUE(save(a).ok);
}

// A master key file restored from a backup with mode 0644 is made private again and the save goes
// through with the same master key; a link in its place stops the save with a clear error.
TEST_F(AjustesCommandsTest, TheKeyFileIsMadePrivateAgainButNeverFollowed) {
  // The master key lives in an app directory under the fixture's XDG_CONFIG_HOME.
  const auto key_dir = config_dir_ / "config" / "com.zelvra.noticias";
  const auto master = key_dir / "master.key";
  Json a = settings();
  a["ai_api_key"] = "sk-anterior";
  ASSERT_TRUE(save(a).ok);
  const std::string older = stored("ai_api_key");

  // The mode is set again after the load, so the 0600 check below shows that the save itself
  // restores the private mode.
  ASSERT_EQ(::chmod(master.c_str(), 0644), 0);
  EXPECT_EQ(load_ajustes(db_.db())->ai_api_key, "sk-anterior");
  ASSERT_EQ(::chmod(master.c_str(), 0644), 0);
  a["ai_api_key"] = "sk-nueva";
  a["ai_provider"] = "openai";
  auto answer = save(a);
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(testing::file_mode(master), 0600u);
  EXPECT_EQ(stored("ai_provider"), "openai");
  EXPECT_EQ(load_ajustes(db_.db())->ai_api_key, "sk-nueva");
  // The older protected text still decodes with a new KeyProtector on the same directory, so the
  // same master key was reused.
  EXPECT_EQ(KeyProtector(key_dir).unprotect(older), "sk-anterior");  // the same master key

  std::filesystem::rename(master, key_dir / "copia.key");
  // The master key path becomes a symlink to a regular copy of the key. The save refuses it, and
  // the provider stays openai from the earlier save.
  std::filesystem::create_symlink(key_dir / "copia.key", master);
  a["ai_api_key"] = "sk-otra";
  a["ai_provider"] = "anthropic";
  answer = save(a);
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "La clave maestra es un enlace y no se usa: " + master.string());
  EXPECT_EQ(stored("ai_provider"), "openai");
}

TEST_F(AjustesCommandsTest, SavePurgesByTheRetentionAsReceived) {
  // Ages are two hours, two days, 40 days and 50 days. A 45-day purge keeps three of them and a
  // one-day purge keeps one.
  add_articles_aged({7200, 2 * kDay, 40 * kDay, 50 * kDay});
  auto remaining = [&] { return db_.count("SELECT COUNT(*) FROM articulos"); };

  Json a = settings();
  a["retention_days"] = 45;
  ASSERT_TRUE(save(a).ok);
  EXPECT_EQ(stored("retention_days"), "30");
  EXPECT_EQ(remaining(), 3);  // purged by 45 days, not by the stored 30

  a["retention_days"] = 0;
  ASSERT_TRUE(save(a).ok);
  EXPECT_EQ(remaining(), 1);  // purged as one day
}

// A key that fails late in the record (here the 14th, on first save and on a later one) leaves every
// stored setting as it was, keys before it included, and no purge runs.
TEST_F(AjustesCommandsTest, AFailingKeyLeavesEverySettingAsItWas) {
  // A single 40-day-old article: it survives the old 45-day retention but would go in a one-day
  // purge, so its count shows whether a purge ran.
  add_articles_aged({40 * kDay});
  Json old = settings();
  old["ai_provider"] = "openai";
  old["ai_base_url"] = "http://127.0.0.1:1/v1";
  old["retention_days"] = 45;  // keeps the 40-day article
  Json changed = settings();
  changed["ai_provider"] = "anthropic";
  changed["ai_api_key"] = "sk-nueva-clave";
  changed["ai_base_url"] = "";
  changed["retention_days"] = 1;
  // The whole table as key=value pairs sorted by key, to compare it before and after.
  auto all_rows = [&] {
    return db_.text("SELECT group_concat(clave || '=' || valor, ';') FROM (SELECT * FROM ajustes ORDER BY clave)");
  };

  // The first-save case makes inserts fail. The later-save case starts with rows already present,
  // so its trigger fires on updates.
  const struct {
    const char* label;
    bool saved_before;
    const char* trigger_on;
  } cases[] = {{"primer guardado", false, "INSERT"}, {"guardado posterior", true, "UPDATE"}};
  for (const auto& c : cases) {
    // Each case starts with no trigger and an empty table.
    db_.exec("DROP TRIGGER IF EXISTS no_regions; DELETE FROM ajustes");
    if (c.saved_before) {
      ASSERT_TRUE(save(old).ok) << c.label;
    }
    const std::string before = all_rows();
    // The trigger aborts only on active_regions, which comes after most other keys. An unchanged
    // table afterwards shows that the earlier writes of the same save were undone as well.
    db_.exec(std::string("CREATE TRIGGER no_regions BEFORE ") + c.trigger_on +
             " ON ajustes WHEN NEW.clave = 'active_regions' BEGIN SELECT RAISE(ABORT, 'regiones bloqueadas'); END");

    auto answer = save(changed);
    EXPECT_FALSE(answer.ok) << c.label;
    // The answer is the trigger's own message.
    EXPECT_EQ(answer.payload, "regiones bloqueadas") << c.label;
    EXPECT_EQ(all_rows(), before) << c.label;
    // The 40-day article remains, so no purge ran with the new one-day retention.
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos"), 1) << c.label;
  }
  EXPECT_EQ(stored("ai_provider"), "openai");
  EXPECT_EQ(stored("ai_base_url"), "http://127.0.0.1:1/v1");
  // After the later-save case the table holds the old record, including its empty key.
  EXPECT_EQ(stored("ai_api_key"), "");

  // With the obstacle gone the same record is saved whole.
  db_.exec("DROP TRIGGER no_regions");
  ASSERT_TRUE(save(changed).ok);
  EXPECT_EQ(stored("ai_provider"), "anthropic");
  EXPECT_EQ(stored("ai_base_url"), "");
  // With the trigger dropped the same record saves. The key is checked through load_ajustes
  // because the stored text is protected.
  EXPECT_EQ(load_ajustes(db_.db())->ai_api_key, "sk-nueva-clave");
}

TEST_F(AjustesCommandsTest, PurgeNowAnswersTheFileSize) {
  add_articles_aged({7200, 2 * kDay, 40 * kDay});

  // INT64_MAX days keeps every article, so the cutoff does not wrap around.
  auto answer = run_command(state_, "purge_now", Json{{"retentionDays", INT64_MAX}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos"), 3);  // no upper limit, no wrap-around

  // A negative retention keeps the two-hour article and removes the two-day and 40-day ones.
  answer = run_command(state_, "purge_now", Json{{"retentionDays", -3}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos"), 1);
  // The answer is a bare number, equal to what db_file_size_kb reports for the database file.
  EXPECT_EQ(answer.payload, std::to_string(db_file_size_kb(db_.db())));
  EXPECT_GT(std::stoull(answer.payload), 0u);

  // A database path inside a missing directory cannot be opened, and the open error text is passed
  // through as the answer.
  AppState nowhere{"/nonexistent/folder/zelvra.db"};
  answer = run_command(nowhere, "purge_now", Json{{"retentionDays", 5}});
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.payload, "SQLite open error: unable to open database file");
}

}  // namespace
}  // namespace zelvra
