/*
 * Checks translate_text against loopback servers. It covers the GET the function sends, how the
 * text is trimmed and form-encoded, that blank text sends nothing, and how translated segments are
 * taken from the JSON answer. It also covers the error texts for non-JSON bodies, statuses outside
 * success, refused connections and answers cut off midway. FakeTranslator echoes "ES:" plus the
 * text; cases that need odd bodies or statuses route a bare LoopbackServer through endpoints_at.
 */
#include "translate/translate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "translate/translate_fixture.h"

namespace zelvra {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::FakeTranslator;

// Sets only the translate endpoint, to the server's base address; translate_text appends the route
// path itself.
Endpoints endpoints_at(const test::LoopbackServer& server) {
  Endpoints e;
  e.translate = server.base();
  return e;
}

TEST(TranslateText, RequestShape) {
  FakeTranslator translator;
  // Unicode white space at both ends is trimmed before sending. Spaces become "+", and "&" and "="
  // are percent-encoded so they cannot split the query.
  auto result = translate_text(" \u00a0a b&c=d\n", translator.endpoints());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, "ES:a b&c=d");

  const auto requests = translator.server().requests_to(testing::kTranslatePath);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].target, "/translate_a/single?client=gtx&sl=auto&tl=es&dt=t&q=a+b%26c%3Dd");
  EXPECT_EQ(requests[0].header("User-Agent"), "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36");
  EXPECT_EQ(requests[0].body, "");
}

TEST(TranslateText, NonAsciiTextIsFormEncoded) {
  FakeTranslator translator;
  auto result = translate_text("¿Qué? 50% +1", translator.endpoints());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(*result, "ES:¿Qué? 50% +1");
  const auto requests = translator.server().requests_to(testing::kTranslatePath);
  ASSERT_EQ(requests.size(), 1u);
  // UTF-8 bytes are percent-encoded one by one, and a literal "+" becomes %2B because "+" itself
  // stands for a space.
  EXPECT_THAT(requests[0].target, ::testing::EndsWith("&q=%C2%BFQu%C3%A9%3F+50%25+%2B1"));
}

TEST(TranslateText, BlankTextMakesNoRequest) {
  FakeTranslator translator;
  for (const char* blank : {"", "   ", "\t\n\u3000"}) {
    auto result = translate_text(blank, translator.endpoints());
    ASSERT_TRUE(result) << blank;
    EXPECT_EQ(*result, "");
  }
  // Blank input, including an ideographic space, yields an empty translation and no request.
  EXPECT_TRUE(translator.asked().empty());
}

TEST(TranslateText, AnswerShapes) {
  struct Case {
    const char* body;
    const char* want;  // the translation, or the error text
    bool ok;
  };
  // The translation joins the first string of each inner array in the answer's first element.
  // Non-array items, empty arrays and non-string heads are skipped, and the joined text is
  // trimmed. An answer with no non-blank text is an error.
  const Case cases[] = {
      {R"([[["Hola ","Hello",null],["mundo.","world.",null]],null,"en"])", "Hola mundo.", true},
      {R"([[["  Hola","Hello"],[" mundo \n","world"]]])", "Hola mundo", true},
      {R"([[["a"],[],[1,"x"],"suelto",null,["b",2]]])", "ab", true},
      {R"([[["ok"]],{"otro":1}])", "ok", true},
      {R"({"sentences":[{"trans":"Hola"}]})", "No se recibió texto traducido", false},
      {R"([])", "No se recibió texto traducido", false},
      {R"([[]])", "No se recibió texto traducido", false},
      {R"([["Hola","mundo"]])", "No se recibió texto traducido", false},
      {R"([[[]],"x"])", "No se recibió texto traducido", false},
      {R"([[["   "],["\n"]]])", "No se recibió texto traducido", false},
      {R"(["Hola"])", "No se recibió texto traducido", false},
      {R"(null)", "No se recibió texto traducido", false},
  };
  for (const Case& c : cases) {
    test::LoopbackServer server;
    server.route("/translate_a/single", test::Answer{.status = 200, .body = c.body});
    auto result = translate_text("Hello", endpoints_at(server));
    ASSERT_EQ(result.ok(), c.ok) << c.body;
    EXPECT_EQ(c.ok ? *result : result.error(), c.want) << c.body;
  }
}

TEST(TranslateText, BodyThatIsNotJson) {
  // Markup, an empty body, and valid JSON followed by extra text all fail to parse, and each error
  // must carry a reason after the prefix.
  for (const char* body : {"<html>bloqueado</html>", "", "[[[\"a\"]]] extra"}) {
    test::LoopbackServer server;
    server.route("/translate_a/single", test::Answer{.status = 200, .body = body});
    auto result = translate_text("Hello", endpoints_at(server));
    ASSERT_FALSE(result) << body;
    EXPECT_THAT(result.error(), StartsWith("Error leyendo respuesta de traducción: ")) << body;
    EXPECT_GT(result.error().size(), std::string("Error leyendo respuesta de traducción: ").size());
  }
}

TEST(TranslateText, StatusOutsideSuccessNamesItsReason) {
  struct Case {
    int status;
    const char* want;
  };
  // A reason phrase is added for known statuses and left off for unknown ones such as 599. A 302
  // with no Location is reported as a failure.
  const Case cases[] = {
      {429, "Google Translate respondió HTTP 429 Too Many Requests"},
      {503, "Google Translate respondió HTTP 503 Service Unavailable"},
      {404, "Google Translate respondió HTTP 404 Not Found"},
      {302, "Google Translate respondió HTTP 302 Found"},  // a redirect without a Location
      {599, "Google Translate respondió HTTP 599"},
  };
  for (const Case& c : cases) {
    test::LoopbackServer server;
    server.route("/translate_a/single", test::Answer{.status = c.status, .body = R"([[["Hola"]]])"});
    auto result = translate_text("Hello", endpoints_at(server));
    ASSERT_FALSE(result) << c.status;
    EXPECT_EQ(result.error(), c.want);
  }
}

TEST(TranslateText, ConnectionFailure) {
  Endpoints gone;
  {
    // The server is destroyed when this block ends, so nothing should answer on its port when
    // translate_text runs.
    test::LoopbackServer server;
    gone.translate = server.base();
  }
  auto result = translate_text("Hello", gone);
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), StartsWith("Error conectando con Google Translate: "));
  EXPECT_GT(result.error().size(), std::string("Error conectando con Google Translate: ").size());
}

TEST(TranslateText, AnswerCutOffIsAConnectionFailure) {
  test::LoopbackServer server;
  server.route("/translate_a/single",
               test::Answer{.status = 200, .body = R"([[["Hola mundo","Hello world"]]])", .stall_body = true});
  // Waits until the request has arrived, then gives the client 100 ms to read the status, headers
  // and half the body before the stall is released.
  std::thread release([&server] {
    // The half-sent body ends when the server lets stalled answers go (or, should the release come
    // too early, at the client's time-out: the answer is the same).
    while (server.requests_to("/translate_a/single").empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    server.release_stalls();
  });
  auto result = translate_text("Hello world", endpoints_at(server));
  release.join();
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), StartsWith("Error conectando con Google Translate: "));
}

}  // namespace
}  // namespace zelvra
