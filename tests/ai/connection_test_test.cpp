/*
 * Tests for the AI connection check. It sends one minimal prompt through the configured provider
 * and builds a confirmation that quotes the start of the trimmed reply. Provider errors pass
 * through unchanged. A loopback server stands in for the provider.
 */
#include "ai/connection_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/ai_fixture.h"
#include "ai/call_ai.h"

namespace zelvra {
namespace {

using J = nlohmann::json;
using test::LoopbackServer;

TEST(ConnectionTest, ConfirmationQuotesTheStartOfTheTrimmedReply) {
  // 100 characters, the first 39 of two bytes each, between blanks.
  std::string text = " \n";
  std::string quoted;
  for (int i = 0; i < 100; ++i) {
    const char* c = i < 39 ? "ñ" : "x";
    text += c;
    if (i < 40) quoted += c;
  }
  text += "  ";
  EXPECT_EQ(connection_confirmation(AiReply{text, "Mistral (mistral-small-latest)"}),
            "Conexión verificada con Mistral (mistral-small-latest): \"" + quoted + "\"");
  EXPECT_EQ(connection_confirmation(AiReply{"  OK  ", "Ollama local (llama3.2)"}),
            "Conexión verificada con Ollama local (llama3.2): \"OK\"");
}

TEST(ConnectionTest, SendsTheMinimalPromptWithTheGivenSettings) {
  LoopbackServer server;
  // Any reply confirms the connection, even one that is not the requested "OK".
  server.route("/api/generate", testing::json_answer(testing::ollama_answer("No es OK, pero responde.")));
  Ajustes a = testing::ai_settings("ollama", server);
  a.ai_model = "mistral:7b";
  auto message = test_ai_connection(a, testing::endpoints_for(server));
  ASSERT_TRUE(message) << message.error();
  EXPECT_EQ(*message, "Conexión verificada con Ollama local (mistral:7b): \"No es OK, pero responde.\"");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(J::parse(server.requests().front().body)["prompt"],
            "Responde únicamente con la palabra OK.\n\nPrueba de conexión.");
}

TEST(ConnectionTest, ProviderErrorsPassUnchanged) {
  LoopbackServer server;
  auto message = test_ai_connection(testing::ai_settings("none", server), testing::endpoints_for(server));
  ASSERT_FALSE(message);
  EXPECT_EQ(message.error(), kAiDisabled);
  // A key of one blank counts as missing, and no request is sent.
  message = test_ai_connection(testing::ai_settings("claude", server, " "), testing::endpoints_for(server));
  ASSERT_FALSE(message);
  EXPECT_EQ(message.error(), "Falta tu API key de Anthropic Claude en Ajustes.");
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace zelvra
