/*
 * Routes one AI request from the settings to a provider. call_ai first compares the provider id
 * with the command-line tool ids and hands a match to call_cli_provider. Otherwise it looks the id
 * up in the kHttpProviders table, checks the key and picks the model. call_http_provider then
 * builds the address from base_address and request_address and dispatches on the row's protocol.
 * Each table row holds everything that differs between HTTP providers, so a new provider is a new
 * row, plus a Protocol case if it needs a new wire format.
 */
#include "ai/call_ai.h"

#include <array>
#include <string>

#include "ai/chat_completion.h"
#include "ai/cli_providers.h"
#include "ai/http_answer.h"
#include "ai/vendor_requests.h"
#include "net/http_client.h"
#include "net/percent_encoding.h"
#include "text/unicode.h"

namespace zelvra {
namespace {

// The wire format a row speaks. call_http_provider switches on it, so a new value needs a case
// there as well.
enum class Protocol { ChatCompletions, Gemini, Anthropic, Ollama };

// One row per HTTP provider. vendor and local_server are pointers to members, and each row in the
// table sets exactly one of them; base_address relies on that.
struct HttpProvider {
  std::string_view id;  // the ai_provider value
  Protocol protocol;
  std::string_view key_message;  // answered when the key is empty; empty: no key is used
  std::string_view default_model;
  std::string Endpoints::*vendor;      // the vendor's address, or nullptr for a local server
  std::string Ajustes::*local_server;  // the setting with a local server's address, or nullptr
  std::string_view path;               // "{}" stands for the model
  bool base_override;                  // ai_base_url replaces the vendor address when set
  bool sends_effort;                   // the reasoning effort goes with reasoning models
  std::string_view name;               // in error texts
  std::string_view label;              // the proveedor label is "{label} ({model})"
};

// find_http_provider takes the first row whose id matches, so ids must stay distinct. Only the
// first two rows set base_override, and only the first row sends the effort. The one row whose
// path holds {} gets the model spliced in; for example, its default model turns the path into
// /v1beta/models/gemini-2.5-flash:generateContent.
constexpr std::array<HttpProvider, 9> kHttpProviders = {{
    {"openai", Protocol::ChatCompletions, "Falta tu API key de OpenAI (ChatGPT) en Ajustes.", "gpt-4o-mini",
     &Endpoints::openai, nullptr, "/v1/chat/completions", true, true, "ChatGPT API", "ChatGPT API"},
    {"qwen", Protocol::ChatCompletions, "Falta tu API key de Qwen (DashScope) en Ajustes.", "qwen-plus",
     &Endpoints::dashscope, nullptr, "/compatible-mode/v1/chat/completions", true, false, "Qwen", "Qwen"},
    {"deepseek", Protocol::ChatCompletions, "Falta tu API key de DeepSeek en Ajustes.", "deepseek-chat",
     &Endpoints::deepseek, nullptr, "/chat/completions", false, false, "DeepSeek", "DeepSeek"},
    {"mistral", Protocol::ChatCompletions, "Falta tu API key de Mistral en Ajustes.", "mistral-small-latest",
     &Endpoints::mistral, nullptr, "/v1/chat/completions", false, false, "Mistral", "Mistral"},
    {"grok", Protocol::ChatCompletions, "Falta tu API key de xAI Grok en Ajustes.", "grok-3-mini", &Endpoints::xai,
     nullptr, "/v1/chat/completions", false, false, "Grok (xAI)", "Grok"},
    {"lmstudio", Protocol::ChatCompletions, "", "local-model", nullptr, &Ajustes::lmstudio_url,
     "/v1/chat/completions", false, false, "LM Studio local", "LM Studio"},
    {"gemini", Protocol::Gemini, "Falta tu API key de Google Gemini en Ajustes.", "gemini-2.5-flash",
     &Endpoints::gemini, nullptr, "/v1beta/models/{}:generateContent", false, false, "Gemini", "Gemini API"},
    {"claude", Protocol::Anthropic, "Falta tu API key de Anthropic Claude en Ajustes.", "claude-sonnet-4-5",
     &Endpoints::anthropic, nullptr, "/v1/messages", false, false, "Claude", "Claude API"},
    {"ollama", Protocol::Ollama, "", "llama3.2", nullptr, &Ajustes::ollama_url, "/api/generate", false, false,
     "Ollama", "Ollama local"},
}};

// call_ai checks these ids before the HTTP table. The first two both reach the same tool in
// call_cli_provider.
constexpr std::array<std::string_view, 4> kCliProviders = {"chatgpt-plus", "chatgpt_cli", "claude-cli", "gemini-cli"};

// A linear scan with an exact comparison. An unknown id gives nullptr, which call_ai turns into
// the disabled text.
const HttpProvider* find_http_provider(std::string_view id) {
  for (const HttpProvider& p : kHttpProviders) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// The provider's base address: a local server's setting, the custom base, or the vendor's address.
std::string base_address(const HttpProvider& p, const Ajustes& ajustes, const Endpoints& endpoints) {
  // A row with local_server reads its address from the settings. Otherwise vendor is dereferenced
  // without a check, which is why every row must set one of the two.
  if (p.local_server != nullptr) return std::string(trimmed_base(ajustes.*p.local_server));
  return endpoints.*p.vendor;
}

// The full request address. A custom base replaces everything up to "/chat/completions".
std::string request_address(const HttpProvider& p, std::string_view base, std::string_view model,
                            const Ajustes& ajustes) {
  // Only rows with base_override look at ai_base_url, and a value of only spaces counts as unset.
  // The result always ends in /chat/completions whatever the row's path, so a custom base also
  // drops a row's longer path prefix such as /compatible-mode/v1.
  if (p.base_override && !trim_space(ajustes.ai_base_url).empty()) {
    return std::string(trimmed_base(ajustes.ai_base_url)) + "/chat/completions";
  }
  std::string path(p.path);
  // Only the first {} is replaced, and the model is percent-encoded as a path component before it
  // goes in.
  if (const auto at = path.find("{}"); at != std::string::npos) {
    path.replace(at, 2, percent_encode(model, EncodeSet::kComponent));
  }
  return std::string(base) + path;
}

Result<std::string> call_http_provider(const HttpProvider& p, const Ajustes& ajustes, std::string_view key,
                                       std::string_view effort, std::string_view model, std::string_view system,
                                       std::string_view user, const Endpoints& endpoints) {
  // Each call builds its own client with kAiTimeoutSeconds; no client is shared between calls.
  const HttpClient client = make_client(kAiTimeoutSeconds);
  const std::string base = base_address(p, ajustes, endpoints);
  const std::string url = request_address(p, base, model, ajustes);
  const ModelPrompt prompt{model, system, user};
  switch (p.protocol) {
    case Protocol::ChatCompletions: {
      ChatRequest request;
      if (p.sends_effort) request.reasoning_effort = effort;
      request.url = url;
      // A row with an empty key_message is a local server that takes no key. The key is blanked so
      // that chat_completion sends no Authorization header.
      request.api_key = p.key_message.empty() ? std::string_view() : key;
      request.model = model;
      request.system = system;
      request.user = user;
      request.name = p.name;
      return chat_completion(client, request);
    }
    case Protocol::Gemini:
      return gemini_generate(client, url, key, prompt);
    case Protocol::Anthropic:
      return anthropic_messages(client, url, key, prompt);
    case Protocol::Ollama:
      // ollama_generate receives the base address rather than the url built above.
      return ollama_generate(client, base, prompt);
  }
  // Reached only if protocol holds a value outside the four enumerators.
  return Error{std::string(kAiDisabled)};
}

}  // namespace

Result<AiReply> call_ai(const Ajustes& ajustes, std::string_view system, std::string_view user,
                        const Endpoints& endpoints) {
  // The key is trimmed once here. That same view is checked, sent and later hidden from error
  // texts.
  const std::string_view key = trim_space(ajustes.ai_api_key);
  std::string_view effort = trim_space(ajustes.ai_reasoning_effort);
  // An empty or blank effort setting becomes low for both the command-line and the HTTP providers.
  if (effort.empty()) effort = "low";
  // The id is not trimmed, so a stray space or a change of case makes it an unknown provider.
  const std::string_view provider = ajustes.ai_provider;

  for (const std::string_view cli : kCliProviders) {
    if (provider == cli) return call_cli_provider(provider, trim_space(ajustes.ai_model), effort, system, user);
  }

  const HttpProvider* p = find_http_provider(provider);
  if (p == nullptr) return Error{std::string(kAiDisabled)};
  // A row that needs a key fails before any request when the trimmed key is empty, returning that
  // row's own message.
  if (!p->key_message.empty() && key.empty()) return Error{std::string(p->key_message)};

  std::string_view model = trim_space(ajustes.ai_model);
  // A blank model setting falls back to the row's default, and whichever model is chosen also goes
  // into the label.
  if (model.empty()) model = p->default_model;

  auto text = call_http_provider(*p, ajustes, key, effort, model, system, user, endpoints);
  // Any request error passes through hide_secret with the key before it is returned.
  if (!text) return Error{hide_secret(text.error(), key)};
  // A row labelled L and the model m give the label "L (m)".
  return AiReply{std::move(*text), std::string(p->label) + " (" + std::string(model) + ")"};
}

}  // namespace zelvra
