/*
 * Checks the command dispatcher both in process and through the zelvra-cmd tool. In process, call
 * wraps call_command, which reports whether a name was handled and whether the reply was already
 * answered when dispatch returned. It also returns the answer together with the thread that sent
 * it. The tests pin the set of names, the wording of argument errors, which commands answer inline
 * and which on a worker, and how an open failure reaches the caller. The tool tests check the exit
 * status and printed text for a known, a refused and an unknown command.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>
#include <thread>

#include <sys/wait.h>

#include "commands/command_call.h"
#include "storage/storage_fixture.h"

namespace zelvra {
namespace {

using testing::StorageFixture;

using Call = testing::CommandCall;

Call call(const AppState& state, std::string_view name, const Json& args) {
  return testing::call_command(state, name, args);
}

// The name list must match in order, and each listed name has a registered body.
TEST(Dispatcher, HandlesExactlyTheTwentyNames) {
  const std::vector<std::string_view> want = {
      "get_snapshot",      "agregar_medio",    "editar_medio",      "eliminar_medio",  "toggle_favorito",
      "toggle_suscripcion", "save_ajustes",    "purge_now",         "check_cli_status", "sync_feeds",
      "await_sync",        "discover_outlet",  "open_reader",       "open_outlet_login", "translate_story",
      "translate_article", "analyze_story_ai", "test_ai_connection", "list_local_models", "connect_cli_auth"};
  EXPECT_EQ(command_names(), want);
  for (auto name : want) EXPECT_NE(find_command(name), nullptr) << name;

  // Near misses (changed case, surrounding spaces, prefixes, suffixes and the empty name) are all
  // unknown, so matching is exact.
  const char* unknown[] = {"Get_snapshot", "get_snapshot ", " get_snapshot", "get_snap", "purge_now2", "",
                           "sync_feed",    "GET_SNAPSHOT",  "opener:open",   "toggle_suscripcionx"};
  StorageFixture f;
  AppState state{f.db()};
  for (const char* name : unknown) {
    Call c = call(state, name, Json::object());
    EXPECT_FALSE(c.handled) << name;
    EXPECT_FALSE(c.answered_on_return) << name;  // left for the bridge to answer
  }
  // A 13-character view ending in a NUL byte is not matched either, so the whole view length takes
  // part in the lookup.
  EXPECT_FALSE(call(state, std::string_view("get_snapshot\0", 13), Json::object()).handled);
}

TEST(Dispatcher, ArgumentFormsAndTexts) {
  struct Case {
    std::string name;
    std::string args;
    std::string error;   // the failure answered: the argument reader's text, or the body's
    std::string answer{};  // when `error` is empty: how the body's answer begins ("#": a number)
  };
  // The body's answers to accepted arguments, so a command that lost its body fails here.
  const std::string stats = R"({"medios_consultados":0,"medios_ok":0,"medios_error":0,"articulos_nuevos":0,)";
  // No reader window in this test: its body says so once the arguments are read.
  const std::string no_reader = "La ventana lectora no está disponible";
  const std::string settings =
      R"({"retention_days":5,"auto_refresh_min":20,"ai_provider":"none","ai_api_key":"","ai_model":"m",)"
      R"("ai_reasoning_effort":"low","ai_base_url":"","ollama_url":"o","lmstudio_url":"l","cli_command":"",)"
      R"("auto_translate":false,"adblock_enabled":true,"adblock_whitelist":[],"active_regions":[],"last_sync_ts":0})";
  // Each row gives a name, its raw JSON args, and either the expected failure text or the start of
  // the success answer. Missing keys, null for a string, an integer for a boolean, and a float or
  // string for an i64 are refused with the key named. Extra keys, and null for medioSlug or
  // regions, are accepted.
  const Case cases[] = {
      {"toggle_favorito", R"({"slug":"a"})",
       "invalid args `favorito` for command `toggle_favorito`: command toggle_favorito missing required key favorito"},
      {"toggle_favorito", R"({"favorito":true})",
       "invalid args `slug` for command `toggle_favorito`: command toggle_favorito missing required key slug"},
      {"toggle_favorito", R"({"slug":null,"favorito":1})",
       "invalid args `slug` for command `toggle_favorito`: invalid type: null, expected a string"},
      {"toggle_favorito", R"({"slug":"a","favorito":1})",
       "invalid args `favorito` for command `toggle_favorito`: invalid type: integer `1`, expected a boolean"},
      {"toggle_suscripcion", R"({"slug":"a","suscrito":false,"extra":[1]})", "", "null"},
      {"purge_now", R"({"retentionDays":7.5})",
       "invalid args `retentionDays` for command `purge_now`: invalid type: floating point `7.5`, expected i64"},
      {"purge_now", R"({"retentionDays":"7"})",
       "invalid args `retentionDays` for command `purge_now`: invalid type: string, expected i64"},
      {"purge_now", R"({"retentionDays":-3})", "", "#"},
      {"purge_now", R"([7])",
       "invalid args `retentionDays` for command `purge_now`: command purge_now missing required key retentionDays"},
      {"open_reader", R"({"url":"u","titulo":"t","translated":false})", no_reader},
      {"open_reader", R"({"url":"u","titulo":"t","medioSlug":null,"translated":false})", no_reader},
      {"open_reader", R"({"url":"u","titulo":"t","medioSlug":5,"translated":false})",
       "invalid args `medioSlug` for command `open_reader`: invalid type: integer `5`, expected a string"},
      {"open_reader", R"({"titulo":"t"})",
       "invalid args `url` for command `open_reader`: command open_reader missing required key url"},
      {"sync_feeds", R"({})", "", stats},
      {"sync_feeds", R"({"regions":null})", "", stats},
      {"sync_feeds", R"({"regions":["chile"]})", "", stats},
      {"sync_feeds", R"({"regions":"chile"})",
       "invalid args `regions` for command `sync_feeds`: invalid type: string, expected a sequence"},
      {"await_sync", R"({"regions":["chile"]})", "", "null"},  // no sync runs: nothing to wait for, none started
      {"save_ajustes", R"({"ajustes":)" + settings + "}", "", "null"},
      {"save_ajustes", R"({"ajustes":{"retention_days":5}})",
       "invalid args `ajustes` for command `save_ajustes`: missing field `auto_refresh_min`"},
      {"test_ai_connection", R"({"ajustes":[1,2]})",
       "invalid args `ajustes` for command `test_ai_connection`: invalid length 2, expected struct Ajustes with 15 "
       "elements"},
      {"editar_medio", R"({"input":"x"})",
       "invalid args `input` for command `editar_medio`: invalid type: string, expected struct EditarMedioInput"},
      {"agregar_medio", R"({})",
       "invalid args `input` for command `agregar_medio`: command agregar_medio missing required key input"},
      {"translate_article", R"({"articuloId":"a","titulo":"t","bajada":null})",
       "invalid args `bajada` for command `translate_article`: invalid type: null, expected a string"},
      {"list_local_models", R"({"provider":"ollama"})",
       "invalid args `baseUrl` for command `list_local_models`: command list_local_models missing required key "
       "baseUrl"},
      {"connect_cli_auth", R"({"tool":"ninguna"})", "Proveedor no usa login CLI: ninguna"},
      {"check_cli_status", R"(null)", "", R"({"tools":[{"id":"chatgpt-plus",)"},
  };
  // Every case must be handled and answered within the wait in call_command, the failing ones
  // included.
  StorageFixture f;
  AppState state{f.db()};
  for (const auto& c : cases) {
    Call r = call(state, c.name, Json::parse(c.args));
    ASSERT_TRUE(r.handled) << c.name;
    ASSERT_TRUE(r.answer) << c.name;
    if (c.error.empty()) {
      const std::string& payload = r.answer->payload;
      EXPECT_TRUE(r.answer->ok) << c.name << " " << c.args << ": " << payload;
      // The # marker requires a non-empty run of digits, the form purge_now answers.
      if (c.answer == "#") {
        EXPECT_TRUE(!payload.empty() && payload.find_first_not_of("0123456789") == std::string::npos)
            << c.name << " " << c.args << ": " << payload;
      } else {
        // Otherwise only the beginning is compared, so longer answers need only match the given
        // prefix.
        EXPECT_EQ(payload.substr(0, c.answer.size()), c.answer) << c.name << " " << c.args;
      }
    } else {
      EXPECT_FALSE(r.answer->ok) << c.name;
      EXPECT_EQ(r.answer->payload, c.error) << c.name << " " << c.args;
    }
  }
}

// Inline commands answer on the calling thread before dispatch returns, while task commands answer
// later from another thread.
TEST(Dispatcher, InlineAnswersBeforeReturningTasksAnswerFromAWorker) {
  StorageFixture f;
  AppState state{f.db()};
  Call snap = call(state, "get_snapshot", Json::object());
  ASSERT_TRUE(snap.handled);
  EXPECT_TRUE(snap.answered_on_return);
  ASSERT_TRUE(snap.answer);
  EXPECT_TRUE(snap.answer->ok) << snap.answer->payload;
  EXPECT_EQ(snap.answer->thread, std::this_thread::get_id());
  // On an empty database the snapshot begins with empty historias and medios, followed by the
  // settings object.
  EXPECT_EQ(snap.answer->payload.rfind("{\"historias\":[],\"medios\":[],\"ajustes\":{", 0), 0u);

  // An argument error from an inline command is also answered before dispatch returns.
  Call inline_error = call(state, "eliminar_medio", Json::object());
  EXPECT_TRUE(inline_error.answered_on_return);

  // Two task commands started together both run and answer on worker threads.
  Call a = call(state, "sync_feeds", Json::object());
  Call b = call(state, "discover_outlet", Json{{"url", "https://x"}});
  for (const Call* c : {&a, &b}) {
    ASSERT_TRUE(c->handled);
    ASSERT_TRUE(c->answer);
    // The answer came from a thread other than the test's, which waits for it in call_command.
    EXPECT_NE(c->answer->thread, std::this_thread::get_id());
  }
}

TEST(Dispatcher, SnapshotFailureReachesThePage) {
  // An unopenable database path turns get_snapshot into a failed answer that carries the SQLite
  // open error.
  AppState state{"/nonexistent/folder/zelvra.db"};
  Call c = call(state, "get_snapshot", Json::object());
  ASSERT_TRUE(c.answer);
  EXPECT_FALSE(c.answer->ok);
  EXPECT_EQ(c.answer->payload, "SQLite open error: unable to open database file");
}

}  // namespace
}  // namespace zelvra

namespace zelvra {
namespace {

// Runs the built tool with arguments that are already quoted for the shell.
testing::ToolRun run_tool(const std::string& args) { return testing::run_zelvra_cmd(args); }

TEST(ZelvraCmdTool, RunsOneCommandOnADatabase) {
  testing::TempDir dir;
  const std::string db = (dir / "zelvra.db").string();
  // A new database path gives the empty snapshot on the output, with status 0.
  auto snap = run_tool("--db '" + db + "' get_snapshot");
  EXPECT_EQ(snap.status, 0) << snap.out;
  EXPECT_EQ(snap.out.rfind("{\"historias\":[],\"medios\":[],", 0), 0u) << snap.out;

  // An argument error gives status 1 and the same text as in process, followed by a newline.
  auto bad = run_tool("--db '" + db + "' purge_now '{\"retentionDays\":\"x\"}'");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "invalid args `retentionDays` for command `purge_now`: invalid type: string, expected i64\n");

  // An unknown name, here differing only in case, gives status 1 and a not-found line.
  auto unknown = run_tool("--db '" + db + "' get_Snapshot");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_EQ(unknown.out, "Command get_Snapshot not found\n");
}

}  // namespace
}  // namespace zelvra
