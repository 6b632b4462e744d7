// The page commands that translate on the user's request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "storage/app_state.h"
#include "commands/dispatcher.h"
#include "core/result.h"

namespace zelvra {

// Permits shared by the headline translations of one translate_story call.
inline constexpr std::ptrdiff_t kStoryTranslationPermits = 6;

// Translates and stores a story's own title and lead (unless it is in Spanish or already
// translated), then every headline not in Spanish and not yet translated, 6 at a time. Answers how
// many items were stored (the story's own texts count as one). A failing headline is skipped; a
// failing story title fails the whole call before any headline starts. "Historia no encontrada"
// when the id is not among the loaded stories.
Result<uint64_t> translate_story(const AppState& state, std::string_view historia_id);

// Translates a headline and its lead (whatever their language) and stores them with the article;
// answers the Spanish title and the Spanish lead or none.
struct ArticleTranslation {
  std::string titulo_es;
  std::optional<std::string> bajada_es;
};
Result<ArticleTranslation> translate_article(const AppState& state, std::string_view articulo_id,
                                             std::string_view titulo, std::string_view bajada);

// Command bodies: the count as a JSON number; [titulo_es, bajada_es or null].
Result<std::string> translate_story_command(const CommandContext& ctx);
Result<std::string> translate_article_command(const CommandContext& ctx);

}  // namespace zelvra
