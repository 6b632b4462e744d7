// Which models a local model server (Ollama or LM Studio) offers, for the model field of the
// settings page. One GET on a client with an 8-second limit; nothing is stored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json_reader.h"
#include "core/result.h"

namespace zelvra {

inline constexpr unsigned kLocalModelsTimeoutSeconds = 8;

// The model names of a listing answer of `provider`: Ollama's models[].name, LM Studio's data[].id,
// in order, duplicates kept, elements without a string name skipped; empty for any other shape.
std::vector<std::string> local_model_names(std::string_view provider, const Json& answer);

// `provider` "ollama" asks {base}/api/tags, "lmstudio" {base}/v1/models, where base is `base_url`
// trimmed and without trailing "/"; any other provider answers the empty list without a request.
// The HTTP status is not looked at. Errors: "No se detectó Ollama en {base}: {}" / "No se detectó
// LM Studio en {base}: {}" when no answer arrives, the JSON reader's description for a body that
// is not JSON.
Result<std::vector<std::string>> list_local_models(std::string_view provider, std::string_view base_url);

}  // namespace zelvra
