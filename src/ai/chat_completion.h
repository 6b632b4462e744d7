// The OpenAI-compatible chat-completions protocol that six of the AI providers speak.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"
#include "net/http_client.h"

namespace zelvra {

// Every text is borrowed from the caller for the duration of the call.
struct ChatRequest {
  std::optional<std::string_view> reasoning_effort;  // sent to reasoning models only
  std::string_view url;      // the full chat-completions address
  std::string_view api_key;  // may be empty: then no Authorization header is sent
  std::string_view model;    // already trimmed and defaulted
  std::string_view system;
  std::string_view user;
  std::string_view name;     // the provider's display name, for error texts
};

// Whether `model` names a reasoning model, which takes no temperature: its name starts with "o1",
// "o3", "o4", "gpt-5" or "gpt-6" (case matters).
bool is_reasoning_model(std::string_view model);

// The JSON body: model, the system and user messages, then `reasoning_effort` (reasoning models,
// when one is given and not empty) or `temperature` 0.2 (other models).
std::string chat_request_body(const ChatRequest& request);

// One POST; answers choices[0].message.content exactly as sent (an empty text is an answer).
// Errors: "Error conectando con {name}: {transport}", "{name} respondió {status}: {first 240
// characters of the body}", the JSON reader's description, "Respuesta vacía de {name}". The key is
// never part of them.
Result<std::string> chat_completion(const HttpClient& client, const ChatRequest& request);

}  // namespace zelvra
