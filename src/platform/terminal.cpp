/*
 * Starts a terminal emulator that runs a shell script. terminal_command walks kTerminals in order,
 * takes the first program the finder locates, and turns its title and run styles into arguments;
 * open_in_terminal uses PATH as the finder and starts the result detached, and sh_quote turns any
 * text into one single-quoted shell word.
 */
#include "platform/terminal.h"

#include <array>

#include "platform/child_process.h"
#include "platform/path_scan.h"

namespace zelvra {

namespace {

enum class TitleForm { DashT, GnomeTitle, KonsoleTab };
enum class RunForm { DashE, DoubleDash, DashX };

struct Terminal {
  std::string_view name;
  TitleForm title;
  RunForm run;
};

// The order is the preference: x-terminal-emulator is tried first, xterm last.
constexpr std::array<Terminal, 5> kTerminals = {{
    {"x-terminal-emulator", TitleForm::DashT, RunForm::DashE},
    {"gnome-terminal", TitleForm::GnomeTitle, RunForm::DoubleDash},
    {"konsole", TitleForm::KonsoleTab, RunForm::DashE},
    {"xfce4-terminal", TitleForm::DashT, RunForm::DashX},
    {"xterm", TitleForm::DashT, RunForm::DashE},
}};

}  // namespace

std::optional<TerminalCommand> terminal_command(std::string_view title, const std::filesystem::path& script,
                                                const ProgramFinder& find) {
  for (const auto& t : kTerminals) {
    auto program = find(t.name);
    if (!program) continue;
    TerminalCommand cmd{*program, {}};
    switch (t.title) {
      case TitleForm::DashT: cmd.args = {"-T", std::string(title)}; break;
      case TitleForm::GnomeTitle: cmd.args = {"--title=" + std::string(title)}; break;
      case TitleForm::KonsoleTab: cmd.args = {"-p", "tabtitle=" + std::string(title)}; break;
    }
    switch (t.run) {
      case RunForm::DashE: cmd.args.push_back("-e"); break;
      case RunForm::DoubleDash: cmd.args.push_back("--"); break;
      case RunForm::DashX: cmd.args.push_back("-x"); break;
    }
    // For gnome-terminal and the title "Noticias" the arguments become --title=Noticias, --,
    // /bin/sh and the script path.
    cmd.args.push_back("/bin/sh");
    cmd.args.push_back(script.string());
    return cmd;
  }
  return std::nullopt;
}

Status open_in_terminal(std::string_view title, const std::filesystem::path& script) {
  auto cmd = terminal_command(title, script, [](std::string_view name) { return find_on_path(name); });
  if (!cmd) return Error{"no se encontró ninguna terminal instalada"};
  if (auto failed = start_detached(cmd->program, cmd->args)) return Error{*failed};
  return {};
}

std::string sh_quote(std::string_view s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') {
      // A quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
      // 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += "'";
  return out;
}

}  // namespace zelvra
