// Storing a story's AI analysis with the story.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/records.h"
#include "core/result.h"

namespace zelvra {

// Sets the story's AI summary to the analysis's neutral summary and its analysis column to the
// analysis as JSON, replacing an earlier analysis. An unknown id changes nothing. Errors:
// "SQLite open error: ..." or the database library's message; nothing is stored then.
Status store_historia_analisis(const std::filesystem::path& db, std::string_view historia_id,
                               const AiAnalysis& analisis);

}  // namespace zelvra
