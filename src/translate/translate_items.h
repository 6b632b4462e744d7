// Translating one stored item (a headline with its lead, or a story's title with its lead) and
// storing the result. These run as tasks: each holds one permit of the caller's semaphore for the
// translation and the storage of its item, and nothing here fails loudly.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/app_state.h"
#include "core/result.h"
#include "platform/task_runtime.h"

namespace zelvra {

// A title and its lead in Spanish. The title must translate; a lead that is blank or whose
// translation fails gives none.
struct TranslatedPair {
  std::string titulo;
  std::optional<std::string> bajada;
};
Result<TranslatedPair> translate_pair(std::string_view titulo, std::string_view bajada, const Endpoints& endpoints);

// Translates a headline and its lead and stores them with the article; true when stored.
bool translate_titular(Semaphore& semaphore, const AppState& state, const std::string& articulo_id,
                       const std::string& texto, const std::string& bajada);

// Translates a story's title and lead and stores them with the story; every failure is silent.
void translate_historia(Semaphore& semaphore, const AppState& state, const std::string& historia_id,
                        const std::string& titulo, const std::string& entradilla);

}  // namespace zelvra
