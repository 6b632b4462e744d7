// The settings page's commands: saving the whole settings record (then purging by the retention
// received) and purging on demand, answering the database file's size in KB.
#pragma once

#include <string>

#include "commands/dispatcher.h"
#include "core/result.h"
#include "platform/key_protection.h"
#include "storage/ajustes.h"
#include "storage/app_state.h"

namespace zelvra {

// Stores the settings within their limits (the AI key protected by `keys`), then purges with the
// retention as received: a value past the stored limit still purges by itself this once, and one
// below 1 purges as 1 day.
Status save_ajustes(const AppState& state, const Ajustes& ajustes, const KeyProtector* keys);

Result<std::string> save_ajustes_command(const CommandContext& ctx);
Result<std::string> purge_now_command(const CommandContext& ctx);

}  // namespace zelvra
