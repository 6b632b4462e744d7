/*
 * Each function builds one JSON POST for its service, sends it through exchange_json with that
 * service's error wording, and reads the model's text from a fixed path in the parsed answer.
 * json_post supplies the method, address, content type and body that every request shares.
 * text_or_empty passes any error from the exchange through unchanged, and turns a missing text
 * into "Respuesta vacía de {name}".
 */
#include "ai/vendor_requests.h"

#include "ai/http_answer.h"
#include "core/json_writer.h"
#include "net/percent_encoding.h"

namespace zelvra {
namespace {

HttpRequest json_post(std::string url, std::string body) {
  HttpRequest post;
  post.method = "POST";
  post.url = std::move(url);
  post.headers.push_back({"Content-Type", "application/json"});
  post.body = std::move(body);
  return post;
}

// A failed exchange keeps its own error text, and a JSON answer without a text at `path` becomes
// the empty-reply error for `name`.
Result<std::string> text_or_empty(const Result<Json>& answer, std::initializer_list<std::string_view> path,
                                  std::string_view name) {
  if (!answer) return Error{answer.error()};
  const std::string* text = json_text_at(*answer, path);
  if (text == nullptr) return Error{"Respuesta vacía de " + std::string(name)};
  return *text;
}

}  // namespace

Result<std::string> gemini_generate(const HttpClient& client, std::string_view url, std::string_view key,
                                    const ModelPrompt& prompt) {
  std::string body;
  JsonWriter w(body);
  w.begin_object();
  w.key("systemInstruction").begin_object().key("parts").begin_array();
  w.begin_object().key("text").string(prompt.system).end_object();
  w.end_array().end_object();
  w.key("contents").begin_array().begin_object().key("parts").begin_array();
  w.begin_object().key("text").string(prompt.user).end_object();
  w.end_array().end_object().end_array();
  // The temperature is written raw, so the body holds the number 0.2 rather than a quoted string.
  w.key("generationConfig").begin_object().key("temperature").raw("0.2").end_object();
  w.end_object();

  // The key is percent-encoded as a query component, so characters such as "&" or "=" in it cannot
  // split or end the query.
  std::string address = std::string(url) + "?key=" + percent_encode(key, EncodeSet::kComponent);
  const auto answer = exchange_json(client, json_post(std::move(address), std::move(body)),
                                    {"Error conectando con Gemini: ", "Gemini respondió "}, key);
  // As the header states, this path reads candidates[0].content.parts[0].text.
  return text_or_empty(answer, {"candidates", "", "content", "parts", "", "text"}, "Gemini");
}

Result<std::string> anthropic_messages(const HttpClient& client, std::string_view url, std::string_view key,
                                       const ModelPrompt& prompt) {
  std::string body;
  JsonWriter w(body);
  // The model goes in the body here, while Gemini's model comes from its address.
  w.begin_object().key("model").string(prompt.model).key("max_tokens").integer(1200);
  w.key("temperature").raw("0.2").key("system").string(prompt.system);
  w.key("messages").begin_array();
  w.begin_object().key("role").string("user").key("content").string(prompt.user).end_object();
  w.end_array().end_object();

  HttpRequest post = json_post(std::string(url), std::move(body));
  post.headers.push_back({"x-api-key", std::string(key), true});
  post.headers.push_back({"anthropic-version", "2023-06-01"});
  const auto answer =
      exchange_json(client, std::move(post), {"Error conectando con Claude: ", "Claude respondió "}, key);
  return text_or_empty(answer, {"content", "", "text"}, "Claude");
}

Result<std::string> ollama_generate(const HttpClient& client, std::string_view base, const ModelPrompt& prompt) {
  std::string body;
  JsonWriter w(body);
  w.begin_object().key("model").string(prompt.model);
  // This request has no separate system member, so the system text comes first and two line feeds
  // divide it from the user text.
  w.key("prompt").string(std::string(prompt.system) + "\n\n" + std::string(prompt.user));
  w.key("stream").boolean(false).end_object();

  const AiErrorWording wording{"No se pudo conectar con Ollama en " + std::string(base) + ": ",
                               "Ollama respondió HTTP ", false};
  // No key is sent, so an empty one is passed to exchange_json.
  const auto answer = exchange_json(client, json_post(std::string(base) + "/api/generate", std::move(body)), wording, {});
  return text_or_empty(answer, {"response"}, "Ollama");
}

}  // namespace zelvra
