// The AI analysis of how one story is framed across the political spectrum.
//
// The prompt holds the story's title and up to 12 of its headlines (newest first), each with its
// outlet's name, bias and factuality; the model is told to answer one JSON object, which is cut out
// of its reply, read into an AiAnalysis and stored with the story.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/json_reader.h"
#include "core/records.h"
#include "core/result.h"
#include "net/endpoints.h"

namespace zelvra {

inline constexpr size_t kMaxCoverageLines = 12;

// The fixed instructions sent as the system text.
extern const std::string_view kAnalysisSystemText;

// "HISTORIA: {titulo}\nCOBERTURAS:\n" and one line per headline (at most 12), joined with line
// feeds. The untranslated texts are used, unchanged; an outlet that is not among `medios` shows its
// slug, bias "centro" and factuality "mixta".
std::string analysis_user_text(const Historia& historia, const std::vector<Medio>& medios);

// The strings of the array under `key`, trimmed, without blank ones and non-strings, in order; the
// empty list when the member is missing or not an array.
std::vector<std::string> json_string_list(const Json& object, std::string_view key);

// Reads the model's reply: trimmed, cut from its first "{" through its last "}", parsed. Errors:
// "La IA no devolvió JSON válido" (no "{"), "La IA no devolvió JSON completo" (no "}" after it),
// "Error parseando JSON de IA: {reader's description}". Missing or mistyped members read as empty.
Result<AiAnalysis> read_analysis_reply(std::string_view reply, std::string_view proveedor, int64_t now);

// The whole analysis of the story `historia_id`: reads the settings, outlets and stories, asks the
// configured provider, stores the analysis with the story and answers it. "Historia no encontrada"
// for an unknown id; any failure stores nothing. `clock` gives the time of the outlets' counts when
// the analysis starts, and the analysis's time once the provider has answered (which may be two
// minutes later).
Result<AiAnalysis> analyze_story(const std::filesystem::path& db, const Endpoints& endpoints,
                                 std::string_view historia_id,
                                 const std::function<int64_t()>& clock = unix_now);

}  // namespace zelvra
