// Opening a script in a visible terminal window.
//
// The terminals are tried in this order: x-terminal-emulator (the system's choice), gnome-terminal,
// konsole, xfce4-terminal, xterm; the first found on PATH runs "/bin/sh SCRIPT" with the title.
// The terminal lives on its own: we do not wait for it or read anything from it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace zelvra {

struct TerminalCommand {
  std::filesystem::path program;
  std::vector<std::string> args;
};

using ProgramFinder = std::function<std::optional<std::filesystem::path>(std::string_view name)>;

// The command line that shows `script` under `title` in the first terminal `find` knows, or none.
std::optional<TerminalCommand> terminal_command(std::string_view title, const std::filesystem::path& script,
                                                const ProgramFinder& find);

// Starts the script in a terminal found on PATH. The error is the reason in Spanish.
Status open_in_terminal(std::string_view title, const std::filesystem::path& script);

// `s` as one single-quoted word for a POSIX shell ("'" becomes '\'' inside).
std::string sh_quote(std::string_view s);

}  // namespace zelvra
