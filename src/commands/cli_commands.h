// The commands about the AI command-line tools: their status, and signing in to them.
#pragma once

#include <string>

#include "ai/cli_status.h"
#include "commands/dispatcher.h"
#include "core/result.h"

namespace zelvra {

// The CliStatus JSON: {"tools":[{"id","nombre","installed","path","logged_in"}...],"npm_available"}.
std::string cli_status_json(const CliStatus& status);

Result<std::string> check_cli_status_command(const CommandContext& ctx);
Result<std::string> connect_cli_auth_command(const CommandContext& ctx);

}  // namespace zelvra
