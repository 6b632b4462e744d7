/*
 * Tests for story analysis. A prompt is built from a story's headlines and their outlets, and the
 * model's reply is turned into an AiAnalysis. analyze_story runs end to end against a
 * StorageFixture database and a loopback chat-completions service. The fixture reads provider
 * settings from the ajustes table and injects its clock, so the stored timestamp can be checked.
 * Failure cases check that an earlier stored analysis stays untouched.
 */
#include "ai/story_analysis.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ai/ai_fixture.h"
#include "core/records_json.h"
#include "storage/storage_fixture.h"
#include "storage/storage_write.h"
#include "storage/story_analysis_write.h"

namespace zelvra {
namespace {

using J = nlohmann::json;
using test::LoopbackServer;
using testing::StorageFixture;
using ::testing::ElementsAre;
using ::testing::StartsWith;

constexpr const char* kStory = "h-00000000000a";
// A fixed time in seconds, so timestamps and article ages are exact.
constexpr int64_t kNow = 1'750'000'000;

// Splits on '\n' and always keeps the last piece, so n newlines give n + 1 lines; a trailing
// newline gives an empty last line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
    lines.push_back(text.substr(start, at - start));
    start = at + 1;
  }
  lines.push_back(text.substr(start));
  return lines;
}

Medio medio(const std::string& slug, const std::string& nombre, const std::string& sesgo,
            const std::string& factualidad) {
  Medio m;
  m.slug = slug;
  m.nombre = nombre;
  m.sesgo = sesgo;
  m.factualidad = factualidad;
  return m;
}

// The translated fields are filled on purpose, so the expected prompt shows the untranslated texto
// and bajada are used.
Titular titular(const std::string& medio, const std::string& texto, const std::string& bajada) {
  Titular t;
  t.medio = medio;
  t.texto = texto;
  t.texto_es = "traducido " + texto;
  t.bajada = bajada;
  t.bajada_es = "traducida";
  return t;
}

TEST(AnalysisPrompt, CoverageLinesTagEachHeadlineWithItsOutlet) {
  Historia h;
  h.titulo = "Sube el precio del cobre";
  h.titulo_es = "no se usa";
  h.titulares = {titular("izq", "Titular \"con comillas\"", "Extracto uno"),
                 titular("borrado", "Headline in English", ""),
                 titular("der", "Tercero", "Línea\npartida")};
  const std::vector<Medio> medios = {medio("izq", "Diario Izquierdo", "izquierda", "alta"),
                                     medio("der", "Radio Derecha", "centro-derecha", "baja")};
  // An outlet missing from medios is shown by its slug with sesgo centro and factualidad mixta.
  // Quotes inside a headline are not escaped, and a newline in an extract is kept as is.
  EXPECT_EQ(analysis_user_text(h, medios),
            "HISTORIA: Sube el precio del cobre\n"
            "COBERTURAS:\n"
            "- [Diario Izquierdo | Sesgo: izquierda | Factualidad: alta] Titular: \"Titular \"con comillas\"\" | "
            "Extracto: \"Extracto uno\"\n"
            "- [borrado | Sesgo: centro | Factualidad: mixta] Titular: \"Headline in English\" | Extracto: \"\"\n"
            "- [Radio Derecha | Sesgo: centro-derecha | Factualidad: baja] Titular: \"Tercero\" | Extracto: "
            "\"Línea\npartida\"");

  h.titulares.clear();
  // With no headlines, only the two header lines and the newline after COBERTURAS: remain.
  EXPECT_EQ(analysis_user_text(h, medios), "HISTORIA: Sube el precio del cobre\nCOBERTURAS:\n");
}

TEST(AnalysisPrompt, AtMostTwelveHeadlines) {
  Historia h;
  h.titulo = "T";
  for (int i = 0; i < 20; ++i) h.titulares.push_back(titular("m", "Titular " + std::to_string(i), "b"));
  const auto lines = lines_of(analysis_user_text(h, {}));
  // Of 20 headlines, only the first kMaxCoverageLines appear. With two header lines that is 14
  // lines, the last being "Titular 11".
  ASSERT_EQ(lines.size(), 2u + kMaxCoverageLines);
  EXPECT_THAT(lines.back(), ::testing::HasSubstr("\"Titular 11\""));
}

TEST(AnalysisPrompt, SystemTextIsTheFixedInstruction) {
  // The exact length pins the fixed instruction, so any edit to it shows up here.
  EXPECT_EQ(kAnalysisSystemText.size(), 482u);
  EXPECT_THAT(std::string(kAnalysisSystemText), StartsWith("Eres un editor periodístico neutral en español."));
  EXPECT_TRUE(kAnalysisSystemText.ends_with("\"pendiente_verificar\": [\"...\"]}."));
}

TEST(AnalysisReply, ObjectIsCutOutOfTheReply) {
  const std::string object =
      R"({"resumen_neutral":"  Un resumen.  ","hechos_comunes":[" ","A",3,"  B "],"enfasis_izquierda":"izq",)"
      R"("enfasis_centro":5,"pendiente_verificar":"no es lista","otro":true})";
  // The same object bare, inside a code fence, and surrounded by prose: each must yield the same
  // analysis.
  for (const std::string& reply : {object, "```json\n" + object + "\n```", "Claro, aquí va:\n" + object + "\nSaludos."}) {
    auto a = read_analysis_reply(reply, "Ollama local (llama3.2)", kNow);
    ASSERT_TRUE(a) << reply << ": " << a.error();
    // Strings are trimmed. Blank and non-string list items are dropped. A field of the wrong type
    // becomes empty, and unknown keys are ignored.
    EXPECT_EQ(a->resumen_neutral, "Un resumen.");
    EXPECT_THAT(a->hechos_comunes, ElementsAre("A", "B"));
    EXPECT_EQ(a->enfasis_izquierda, "izq");
    EXPECT_EQ(a->enfasis_centro, "");
    EXPECT_EQ(a->enfasis_derecha, "");
    EXPECT_TRUE(a->pendiente_verificar.empty());
    EXPECT_EQ(a->proveedor, "Ollama local (llama3.2)");
    EXPECT_EQ(a->generado_ts, kNow);
  }
}

TEST(AnalysisReply, RepliesWithoutAUsableObject) {
  // No "{" means no JSON. An object opened but never closed, or a "}" before the first "{", means
  // incomplete JSON. Two objects in one reply, or keys without quotes, end in a parse error.
  const std::pair<const char*, const char*> cases[] = {
      {"Lo siento, no puedo ayudar.", "La IA no devolvió JSON válido"},
      {"", "La IA no devolvió JSON válido"},
      {"  {\"resumen_neutral\": \"cortado", "La IA no devolvió JSON completo"},
      {"cierra } y luego abre {", "La IA no devolvió JSON completo"},
      {"{\"a\":1} y también {\"b\":2}", "Error parseando JSON de IA: "},
      {"{resumen: sin comillas}", "Error parseando JSON de IA: "},
  };
  for (const auto& [reply, error] : cases) {
    auto a = read_analysis_reply(reply, "p", kNow);
    ASSERT_FALSE(a) << reply;
    EXPECT_THAT(a.error(), StartsWith(error)) << reply;
    // A parse error must carry the reader's detail after its prefix.
    if (std::string_view(error).ends_with(": ")) {
      EXPECT_GT(a.error().size(), std::string_view(error).size());
    }
  }
}

TEST(AnalysisReply, StringListKeepsTrimmedNonEmptyStrings) {
  const J object = J::parse(R"({"l":["  a ","", 1, null, ["x"], "b"],"n":"texto"})");
  // Only strings are kept, trimmed, and empty ones are dropped. A key that is not a list, or is
  // missing, gives an empty list.
  EXPECT_THAT(json_string_list(object, "l"), ElementsAre("a", "b"));
  EXPECT_TRUE(json_string_list(object, "n").empty());
  EXPECT_TRUE(json_string_list(object, "falta").empty());
}

// A story covered by 15 outlets, its analysis asked of a loopback chat-completions service.
class StoryAnalysis : public ::testing::Test {
 protected:
  void SetUp() override {
    // Outlets cycle through the five biases, so medio-11 gets centro-izquierda (11 % 5 = 1).
    const char* sesgos[] = {"izquierda", "centro-izquierda", "centro", "centro-derecha", "derecha"};
    for (int i = 0; i < 15; ++i) {
      const std::string slug = "medio-" + std::to_string(i);
      db.add_medio(slug, "Medio " + std::to_string(i));
      db.exec("UPDATE medios SET sesgo = '" + std::string(sesgos[i % 5]) + "' WHERE slug = '" + slug + "'");
      // Newest first: medio-0 has the newest article.
      db.add_articulo("a" + std::to_string(i), slug, kNow - 60 * i, kStory);
    }
    // a0 gets a quoted title and a translation, to show the prompt uses the untranslated title.
    db.exec("UPDATE articulos SET titulo = 'Dijo \"basta\"', titulo_es = 'traducido' WHERE id = 'a0'");
    // medio-1's article stays but its outlet is gone, so its line shows the slug with default bias
    // and factuality.
    db.exec("DELETE FROM medios WHERE slug = 'medio-1'");
    Historia h = testing::historia(kStory);
    h.titulo = "El Congreso aprueba la reforma";
    ASSERT_TRUE(store_historias(db.db(), {h}, {}).ok());
    // The key stored here must reach the service as the Bearer token.
    settings({{"ai_provider", "openai"}, {"ai_api_key", "sk-guardada"}, {"ai_model", "gpt-4o-mini"}});
  }

  // INSERT OR REPLACE lets a test overwrite a setting that SetUp stored.
  void settings(const std::vector<std::pair<std::string, std::string>>& rows) {
    for (const auto& [clave, valor] : rows) {
      db.exec("INSERT OR REPLACE INTO ajustes (clave, valor) VALUES ('" + clave + "', '" + valor + "')");
    }
  }

  void answer(test::Answer a) { service.route("/v1/chat/completions", std::move(a)); }

  Result<AiAnalysis> analyze(const std::string& id = kStory) {
    // The clock is read through the atomic, since the route handler that advances it and
    // analyze_story that reads it may run on different threads.
    return analyze_story(db.db(), testing::endpoints_for(service), id, [this] { return clock.load(); });
  }

  std::string stored(const std::string& column) const {
    return db.text("SELECT " + column + " FROM historias WHERE id = '" + std::string(kStory) + "'");
  }

  StorageFixture db;
  LoopbackServer service;
  std::atomic<int64_t> clock{kNow};  // moved on by services that take their time
};

TEST_F(StoryAnalysis, AnalysisIsAskedForAndStoredWithTheStory) {
  const std::string object =
      R"({"resumen_neutral":"Se aprobó la reforma.","hechos_comunes":["Votación 80-20"],)"
      R"("enfasis_izquierda":"Derechos","enfasis_centro":"Plazos","enfasis_derecha":"Costos",)"
      R"("pendiente_verificar":["Cifras oficiales"]})";
  // The object arrives inside prose and a code fence, the way chat models often answer.
  answer(testing::json_answer(testing::chat_answer("Aquí está el análisis:\n```json\n" + object + "\n```")));

  auto a = analyze();
  ASSERT_TRUE(a) << a.error();
  const AiAnalysis expected{"Se aprobó la reforma.", {"Votación 80-20"}, "Derechos", "Plazos", "Costos",
                            {"Cifras oficiales"}, "ChatGPT API (gpt-4o-mini)", kNow};
  EXPECT_EQ(*a, expected);
  EXPECT_EQ(stored("resumen_ia"), "Se aprobó la reforma.");
  // Both columns are written: the neutral summary alone, and the whole analysis as JSON.
  EXPECT_EQ(stored("analisis_ia_json"), ai_analysis_json(expected));

  const auto requests = service.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests.front().header("Authorization"), "Bearer sk-guardada");
  const J body = J::parse(requests.front().body);
  EXPECT_EQ(body["messages"][0]["content"], std::string(kAnalysisSystemText));
  const auto lines = lines_of(body["messages"][1]["content"].get<std::string>());
  // 15 articles exist, but only 12 lines of coverage are sent, after the two header lines.
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[0], "HISTORIA: El Congreso aprueba la reforma");
  EXPECT_EQ(lines[1], "COBERTURAS:");
  EXPECT_EQ(lines[2],
            "- [Medio 0 | Sesgo: izquierda | Factualidad: alta] Titular: \"Dijo \"basta\"\" | Extracto: \"Bajada\"");
  // The deleted outlet gets the fallback tags seen in the prompt tests.
  EXPECT_EQ(lines[3], "- [medio-1 | Sesgo: centro | Factualidad: mixta] Titular: \"Titulo a1\" | Extracto: \"Bajada\"");
  EXPECT_EQ(lines[13],
            "- [Medio 11 | Sesgo: centro-izquierda | Factualidad: alta] Titular: \"Titulo a11\" | Extracto: \"Bajada\"");
}

TEST_F(StoryAnalysis, AnalysisIsDatedWhenTheAnswerArrives) {
  // The service takes 95 seconds (of the test's clock) to answer.
  service.route("/v1/chat/completions", [this](const test::RecordedRequest&) {
    // The clock advances inside the handler, so the expected kNow + 95 shows the timestamp is
    // taken after the reply arrives.
    clock += 95;
    return testing::json_answer(testing::chat_answer(R"({"resumen_neutral":"Tarde."})"));
  });
  auto a = analyze();
  ASSERT_TRUE(a) << a.error();
  EXPECT_EQ(a->generado_ts, kNow + 95);
  EXPECT_EQ(stored("analisis_ia_json"), ai_analysis_json(*a));
}

TEST_F(StoryAnalysis, FailuresStoreNothing) {
  const AiAnalysis previous{"Anterior", {}, "", "", "", {}, "Otro (x)", 5};
  // An earlier analysis is stored first, so each failure can be checked to leave it exactly as it
  // was.
  ASSERT_TRUE(store_historia_analisis(db.db(), kStory, previous).ok());
  struct Case {
    test::Answer answer;
    const char* error;
  };
  // Covers no JSON, two objects, and an HTTP error whose body is quoted in the message.
  const Case cases[] = {
      {testing::json_answer(testing::chat_answer("No tengo una respuesta en JSON.")), "La IA no devolvió JSON válido"},
      {testing::json_answer(testing::chat_answer("{\"resumen_neutral\": \"x\"} {\"y\": 1}")),
       "Error parseando JSON de IA: "},
      {test::Answer{.status = 429, .body = "lento"}, "ChatGPT API respondió 429 Too Many Requests: lento"},
  };
  for (const Case& c : cases) {
    answer(c.answer);
    auto a = analyze();
    ASSERT_FALSE(a) << c.error;
    EXPECT_THAT(a.error(), StartsWith(c.error));
    EXPECT_EQ(stored("resumen_ia"), "Anterior");
    EXPECT_EQ(stored("analisis_ia_json"), ai_analysis_json(previous));
  }
}

TEST_F(StoryAnalysis, UnknownStoryAsksNothing) {
  // For an unknown story id the lookup fails first, so no request reaches the service.
  auto a = analyze("h-ffffffffffff");
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(), "Historia no encontrada");
  EXPECT_TRUE(service.requests().empty());
}

TEST_F(StoryAnalysis, ProviderSettingsComeFromTheDatabase) {
  // Settings are read from the database on each call, so this change takes effect at once.
  settings({{"ai_provider", "none"}});
  auto a = analyze();
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error(),
            "IA desactivada. Elige un proveedor en Ajustes (ChatGPT Plus, Claude Pro, Gemini Antigravity, APIs o "
            "Local).");
  EXPECT_TRUE(service.requests().empty());
}

TEST(StoryAnalysisStorage, UnreadableDatabaseIsReported) {
  // A database path inside a folder that does not exist cannot be opened, and the SQLite open
  // error is returned.
  auto a = analyze_story("/nonexistent/folder/zelvra.db", Endpoints{}, kStory, [] { return kNow; });
  ASSERT_FALSE(a);
  EXPECT_THAT(a.error(), StartsWith("SQLite open error: "));
}

}  // namespace
}  // namespace zelvra
