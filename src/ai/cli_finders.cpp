/*
 * Locates the AI command-line tools in the user's home and shapes a model name for one of them.
 * Each find_ function lists fixed candidate paths under home_dir in order. For codex it also adds
 * editor-extension folders. first_executable returns the first candidate that is executable, or
 * falls back to find_on_path. agy_model_name is independent and only builds a string.
 */
#include "ai/cli_finders.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "platform/path_scan.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

namespace fs = std::filesystem;

#if defined(__aarch64__)
// Chooses the platform folder inside an extension's bin to match the build's target architecture.
constexpr std::string_view kVscodePlatform = "linux-aarch64";
#else
constexpr std::string_view kVscodePlatform = "linux-x86_64";
#endif

// The order of the candidates is their priority. PATH is consulted only when none of them
// qualifies.
std::optional<fs::path> first_executable(const std::vector<fs::path>& candidates, std::string_view name) {
  for (const auto& c : candidates) {
    if (is_executable_file(c)) return c;
  }
  return find_on_path(name);
}

bool ends_with(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

fs::path home_dir() {
  const char* home = std::getenv("HOME");
  // An empty home leaves every candidate relative; for example, the first claude candidate becomes
  // .local/bin/claude.
  if (home == nullptr || *home == '\0') return {};
  return fs::path(home);
}

fs::path user_npm_prefix() { return home_dir() / ".local"; }

std::vector<fs::path> vscode_codex_dirs(const fs::path& extensions_dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  fs::directory_iterator it(extensions_dir, ec);
  if (ec) return found;
  // A listing error stops the scan but keeps the entries found so far.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = it->path().filename().string();
    // Names that are not valid UTF-8 are skipped before the prefix test.
    if (is_valid_utf8(name) && name.starts_with("openai.chatgpt-")) found.push_back(it->path());
  }
  return found;
}

std::optional<fs::path> find_codex() {
  const fs::path home = home_dir();
  std::vector<fs::path> candidates = {user_npm_prefix() / "bin" / "codex", home / ".codex" / "bin" / "codex"};
  auto extensions = vscode_codex_dirs(home / ".vscode" / "extensions");
  // The sort is descending by path, so the lexically greatest folder is tried first. For example,
  // "...chatgpt-1.2" comes before "...chatgpt-1.10".
  std::sort(extensions.begin(), extensions.end(), [](const fs::path& a, const fs::path& b) { return b < a; });
  for (const auto& dir : extensions) candidates.push_back(dir / "bin" / std::string(kVscodePlatform) / "codex");
  return first_executable(candidates, "codex");
}

std::optional<fs::path> find_claude() {
  const fs::path home = home_dir();
  return first_executable({home / ".local" / "bin" / "claude", home / ".claude" / "local" / "claude"}, "claude");
}

std::optional<fs::path> find_agy() {
  const fs::path home = home_dir();
  return first_executable({home / ".local" / "bin" / "agy", home / ".antigravity" / "bin" / "agy"}, "agy");
}

std::string agy_model_name(std::string_view model, std::string_view effort) {
  std::string m(trim_space(model));
  if (m.empty()) m = "gemini-4-hydrogen";
  const std::string lower = to_lower(m);
  for (std::string_view suffix : {"-low", "-medium", "-high", "-xhigh"}) {
    if (ends_with(lower, suffix)) return m;
  }
  if (lower.starts_with("gemini-pro-orchestrator")) return m;
  std::string_view suffix = "medium";
  // The suffix check uses the lowercased name but returns m with its original case. For example,
  // model "x" with effort "high" gives "x-high". An unknown effort gives "x-medium". "X-LOW" is
  // returned unchanged.
  if (effort == "low" || effort == "medium" || effort == "high") {
    suffix = effort;
  } else if (effort == "xhigh") {
    // xhigh survives only for the two listed families; any other model drops to high.
    suffix = lower.starts_with("gemini-4-neon") || lower.starts_with("gemini-4-hydrogen") ? "xhigh" : "high";
  }
  return m + "-" + std::string(suffix);
}

}  // namespace zelvra
