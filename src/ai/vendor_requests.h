// The AI services that speak their own protocol: Google Gemini, Anthropic and a local Ollama
// server. Each sends one POST with a JSON body and answers the model's text exactly as the service
// returned it, or an error text in which the key never appears.
#pragma once

#include <string>
#include <string_view>

#include "core/result.h"
#include "net/http_client.h"

namespace zelvra {

// The texts of one request to a model.
struct ModelPrompt {
  std::string_view model;
  std::string_view system;
  std::string_view user;
};

// POST to `url` (the generateContent address of the model) with the key in the query member `key`
// and no other header than the content type. Answers candidates[0].content.parts[0].text.
// Errors: "Error conectando con Gemini: {}", "Gemini respondió {status}: {body}", the JSON reader's
// description, "Respuesta vacía de Gemini".
Result<std::string> gemini_generate(const HttpClient& client, std::string_view url, std::string_view key,
                                    const ModelPrompt& prompt);

// POST to `url` (the messages address) with the key in x-api-key and anthropic-version 2023-06-01;
// max_tokens 1200, temperature 0.2. Answers content[0].text.
// Errors: "Error conectando con Claude: {}", "Claude respondió {status}: {body}", the JSON reader's
// description, "Respuesta vacía de Claude".
Result<std::string> anthropic_messages(const HttpClient& client, std::string_view url, std::string_view key,
                                       const ModelPrompt& prompt);

// POST to `base` + "/api/generate" without any key; the prompt is the system text, two line feeds
// and the user text, not streamed. Answers the member response.
// Errors: "No se pudo conectar con Ollama en {base}: {}", "Ollama respondió HTTP {status}", the JSON
// reader's description, "Respuesta vacía de Ollama".
Result<std::string> ollama_generate(const HttpClient& client, std::string_view base, const ModelPrompt& prompt);

}  // namespace zelvra
