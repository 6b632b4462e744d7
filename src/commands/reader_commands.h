// The commands that open the reader window: an article (open_reader) and an outlet's site for
// signing in (open_outlet_login).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "core/result.h"

namespace zelvra {

// Records one reading of `url` for the reading diet: a lecturas row with the outlet's bias
// ("centro" when the outlet is unknown or its bias cannot be read) and, only once that row is
// written, the article marked read. Every failure is silent; answers whether the row was written.
bool record_reading(const std::filesystem::path& db, std::string_view medio_slug, std::string_view url, int64_t now);

// "Lector Zelvra (Traducido ES)", "Lector Zelvra · 🛡️" or "Lector Zelvra", then " · " and the
// first 64 characters of the article title.
std::string reader_title(std::string_view titulo, bool translated, bool adblock_enabled);
// "Iniciar sesión en {nombre} (sesión guardada localmente)".
std::string login_title(std::string_view nombre);

// open_reader: records the reading when the page names the outlet, then opens the article with ad
// blocking as the settings say and the translation bar. Answers null.
Result<std::string> open_reader_command(const CommandContext& ctx);
// open_outlet_login: opens the site with nothing injected. Answers null.
Result<std::string> open_outlet_login_command(const CommandContext& ctx);

}  // namespace zelvra
