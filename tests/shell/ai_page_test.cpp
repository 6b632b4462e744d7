// The AI commands as the pages call them, through the real shell and the command dispatcher, with a
// loopback server standing in for a local model server.
#include <string>

#include "commands/dispatcher.h"
#include "shell_harness.h"
#include "storage/app_state.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "support/loopback_server.h"

namespace zelvra::testing {
namespace {

class AiPageTest : public ShellTest {
 protected:
  test::LoopbackServer models_;
  AppState state_;
};

// One page session calls four commands in order; the snapshot comes after the analysis so it shows
// what the analysis stored, and its settings feed the connection test and the model list.
TEST_F(AiPageTest, PageAnalysesAStoryTestsTheConnectionAndListsModels) {
  // The model's text puts prose before the JSON object, escapes quotes inside the summary and
  // lists a blank fact; the expectations below require the object to be found after the prose, the
  // quotes to come back plain and the blank fact to be dropped.
  const std::string reply = nlohmann::json{{"response", "Análisis:\n{\"resumen_neutral\":\"Todo \\\"neutral\\\"\","
                                                        "\"hechos_comunes\":[\"Uno\",\" \"]}"}}
                                .dump();
  // Both the analysis and the connection test post to this route, which is why two requests are
  // expected at the end.
  models_.route("/api/generate", test::Answer{.status = 200, .body = reply, .content_type = "application/json"});
  models_.route("/api/tags", test::Answer{.status = 200, .body = R"({"models":[{"name":"llama3.2"}]})",
                                          .content_type = "application/json"});

  // The article points at the story through historia_id, and ollama_url is spliced in from the
  // loopback server's base so provider calls land on it.
  const std::string sql = R"sql(
    INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, historia_id)
      VALUES ('0123456789abcdef', 'el-diario', 'Titular', '', 'https://diario.example/1',
              strftime('%s','now'), strftime('%s','now'), 'h-000000000001');
    INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, publicado_ts,
      articulos_count, medios_count, timeline_json)
      VALUES ('h-000000000001', 'Titular', 'E', 'R', 'Política', 'chile', strftime('%s','now'), 0, 1, 1,
              '[0,0,0,0,0,0,0,0,0,0,0,1]');
    INSERT INTO ajustes (clave, valor) VALUES ('ai_provider', 'ollama'), ('ai_model', 'llama3.2'),
      ('ollama_url', ')sql" + models_.base() + R"sql('),
      ('last_sync_ts', CAST(strftime('%s','now') AS TEXT));
  )sql";
  // A fresh last sync keeps the page's start-up sync away: it would regroup the seeded story under
  // another id while the analysis is being stored, and the snapshot would show that story instead.
  start_on_seeded_database(state_, sql);

  // The call with provider 'none' is expected to reject; the catch keeps the rejection value,
  // which the expectation compares as a plain message string.
  const auto seen = run_script(R"(
    const z = window.__ZELVRA__;
    const analisis = await z.invoke('analyze_story_ai', { historiaId: 'h-000000000001' });
    const snapshot = await z.invoke('get_snapshot', {});
    const prueba = await z.invoke('test_ai_connection', { ajustes: snapshot.ajustes });
    const modelos = await z.invoke('list_local_models', { provider: 'ollama', baseUrl: snapshot.ajustes.ollama_url });
    let desactivada = null;
    try {
      await z.invoke('test_ai_connection', { ajustes: { ...snapshot.ajustes, ai_provider: 'none' } });
    } catch (e) {
      desactivada = e;
    }
    return {
      resumen: analisis.resumen_neutral,
      hechos: analisis.hechos_comunes,
      proveedor: analisis.proveedor,
      guardado: snapshot.historias[0].analisis_ia.resumen_neutral,
      resumen_ia: snapshot.historias[0].resumen_ia,
      prueba,
      modelos,
      desactivada,
    };)");
  EXPECT_EQ(seen.at("resumen"), "Todo \"neutral\"");
  EXPECT_EQ(seen.at("hechos"), nlohmann::json::array({"Uno"}));
  EXPECT_EQ(seen.at("proveedor"), "Ollama local (llama3.2)");
  EXPECT_EQ(seen.at("guardado"), "Todo \"neutral\"");
  EXPECT_EQ(seen.at("resumen_ia"), "Todo \"neutral\"");
  // The connection test quotes the raw reply rather than the parsed summary, and the expected text
  // keeps only the reply's first 40 characters.
  EXPECT_EQ(seen.at("prueba"),
            "Conexión verificada con Ollama local (llama3.2): \"Análisis:\n{\"resumen_neutral\":\"Todo \\\"neu\"");
  EXPECT_EQ(seen.at("modelos"), nlohmann::json::array({"llama3.2"}));
  EXPECT_EQ(seen.at("desactivada"),
            "IA desactivada. Elige un proveedor en Ajustes (ChatGPT Plus, Claude Pro, Gemini Antigravity, APIs o "
            "Local).");
  // The disabled-provider test adds no request, so only the analysis and the first connection test
  // reach the model server.
  EXPECT_EQ(models_.requests_to("/api/generate").size(), 2u);
}

}  // namespace
}  // namespace zelvra::testing
