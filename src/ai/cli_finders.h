// Where the AI command-line tools are installed for this user.
//
// Every finder looks at the usual per-user install places first, then scans PATH in-process
// (no child process, so a look-up never blocks). A candidate counts when it is an executable regular
// file after following links. Nothing is cached: every call searches again.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvra {

// $HOME, or the empty path when it is unset or empty.
std::filesystem::path home_dir();

std::optional<std::filesystem::path> find_codex();
std::optional<std::filesystem::path> find_claude();
std::optional<std::filesystem::path> find_agy();

// Where the install script puts the Codex tool: npm's per-user prefix ~/.local.
std::filesystem::path user_npm_prefix();

// The entries of a folder listing (full paths) whose name marks an editor extension of the Codex
// tool: valid UTF-8 names starting with "openai.chatgpt-" (case matters).
std::vector<std::filesystem::path> vscode_codex_dirs(const std::filesystem::path& extensions_dir);

// The model argument for the Antigravity tool: the model with an effort suffix unless it has one.
std::string agy_model_name(std::string_view model, std::string_view effort);

}  // namespace zelvra
