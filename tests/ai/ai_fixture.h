// Loopback stand-ins for the AI services: every vendor address of the endpoints table points at
// one in-process server, and settings name the provider under test.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "net/endpoints.h"
#include "storage/ajustes.h"
#include "support/loopback_server.h"

namespace zelvra::testing {

inline Endpoints endpoints_for(const test::LoopbackServer& server) {
  Endpoints e;
  for (std::string* field : {&e.openai, &e.dashscope, &e.deepseek, &e.mistral, &e.xai, &e.gemini, &e.anthropic,
                             &e.ollama, &e.lmstudio}) {
    *field = server.base();
  }
  return e;
}

// Settings for `provider` with a key and the default model (no reasoning effort set).
inline Ajustes ai_settings(const std::string& provider, const std::string& key = "sk-test") {
  Ajustes a;
  a.ai_provider = provider;
  a.ai_api_key = key;
  a.ai_model = "";
  a.ai_reasoning_effort = "";
  return a;
}

// The same with the local servers at `server`.
inline Ajustes ai_settings(const std::string& provider, const test::LoopbackServer& server,
                           const std::string& key = "sk-test") {
  Ajustes a = ai_settings(provider, key);
  a.ollama_url = server.base();
  a.lmstudio_url = server.base();
  return a;
}

// Answer bodies carrying `text` in each protocol's shape.
inline std::string chat_answer(const std::string& text) {
  using J = nlohmann::json;
  J message = {{"role", "assistant"}, {"content", text}};
  J choice = {{"index", 0}, {"message", message}};
  return J{{"choices", J::array({choice})}}.dump();
}
inline std::string gemini_answer(const std::string& text) {
  using J = nlohmann::json;
  J part = {{"text", text}};
  J content = {{"role", "model"}, {"parts", J::array({part})}};
  J candidate = {{"content", content}};
  return J{{"candidates", J::array({candidate})}}.dump();
}
inline std::string claude_answer(const std::string& text) {
  using J = nlohmann::json;
  J block = {{"type", "text"}, {"text", text}};
  return J{{"content", J::array({block})}}.dump();
}
inline std::string ollama_answer(const std::string& text) {
  return nlohmann::json{{"model", "llama3.2"}, {"response", text}, {"done", true}}.dump();
}

inline test::Answer json_answer(std::string body, int status = 200) {
  return test::Answer{.status = status, .body = std::move(body), .content_type = "application/json"};
}

}  // namespace zelvra::testing
