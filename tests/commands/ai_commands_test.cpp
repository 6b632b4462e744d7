/*
 * Drives the AI commands against a fresh storage fixture and a loopback HTTP server whose routes
 * return fixed bodies. Each test seeds settings or stories, routes a canned model reply, and runs
 * one command body through run with the fixture's state. It then checks the answer text and, where
 * it matters, what was stored or which requests reached the server.
 */
#include "commands/ai_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/ai_fixture.h"
#include "core/json_writer.h"
#include "storage/ajustes.h"
#include "storage/storage_fixture.h"
#include "storage/storage_write.h"

namespace zelvra {
namespace {

using test::LoopbackServer;

// Calls a command body the way the dispatcher would: CommandArgs is built from the name and
// payload, then passed with the state in a CommandContext. The body's Result comes back unchanged,
// so tests read its error text directly.
Result<std::string> run(CommandBody body, const AppState& state, std::string_view name, const Json& payload) {
  CommandArgs args(name, payload);
  return body(CommandContext{state, name, args});
}

// Writes an Ajustes record with the app's own JSON writer and parses it back, so a form's settings
// can be sent as the ajustes argument.
Json settings_json(const Ajustes& a) {
  std::string out;
  JsonWriter w(out);
  write_ajustes_json(w, a);
  return Json::parse(out);
}

class AiCommands : public ::testing::Test {
 protected:
  // Points the state at the fixture's database and at endpoints built from the loopback server, so
  // the commands' requests reach its routes.
  void SetUp() override {
    state.db_path = db.db();
    state.endpoints = testing::endpoints_for(service);
  }
  testing::StorageFixture db;
  LoopbackServer service;
  AppState state;
};

TEST_F(AiCommands, AnalysisAnswersTheStoredObject) {
  db.add_medio("diario", "Diario");
  db.add_articulo("a1", "diario", 1000, "h-000000000001");
  ASSERT_TRUE(store_historias(db.db(), {testing::historia("h-000000000001")}, {}).ok());
  // Provider, model and URL are placed in the stored settings table, so the analysis reads them
  // from the database rather than from its arguments.
  db.exec("INSERT INTO ajustes (clave, valor) VALUES ('ai_provider', 'ollama'), ('ai_model', 'llama3.2'), "
          "('ollama_url', '" + service.base() + "')");
  // The model's reply carries a JSON object with escaped quotes, which checks that they survive
  // into the stored analysis.
  service.route("/api/generate",
                testing::json_answer(testing::ollama_answer(
                    R"({"resumen_neutral":"Resumen \"neutral\"","hechos_comunes":["Uno"],"enfasis_izquierda":"",)"
                    R"("enfasis_centro":"c","enfasis_derecha":"d","pendiente_verificar":[]})")));
  auto answer = run(analyze_story_ai_command, state, "analyze_story_ai", Json{{"historiaId", "h-000000000001"}});
  ASSERT_TRUE(answer) << answer.error();
  // Expected prefix: the model's fields in order, then proveedor and the key generado_ts. Its
  // value depends on the clock, so the check only asks that the answer starts with this text.
  const std::string object =
      R"({"resumen_neutral":"Resumen \"neutral\"","hechos_comunes":["Uno"],"enfasis_izquierda":"",)"
      R"j("enfasis_centro":"c","enfasis_derecha":"d","pendiente_verificar":[],"proveedor":"Ollama local (llama3.2)",)j"
      R"j("generado_ts":)j";
  EXPECT_EQ(answer->rfind(object, 0), 0u) << *answer;
  // The exact answer text is also what was written to the story's analisis_ia_json column.
  EXPECT_EQ(db.text("SELECT analisis_ia_json FROM historias"), *answer);
}

TEST_F(AiCommands, ConnectionTestUsesTheFormsSettingsNotTheStoredOnes) {
  // The stored settings name a working provider, yet the first call must fail because it reads
  // only the ajustes argument, whose provider is none.
  db.exec("INSERT INTO ajustes (clave, valor) VALUES ('ai_provider', 'ollama'), ('ollama_url', '" + service.base() +
          "')");
  service.route("/api/generate", testing::json_answer(testing::ollama_answer("OK")));
  Ajustes form = default_ajustes();
  form.ai_provider = "none";
  auto answer = run(test_ai_connection_command, state, "test_ai_connection", Json{{"ajustes", settings_json(form)}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(),
            "IA desactivada. Elige un proveedor en Ajustes (ChatGPT Plus, Claude Pro, Gemini Antigravity, APIs o "
            "Local).");
  // No request reached the server, so the refusal happens before any network call.
  EXPECT_TRUE(service.requests().empty());

  form.ai_provider = "ollama";
  form.ai_model = "llama3.2";
  form.ollama_url = service.base();
  answer = run(test_ai_connection_command, state, "test_ai_connection", Json{{"ajustes", settings_json(form)}});
  ASSERT_TRUE(answer) << answer.error();
  // The answer is a JSON string literal, so the model's reply appears inside it with escaped
  // quotes.
  EXPECT_EQ(*answer, R"("Conexión verificada con Ollama local (llama3.2): \"OK\"")");
}

TEST_F(AiCommands, LocalModelsAnswerAJsonArray) {
  service.route("/api/tags", testing::json_answer(R"({"models":[{"name":"llama3.2"},{"name":"qwen \"2\""}]})"));
  // A trailing slash on baseUrl still reaches /api/tags. Model names come back in order as a JSON
  // array, with their quotes escaped.
  auto answer = run(list_local_models_command, state, "list_local_models",
                    Json{{"provider", "ollama"}, {"baseUrl", service.base() + "/"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, R"(["llama3.2","qwen \"2\""])");
  // For another provider the answer is an empty array, not an error, even though baseUrl points at
  // the live server.
  answer = run(list_local_models_command, state, "list_local_models",
               Json{{"provider", "gemini"}, {"baseUrl", service.base()}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(*answer, "[]");
}

}  // namespace
}  // namespace zelvra
