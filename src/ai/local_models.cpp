/*
 * Asks a local model server which models it offers. A fixed table gives, for each provider id, the
 * listing path and the member names that hold the list and each model name. list_local_models
 * sends one GET to base plus path, and local_model_names reads the names from the parsed answer.
 * An id not in the table yields an empty list in both, and no request is sent.
 */
#include "ai/local_models.h"

#include <array>

#include "ai/http_answer.h"
#include "net/http_client.h"

namespace zelvra {
namespace {

struct LocalServer {
  std::string_view provider;
  std::string_view name;  // in error texts
  std::string_view path;
  std::string_view list_member;
  std::string_view name_member;
};

constexpr std::array<LocalServer, 2> kLocalServers = {{
    {"ollama", "Ollama", "/api/tags", "models", "name"},
    {"lmstudio", "LM Studio", "/v1/models", "data", "id"},
}};

// Compares exactly, case-sensitive, with each table entry in turn.
const LocalServer* find_server(std::string_view provider) {
  for (const LocalServer& s : kLocalServers) {
    if (s.provider == provider) return &s;
  }
  return nullptr;
}

}  // namespace

std::vector<std::string> local_model_names(std::string_view provider, const Json& answer) {
  std::vector<std::string> names;
  const LocalServer* server = find_server(provider);
  if (server == nullptr) return names;
  const Json* list = json_member(answer, server->list_member);
  if (list == nullptr || !list->is_array()) return names;
  for (const Json& item : *list) {
    // Each item must be an object with a string member: {"name":"llama3"} gives "llama3", and
    // {"name":3} is skipped.
    if (const std::string* name = json_text_at(item, {server->name_member})) names.push_back(*name);
  }
  return names;
}

Result<std::vector<std::string>> list_local_models(std::string_view provider, std::string_view base_url) {
  const LocalServer* server = find_server(provider);
  if (server == nullptr) return std::vector<std::string>{};

  const std::string_view base = trimmed_base(base_url);

  const HttpClient client = make_client(kLocalModelsTimeoutSeconds);
  const HttpResult result = client.get(std::string(base) + std::string(server->path));
  const std::string not_found = "No se detectó " + std::string(server->name) + " en " + std::string(base) + ": ";
  if (!result.ok()) return Error{not_found + result.error};
  // A body cut off is reported with the same not-found wording as a failed connection.
  if (result.response->body_error) return Error{not_found + *result.response->body_error};
  auto answer = read_answer_json(*result.response);
  if (!answer) return Error{answer.error()};
  return local_model_names(provider, *answer);
}

}  // namespace zelvra
