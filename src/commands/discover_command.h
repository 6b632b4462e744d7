// The sources page's outlet discovery: the typed address to a DiscoverResult (fetcher/discovery.h).
#pragma once

#include <string>

#include "commands/dispatcher.h"
#include "core/result.h"

namespace zelvra {

// Answers the DiscoverResult JSON, or the text of a failed input check.
Result<std::string> discover_outlet_command(const CommandContext& ctx);

}  // namespace zelvra
