/*
 * Drives call_ai against in-process loopback servers that play each provider's service and record
 * what they receive. Each test builds settings with ai_settings and points the endpoints table at
 * a server with endpoints_for. It then checks both the reply or error text and the recorded
 * requests: path, headers and JSON body. The Shape table spells out each provider's expected
 * request, and the Service helper reuses one server for the error tests by routing the answer
 * before each call.
 */
#include "ai/call_ai.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_fixture.h"
#include "ai/chat_completion.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "text/unicode.h"

namespace zelvra {
namespace {

using J = nlohmann::json;
using test::LoopbackServer;
using testing::ai_settings;
using testing::endpoints_for;
using testing::json_answer;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Quotes, non-ASCII letters and a newline check that the texts survive JSON encoding unchanged.
constexpr const char* kSystem = "Sistema \"estricto\"";
constexpr const char* kUser = "Usuario: ¿qué pasó?\nLínea 2";

// The body every chat-completions provider should send: model, then the system and user messages,
// and a temperature of 0.2.
J chat_body(const std::string& model) {
  return J{{"model", model},
           {"messages", J::array({J{{"role", "system"}, {"content", kSystem}}, J{{"role", "user"}, {"content", kUser}}})},
           {"temperature", 0.2}};
}

// What one provider must send and how it reads the answer.
struct Shape {
  std::string provider;
  std::string target;  // path and query
  std::string answer;  // the service's answer carrying "Hola mundo"
  // An empty optional expects the header to be absent from the request.
  std::optional<std::string> authorization;
  std::optional<std::string> api_key_header;
  std::optional<std::string> anthropic_version;
  J body;
  std::string label;
};

std::vector<Shape> request_shapes() {
  using namespace testing;
  const std::string text = "Hola mundo";
  // Gemini carries the key in the query. The "claude" shape carries it in an x-api-key header,
  // with a version header and max_tokens of 1200. Ollama joins the system and user texts with a
  // blank line into one prompt, with streaming off.
  return {
      {"openai", "/v1/chat/completions", chat_answer(text), "Bearer sk-test", {}, {}, chat_body("gpt-4o-mini"),
       "ChatGPT API (gpt-4o-mini)"},
      {"qwen", "/compatible-mode/v1/chat/completions", chat_answer(text), "Bearer sk-test", {}, {},
       chat_body("qwen-plus"), "Qwen (qwen-plus)"},
      {"deepseek", "/chat/completions", chat_answer(text), "Bearer sk-test", {}, {}, chat_body("deepseek-chat"),
       "DeepSeek (deepseek-chat)"},
      {"mistral", "/v1/chat/completions", chat_answer(text), "Bearer sk-test", {}, {},
       chat_body("mistral-small-latest"), "Mistral (mistral-small-latest)"},
      {"grok", "/v1/chat/completions", chat_answer(text), "Bearer sk-test", {}, {}, chat_body("grok-3-mini"),
       "Grok (grok-3-mini)"},
      // A local server never receives the key, even when one is set.
      {"lmstudio", "/v1/chat/completions", chat_answer(text), {}, {}, {}, chat_body("local-model"),
       "LM Studio (local-model)"},
      {"gemini", "/v1beta/models/gemini-2.5-flash:generateContent?key=sk-test", gemini_answer(text), {}, {}, {},
       J{{"systemInstruction", {{"parts", J::array({J{{"text", kSystem}}})}}},
         {"contents", J::array({J{{"parts", J::array({J{{"text", kUser}}})}}})},
         {"generationConfig", {{"temperature", 0.2}}}},
       "Gemini API (gemini-2.5-flash)"},
      {"claude", "/v1/messages", claude_answer(text), {}, "sk-test", "2023-06-01",
       J{{"model", "claude-sonnet-4-5"},
         {"max_tokens", 1200},
         {"temperature", 0.2},
         {"system", kSystem},
         {"messages", J::array({J{{"role", "user"}, {"content", kUser}}})}},
       "Claude API (claude-sonnet-4-5)"},
      {"ollama", "/api/generate", ollama_answer(text), {}, {}, {},
       J{{"model", "llama3.2"}, {"prompt", std::string(kSystem) + "\n\n" + kUser}, {"stream", false}},
       "Ollama local (llama3.2)"},
  };
}

// The route is registered under the path without its query, which for Gemini holds the key:
// "/v1beta/models/gemini-2.5-flash:generateContent?key=sk-test" becomes
// "/v1beta/models/gemini-2.5-flash:generateContent".
std::string path_of(const std::string& target) { return target.substr(0, target.find('?')); }

TEST(CallAi, EachProviderSendsItsRequestAndReadsItsAnswer) {
  for (const Shape& s : request_shapes()) {
    LoopbackServer server;
    server.route(path_of(s.target), json_answer(s.answer));
    // The key is padded with spaces and a newline. The expected "Bearer sk-test" and the Gemini
    // query show that it is trimmed before use.
    Ajustes a = ai_settings(s.provider, server, "  sk-test \n");
    // Local addresses are trimmed and lose their trailing slashes.
    a.ollama_url = " " + server.base() + "//";
    a.lmstudio_url = server.base() + "/ ";
    auto reply = call_ai(a, kSystem, kUser, endpoints_for(server));
    ASSERT_TRUE(reply) << s.provider << ": " << reply.error();
    EXPECT_EQ(reply->text, "Hola mundo") << s.provider;
    EXPECT_EQ(reply->proveedor, s.label) << s.provider;

    const auto seen = server.requests();
    // Exactly one request is sent per call.
    ASSERT_EQ(seen.size(), 1u) << s.provider;
    const auto& r = seen.front();
    EXPECT_EQ(r.method, "POST") << s.provider;
    EXPECT_EQ(r.target, s.target) << s.provider;
    EXPECT_EQ(r.header("Content-Type"), "application/json") << s.provider;
    EXPECT_EQ(r.header("Authorization"), s.authorization) << s.provider;
    EXPECT_EQ(r.header("x-api-key"), s.api_key_header) << s.provider;
    EXPECT_EQ(r.header("anthropic-version"), s.anthropic_version) << s.provider;
    EXPECT_EQ(J::parse(r.body), s.body) << s.provider << ": " << r.body;
  }
}

TEST(CallAi, ReasoningModelsTakeNoTemperature) {
  struct Case {
    const char* provider;
    const char* model;
    const char* effort;
    J extra;  // the members after model and messages
  };
  // Read as follows. Under "openai", a reasoning model drops the temperature and sends
  // reasoning_effort, trimmed and passed through as given, and a blank effort becomes "low".
  // "gpt-4o-mini" and the uppercase "O1" are not reasoning models and keep temperature 0.2. Under
  // "qwen" and "grok", a reasoning model sends neither member.
  const Case cases[] = {
      // The effort defaults to "low" and only the openai provider sends it.
      {"openai", " gpt-5-mini ", "", J{{"reasoning_effort", "low"}}},
      {"openai", "o3", " high ", J{{"reasoning_effort", "high"}}},
      {"openai", "o4-mini", "cualquiera", J{{"reasoning_effort", "cualquiera"}}},
      {"openai", "gpt-4o-mini", "high", J{{"temperature", 0.2}}},
      {"openai", "O1", "high", J{{"temperature", 0.2}}},
      {"qwen", "o3-mini", "high", J::object()},
      {"grok", "gpt-6-luna", "", J::object()},
  };
  for (const Case& c : cases) {
    LoopbackServer server;
    server.route("/v1/chat/completions", json_answer(testing::chat_answer("ok")));
    server.route("/compatible-mode/v1/chat/completions", json_answer(testing::chat_answer("ok")));
    Ajustes a = ai_settings(c.provider, server);
    a.ai_model = c.model;
    a.ai_reasoning_effort = c.effort;
    auto reply = call_ai(a, "s", "u", endpoints_for(server));
    ASSERT_TRUE(reply) << c.model << ": " << reply.error();
    ASSERT_EQ(server.requests().size(), 1u);
    J body = J::parse(server.requests().front().body);
    const std::string model = body["model"];
    // The provider label ends with the model sent, in parentheses, so " gpt-5-mini " must appear
    // trimmed in both places.
    EXPECT_THAT(reply->proveedor, HasSubstr("(" + model + ")"));
    EXPECT_EQ(model, trim_space(c.model));
    body.erase("model");
    body.erase("messages");
    EXPECT_EQ(body, c.extra) << c.provider << " " << c.model;
  }
}

TEST(CallAi, CustomBaseAddressReplacesTheVendorsForOpenAiAndQwenOnly) {
  struct Case {
    const char* provider;
    const char* base;
    const char* path;
  };
  // The first case shows that trailing slashes of a custom base are dropped before the path is
  // appended: "/proxy/v1///" gives "/proxy/v1/chat/completions". The "deepseek" and "mistral"
  // cases keep their vendor paths despite having a base.
  const Case cases[] = {
      {"openai", "/proxy/v1///", "/proxy/v1/chat/completions"},
      {"qwen", "/compatible-mode/v1", "/compatible-mode/v1/chat/completions"},
      {"openai", "", "/v1/chat/completions"},
      {"deepseek", "/proxy/v1", "/chat/completions"},
      {"mistral", "/proxy/v1", "/v1/chat/completions"},
  };
  for (const Case& c : cases) {
    LoopbackServer server;
    // vendor plays the table's addresses and server plays the custom base. Both answer the same
    // path, so only the request counts show which one was asked.
    LoopbackServer vendor;
    for (LoopbackServer* s : {&server, &vendor}) {
      s->route(c.path, json_answer(testing::chat_answer("ok")));
    }
    Ajustes a = ai_settings(c.provider, server);
    // An empty case sets a base of spaces alone, which must count as no base. The other cases are
    // padded with spaces to check trimming.
    a.ai_base_url = *c.base == '\0' ? "   " : "  " + server.base() + c.base + " ";
    auto reply = call_ai(a, "s", "u", endpoints_for(vendor));
    ASSERT_TRUE(reply) << c.provider << " " << c.base << ": " << reply.error();
    const bool custom = *c.base != '\0' && (std::string(c.provider) == "openai" || std::string(c.provider) == "qwen");
    const auto& asked = custom ? server : vendor;
    ASSERT_EQ(asked.requests().size(), 1u) << c.provider << " " << c.base;
    EXPECT_EQ(asked.requests().front().target, c.path);
    EXPECT_EQ((custom ? vendor : server).requests().size(), 0u);
  }
}

TEST(CallAi, ProviderIsComparedExactly) {
  LoopbackServer server;
  // Leading or trailing spaces, other casing, and unknown or empty names all give kAiDisabled
  // without any request.
  for (const char* provider : {" openai", "OpenAI", "openai ", "none", "", "chatgpt", "Ollama"}) {
    auto reply = call_ai(ai_settings(provider, server), "s", "u", endpoints_for(server));
    ASSERT_FALSE(reply) << provider;
    EXPECT_EQ(reply.error(), kAiDisabled) << provider;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(CallAi, MissingKeyIsReportedBeforeAnyRequest) {
  const std::pair<const char*, const char*> cases[] = {
      {"openai", "Falta tu API key de OpenAI (ChatGPT) en Ajustes."},
      {"qwen", "Falta tu API key de Qwen (DashScope) en Ajustes."},
      {"deepseek", "Falta tu API key de DeepSeek en Ajustes."},
      {"mistral", "Falta tu API key de Mistral en Ajustes."},
      {"grok", "Falta tu API key de xAI Grok en Ajustes."},
      {"gemini", "Falta tu API key de Google Gemini en Ajustes."},
      {"claude", "Falta tu API key de Anthropic Claude en Ajustes."},
  };
  LoopbackServer server;
  for (const auto& [provider, message] : cases) {
    // An empty key and a key of only whitespace, a no-break space included, both count as missing.
    for (const char* key : {"", " \t\n\u00a0"}) {
      auto reply = call_ai(ai_settings(provider, server, key), "s", "u", endpoints_for(server));
      ASSERT_FALSE(reply) << provider;
      EXPECT_EQ(reply.error(), message);
    }
  }
  EXPECT_TRUE(server.requests().empty());
}

// A body of 1000 characters, all but the first of two bytes, the first an invalid byte.
std::string long_error_body() {
  // One invalid byte followed by 999 two-byte characters: 1000 characters in 1999 bytes.
  std::string body = "\xff";
  for (int i = 1; i < 1000; ++i) body += "é";
  return body;
}

std::string first_240_of_long_error_body() {
  // The quote the error should carry: the invalid byte replaced by U+FFFD, then 239 copies of "é",
  // 240 characters in all. The cut therefore counts characters, not bytes.
  std::string cut = "\uFFFD";
  for (int i = 1; i < 240; ++i) cut += "é";
  return cut;
}

struct ProviderPath {
  const char* provider;
  const char* path;
  const char* name;
};

// The display names used in error texts differ from the success labels of request_shapes, for
// example "ChatGPT API" against "ChatGPT API (gpt-4o-mini)".
constexpr ProviderPath kProviderPaths[] = {
    {"openai", "/v1/chat/completions", "ChatGPT API"},
    {"grok", "/v1/chat/completions", "Grok (xAI)"},
    {"lmstudio", "/v1/chat/completions", "LM Studio local"},
    {"gemini", "/v1beta/models/gemini-2.5-flash:generateContent", "Gemini"},
    {"claude", "/v1/messages", "Claude"},
    {"ollama", "/api/generate", "Ollama"},
};

// One server stands in for every provider; each question sets the answer first.
class Service {
 public:
  // The route for p.path is set before the call, so on the shared server each question gets the
  // answer given with it.
  Result<AiReply> ask(const ProviderPath& p, test::Answer answer) {
    server_.route(p.path, std::move(answer));
    return call_ai(ai_settings(p.provider, server_), "s", "u", endpoints_for(server_));
  }

 private:
  LoopbackServer server_;
};

TEST(CallAi, ErrorStatusesNameTheStatusAndQuoteTheBody) {
  Service service;
  for (const ProviderPath& p : kProviderPaths) {
    const bool ollama = std::string(p.provider) == "ollama";
    auto reply = service.ask(p, test::Answer{.status = 401, .body = long_error_body()});
    ASSERT_FALSE(reply) << p.provider;
    // Ollama names the status after "HTTP" and quotes no body. Every other provider quotes the
    // body, cut to 240 characters.
    EXPECT_EQ(reply.error(), ollama ? "Ollama respondió HTTP 401 Unauthorized"
                                    : std::string(p.name) + " respondió 401 Unauthorized: " +
                                          first_240_of_long_error_body());

    reply = service.ask(p, test::Answer{.status = 599, .body = "corto"});
    ASSERT_FALSE(reply) << p.provider;
    // 599 has no reason phrase, so the status text reads "<unknown status code>".
    EXPECT_EQ(reply.error(), ollama ? "Ollama respondió HTTP 599 <unknown status code>"
                                    : std::string(p.name) + " respondió 599 <unknown status code>: corto");
  }
  // kProviderPaths[5] is Ollama: even a JSON error body stays out of its message.
  auto reply = service.ask(kProviderPaths[5], test::Answer{.status = 500, .body = "{\"error\":\"x\"}"});
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "Ollama respondió HTTP 500 Internal Server Error");
}

TEST(CallAi, AnswersWithoutTextAreEmptyReplies) {
  Service service;
  for (const ProviderPath& p : kProviderPaths) {
    const std::string provider = p.provider;
    // The bodies are empty, hold empty lists for every shape, or hold a member of the wrong kind
    // in each shape: a numeric content, a candidate without parts, a non-text block and a null
    // response. Each one must give the "Respuesta vacía" error rather than an empty reply.
    for (const char* body : {"{}", "[]", "{\"choices\":[],\"candidates\":[],\"content\":[]}",
                             "{\"choices\":[{\"message\":{\"content\":5}}],\"candidates\":[{\"content\":{}}],"
                             "\"content\":[{\"type\":\"tool_use\"}],\"response\":null}"}) {
      auto reply = service.ask(p, testing::json_answer(body));
      ASSERT_FALSE(reply) << provider << " " << body;
      EXPECT_EQ(reply.error(), "Respuesta vacía de " + std::string(p.name)) << body;
    }
  }
}

TEST(CallAi, AnswerTextIsTakenExactlyEvenWhenEmpty) {
  using namespace testing;
  const std::pair<ProviderPath, std::string (*)(const std::string&)> cases[] = {
      {kProviderPaths[0], chat_answer}, {kProviderPaths[3], gemini_answer},
      {kProviderPaths[4], claude_answer}, {kProviderPaths[5], ollama_answer}};
  Service service;
  for (const auto& [p, shape] : cases) {
    // An empty text, a text padded with whitespace, and a four-byte character all come back byte
    // for byte. An empty string that is present counts as a success here, unlike a missing one.
    for (const char* text : {"", "  {\"a\": 1}\n", "ñandú \xf0\x9f\x90\xa6"}) {
      auto reply = service.ask(p, json_answer(shape(text)));
      ASSERT_TRUE(reply) << p.provider << ": " << reply.error();
      EXPECT_EQ(reply->text, text) << p.provider;
    }
  }
}

TEST(CallAi, BodyThatIsNotJsonGivesTheReadersOwnDescription) {
  Service service;
  for (const ProviderPath& p : kProviderPaths) {
    auto reply = service.ask(p, test::Answer{.status = 200, .body = "<html>Gateway</html>"});
    ASSERT_FALSE(reply) << p.provider;
    // The error is the JSON library's own message for the parse failure, with no prefix added by
    // call_ai.
    EXPECT_THAT(reply.error(), StartsWith("[json.exception.parse_error")) << p.provider;
  }
}

TEST(CallAi, ServerThatCannotBeReachedIsAConnectionError) {
  int closed_port = 0;
  {
    LoopbackServer gone;
    closed_port = gone.port();
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(closed_port);
  Endpoints e;
  // Ollama and LM Studio take their addresses from the settings below, not from this table.
  for (std::string* field : {&e.openai, &e.deepseek, &e.gemini, &e.anthropic}) *field = base;
  const std::pair<const char*, std::string> cases[] = {
      {"openai", "Error conectando con ChatGPT API: "},
      {"deepseek", "Error conectando con DeepSeek: "},
      {"gemini", "Error conectando con Gemini: "},
      {"claude", "Error conectando con Claude: "},
      {"ollama", "No se pudo conectar con Ollama en " + base + ": "},
      {"lmstudio", "Error conectando con LM Studio local: "},
  };
  for (const auto& [provider, prefix] : cases) {
    // A distinctive key lets the last check prove that it is absent from the error text.
    Ajustes a = ai_settings(provider, "sk-secreta-123");
    // The expected Ollama prefix shows base without this trailing slash, so the address is trimmed
    // before it is reported.
    a.ollama_url = base + "/";
    a.lmstudio_url = base;
    auto reply = call_ai(a, "s", "u", e);
    ASSERT_FALSE(reply) << provider;
    EXPECT_THAT(reply.error(), StartsWith(prefix));
    // Something must follow the prefix: the cause of the failure.
    EXPECT_GT(reply.error().size(), prefix.size()) << provider;
    EXPECT_THAT(reply.error(), Not(HasSubstr("sk-secreta-123"))) << provider;
  }

  // An address that does not parse fails at the request, with the provider's connection error.
  Ajustes a = ai_settings("ollama");
  // Spaces alone trim to an empty address, which the message then shows as nothing between "en "
  // and ": ".
  a.ollama_url = "   ";
  auto reply = call_ai(a, "s", "u", e);
  ASSERT_FALSE(reply);
  EXPECT_THAT(reply.error(), StartsWith("No se pudo conectar con Ollama en : "));
}

TEST(CallAi, KeyNeverAppearsInAnErrorText) {
  // The service echoes everything it got: the address (with the Gemini key in its query) and the
  // key headers. Keys with characters that travel percent-encoded are hidden in both forms.
  for (const char* key : {"sk-live-0123456789", "clave con/espacios+ñ"}) {
    LoopbackServer server;
    // Answers 400 with the full target and every header echoed in the body. Any key that reaches
    // the request would therefore reach the quoted body of the error.
    const test::Handler echo = [](const test::RecordedRequest& r) {
      std::string body = r.target;
      for (const auto& [name, value] : r.headers) body += " " + name + "=" + value;
      return test::Answer{.status = 400, .body = body};
    };
    for (const ProviderPath& p : kProviderPaths) server.route(p.path, echo);
    for (const ProviderPath& p : kProviderPaths) {
      auto reply = call_ai(ai_settings(p.provider, server, key), "s", "u", endpoints_for(server));
      ASSERT_FALSE(reply) << p.provider;
      EXPECT_THAT(reply.error(), Not(HasSubstr(key))) << p.provider << ": " << reply.error();
      // The second key's percent-encoded forms, with "%20" or "+" for its space, must be hidden
      // too.
      EXPECT_THAT(reply.error(), Not(HasSubstr("clave%20con"))) << reply.error();
      EXPECT_THAT(reply.error(), Not(HasSubstr("clave+con"))) << reply.error();
    }
    // The Gemini echo did carry the key, hidden.
    auto gemini = call_ai(ai_settings("gemini", server, key), "s", "u", endpoints_for(server));
    EXPECT_THAT(gemini.error(), HasSubstr("key=***"));
  }
}

TEST(CallAi, RequestsCarryingTheKeyFollowNoRedirectToAnotherHost) {
  for (const char* provider : {"openai", "gemini", "claude"}) {
    LoopbackServer server;
    LoopbackServer other;
    other.route("/stolen", json_answer(testing::chat_answer("robado")));
    // Every provider path answers 307 with the other server's address.
    for (const ProviderPath& p : kProviderPaths) server.route(p.path, test::redirect_to(other.url("/stolen"), 307));
    auto reply = call_ai(ai_settings(provider, server), "s", "u", endpoints_for(server));
    ASSERT_FALSE(reply) << provider;
    EXPECT_THAT(reply.error(), StartsWith("Error conectando con ")) << reply.error();
    EXPECT_THAT(reply.error(), HasSubstr("redirect to another origin refused"));
    // The other server must not have received any request at all.
    EXPECT_TRUE(other.requests().empty()) << provider;
  }

  // A redirect on the same origin is followed, the key with it.
  LoopbackServer server;
  server.route("/v1/chat/completions", test::redirect_to("/v2/chat/completions", 307));
  server.route("/v2/chat/completions", json_answer(testing::chat_answer("movido")));
  auto reply = call_ai(ai_settings("openai", server), "s", "u", endpoints_for(server));
  ASSERT_TRUE(reply) << reply.error();
  EXPECT_EQ(reply->text, "movido");
  // The Authorization header is sent again on the followed request.
  EXPECT_EQ(server.requests_to("/v2/chat/completions").front().header("Authorization"), "Bearer sk-test");
}

TEST(CallAi, CommandLineProvidersAreRoutedToTheirTools) {
  // No tool can be found: whatever the runner answers, it is not a request to any service.
  testing::TempDir empty;
  // With PATH and HOME pointed at an empty folder, no command-line tool can be found.
  test::ScopedEnv path("PATH", empty.path().c_str());
  test::ScopedEnv home("HOME", empty.path().c_str());
  LoopbackServer server;
  for (const char* provider : {"chatgpt-plus", "chatgpt_cli", "claude-cli", "gemini-cli"}) {
    // The key is empty: these providers must neither ask for one nor be treated as disabled.
    auto reply = call_ai(ai_settings(provider, server, ""), "s", "u", endpoints_for(server));
    ASSERT_FALSE(reply) << provider;
    EXPECT_NE(reply.error(), kAiDisabled) << provider;
    EXPECT_THAT(reply.error(), Not(StartsWith("Falta tu API key"))) << provider;
  }
  EXPECT_TRUE(server.requests().empty());
}

TEST(ChatCompletion, ReasoningModelNames) {
  for (const char* model : {"o1", "o1-mini", "o3", "o4-mini", "gpt-5", "gpt-5-mini", "gpt-6-luna"}) {
    EXPECT_TRUE(is_reasoning_model(model)) << model;
  }
  // Matching is case-sensitive and anchored at the start: "O1", " o1" and "gpt5" fail, and "o2" is
  // not among the reasoning names.
  for (const char* model : {"O1", "gpt-4o", "gpt-4.1", "o2", " o1", "", "gpt5"}) {
    EXPECT_FALSE(is_reasoning_model(model)) << model;
  }
}

}  // namespace
}  // namespace zelvra
