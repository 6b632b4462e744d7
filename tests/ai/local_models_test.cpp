/*
 * Tests for listing the models a local server offers. For "ollama" the list is read from /api/tags
 * names, for "lmstudio" from /v1/models ids. Each case answers from a loopback server and then
 * checks the returned names, errors and recorded requests.
 */
#include "ai/local_models.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ai/ai_fixture.h"

namespace zelvra {
namespace {

using test::LoopbackServer;
using testing::json_answer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(LocalModels, BothServersListTheirModels) {
  LoopbackServer server;
  // Entries without a string name are skipped. The names kept are not trimmed, and duplicates
  // stay.
  server.route("/api/tags", json_answer(R"({"models":[{"name":"llama3.2:latest","size":1},{"model":"sin-nombre"},)"
                                        R"({"name":7},{"name":" qwen2.5 "},{"name":"llama3.2:latest"}]})"));
  // A null id is skipped like a missing one.
  server.route("/v1/models", json_answer(R"({"object":"list","data":[{"id":"phi-4"},{"id":null},{"id":"gemma"}]})"));

  // The base is trimmed and every trailing "/" dropped.
  auto ollama = list_local_models("ollama", "  " + server.base() + "///  ");
  ASSERT_TRUE(ollama) << ollama.error();
  EXPECT_THAT(*ollama, ElementsAre("llama3.2:latest", " qwen2.5 ", "llama3.2:latest"));
  auto lmstudio = list_local_models("lmstudio", server.base() + "/");
  ASSERT_TRUE(lmstudio) << lmstudio.error();
  EXPECT_THAT(*lmstudio, ElementsAre("phi-4", "gemma"));

  const auto seen = server.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "GET");
  EXPECT_EQ(seen[0].target, "/api/tags");
  EXPECT_EQ(seen[1].target, "/v1/models");
}

TEST(LocalModels, AnswersWithoutAListingAreEmpty) {
  for (const char* body : {R"({"error":"not found"})", R"({"models":"x"})", "[]", "null"}) {
    LoopbackServer server;
    // A 404 whose body holds no usable list still gives an empty list, not an error.
    server.route("/api/tags", json_answer(body, 404));
    auto names = list_local_models("ollama", server.base());
    ASSERT_TRUE(names) << body << ": " << names.error();
    EXPECT_THAT(*names, IsEmpty()) << body;
  }
}

TEST(LocalModels, BodyThatIsNotJsonGivesTheReadersDescription) {
  LoopbackServer server;
  // A body that is not JSON fails with the JSON reader's own parse message.
  server.route("/v1/models", test::Answer{.status = 200, .body = "<html>LM Studio</html>"});
  auto names = list_local_models("lmstudio", server.base());
  ASSERT_FALSE(names);
  EXPECT_THAT(names.error(), StartsWith("[json.exception.parse_error"));
}

TEST(LocalModels, OtherProvidersAnswerAnEmptyListWithoutARequest) {
  LoopbackServer server;
  // Provider ids are matched exactly and case-sensitively, and no request is sent for any other
  // id.
  for (const char* provider : {"Ollama", "openai", "", " ollama", "lm-studio"}) {
    auto names = list_local_models(provider, server.base());
    ASSERT_TRUE(names) << provider;
    EXPECT_THAT(*names, IsEmpty());
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(LocalModels, ServerThatIsDownIsNotDetected) {
  std::string base;
  {
    LoopbackServer gone;
    base = gone.base();
  }
  auto ollama = list_local_models("ollama", base + "/");
  ASSERT_FALSE(ollama);
  EXPECT_THAT(ollama.error(), StartsWith("No se detectó Ollama en " + base + ": "));
  // A description of the connection failure follows the prefix.
  EXPECT_GT(ollama.error().size(), ("No se detectó Ollama en " + base + ": ").size());
  auto lmstudio = list_local_models("lmstudio", base);
  ASSERT_FALSE(lmstudio);
  EXPECT_THAT(lmstudio.error(), StartsWith("No se detectó LM Studio en " + base + ": "));
}

}  // namespace
}  // namespace zelvra
