// Whether the AI command-line tools are installed and look signed in, and whether npm (which the
// Codex install script uses) is on PATH. Never fails: anything that cannot be checked counts as
// not found.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zelvra {

struct CliToolStatus {
  std::string id;      // the provider id of the settings
  std::string nombre;  // its display name
  bool installed = false;
  std::optional<std::string> path;
  bool logged_in = false;
};

struct CliStatus {
  std::vector<CliToolStatus> tools;  // Codex, Claude, Antigravity, in this order
  bool npm_available = false;
};

CliStatus check_cli_tools();

}  // namespace zelvra
