// The page commands of the AI assistance: the framing analysis of a story, the connection test and
// the listing of a local server's models. All three run as tasks.
#pragma once

#include <string>

#include "commands/dispatcher.h"
#include "core/result.h"

namespace zelvra {

// historiaId → the stored AiAnalysis as its JSON object.
Result<std::string> analyze_story_ai_command(const CommandContext& ctx);
// ajustes (the settings as the form holds them) → the confirmation message as a JSON string.
Result<std::string> test_ai_connection_command(const CommandContext& ctx);
// provider, baseUrl → the model names as a JSON array of strings.
Result<std::string> list_local_models_command(const CommandContext& ctx);

}  // namespace zelvra
