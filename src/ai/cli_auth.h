// Signing in to the AI command-line tools, and installing the Codex tool, in a terminal window.
//
// A small POSIX sh script (LF line ends, no byte-order mark, mode 0700, every path single-quoted)
// is written into the private folder "mirvale-cli-auth" under the temporary folder and opened in a
// terminal, where the tool's own sign-in runs; we never see the user's credentials and do not wait.
// When the Codex tool is missing, its script installs it with npm into the per-user prefix ~/.local
// and then signs in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zelvra {

struct AuthScript {
  std::string file_name;        // e.g. "login-claude.sh"
  std::string title;            // the terminal window's title
  std::vector<std::string> lines;
  std::string message;          // what the page tells the user once the terminal opened
};

// The script for `tool` ("codex"/"chatgpt-plus", "claude"/"claude-cli", "gemini"/"gemini-cli")
// given the tool's location (none: not installed). Errors are the texts the page shows.
Result<AuthScript> auth_script(std::string_view tool, const std::optional<std::filesystem::path>& location);

// The script's file content: the lines joined with line feeds and a final line feed.
std::string script_text(const AuthScript& script);

// Locates the tool, writes its script and opens it in a terminal; answers the message for the page.
Result<std::string> connect_cli_tool(std::string_view tool);

}  // namespace zelvra
