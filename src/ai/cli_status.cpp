/*
 * Reports whether each of the three AI command-line tools is found and looks signed in, and
 * whether npm is on PATH. Sign-in is judged by files in the home folder, except that a found Codex
 * or Antigravity tool counts as signed in.
 */
#include "ai/cli_status.h"

#include <sys/stat.h>

#include "ai/cli_finders.h"
#include "platform/path_scan.h"

namespace zelvra {

namespace {

namespace fs = std::filesystem;

// stat follows links, so a directory, a failed stat or any other non-regular file counts as
// absent.
bool file_exists(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> text_of(const std::optional<fs::path>& p) {
  if (!p) return std::nullopt;
  return p->string();
}

}  // namespace

CliStatus check_cli_tools() {
  const fs::path home = home_dir();
  const auto codex = find_codex();
  const bool codex_auth = file_exists(home / ".codex" / "auth.json");
  const auto claude = find_claude();
  bool claude_auth = file_exists(home / ".claude" / ".credentials.json");
  if (!claude_auth) claude_auth = file_exists(home / ".claude.json");
  const auto agy = find_agy();
  const bool npm = find_on_path("npm").has_value();

  CliStatus status;
  status.tools.push_back({"chatgpt-plus", "ChatGPT Plus / Codex", codex.has_value(), text_of(codex),
                          codex.has_value() || codex_auth});
  status.tools.push_back({"claude-cli", "Claude Pro / Max CLI", claude.has_value(), text_of(claude), claude_auth});
  status.tools.push_back({"gemini-cli", "Gemini / Antigravity (agy)", agy.has_value(), text_of(agy), agy.has_value()});
  status.npm_available = npm;
  return status;
}

}  // namespace zelvra
