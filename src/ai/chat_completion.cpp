/*
 * Builds and sends chat requests in the OpenAI-compatible format. chat_request_body writes the
 * model and two messages, then either the reasoning effort or a fixed temperature, as chosen by
 * is_reasoning_model. chat_completion posts that body through exchange_json and picks the reply
 * text out of the JSON answer.
 */
#include "ai/chat_completion.h"

#include <array>

#include "ai/http_answer.h"
#include "core/json_writer.h"
#include "text/unicode.h"

namespace zelvra {

bool is_reasoning_model(std::string_view model) {
  // This is a prefix test only. For example, "o3-mini" and "gpt-5.1" count, while "my-o1" does
  // not.
  static constexpr std::array<std::string_view, 5> kPrefixes = {"o1", "o3", "o4", "gpt-5", "gpt-6"};
  for (const std::string_view prefix : kPrefixes) {
    if (model.starts_with(prefix)) return true;
  }
  return false;
}

std::string chat_request_body(const ChatRequest& request) {
  std::string body;
  JsonWriter w(body);
  w.begin_object().key("model").string(request.model).key("messages").begin_array();
  w.begin_object().key("role").string("system").key("content").string(request.system).end_object();
  w.begin_object().key("role").string("user").key("content").string(request.user).end_object();
  w.end_array();
  // A reasoning model whose effort is absent or empty gets neither reasoning_effort nor
  // temperature.
  if (is_reasoning_model(request.model)) {
    if (request.reasoning_effort && !request.reasoning_effort->empty()) {
      w.key("reasoning_effort").string(*request.reasoning_effort);
    }
  } else {
    w.key("temperature").raw("0.2");
  }
  w.end_object();
  return body;
}

Result<std::string> chat_completion(const HttpClient& client, const ChatRequest& request) {
  const std::string name(request.name);
  const std::string_view key = trim_space(request.api_key);

  HttpRequest post;
  post.method = "POST";
  post.url = std::string(request.url);
  post.headers.push_back({"Content-Type", "application/json"});
  // The key is trimmed again here, so a key made only of spaces sends no header.
  if (!key.empty()) post.headers.push_back({"Authorization", "Bearer " + std::string(key), true});
  post.body = chat_request_body(request);

  // Both error prefixes embed the name. For example, the name X gives "Error conectando con X: ".
  // The trimmed key is passed along with them.
  const auto answer =
      exchange_json(client, std::move(post), {"Error conectando con " + name + ": ", name + " respondió "}, key);
  if (!answer) return Error{answer.error()};
  // Only a missing content field gives the empty-answer error; an empty string is returned as a
  // valid reply.
  const std::string* content = json_text_at(*answer, {"choices", "", "message", "content"});
  if (content == nullptr) return Error{"Respuesta vacía de " + name};
  return *content;
}

}  // namespace zelvra
