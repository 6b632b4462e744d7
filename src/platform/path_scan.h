// Finding programs without starting any: the search path is read in-process.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zelvra {

// True when `p` names a regular file (after following links) that we may execute.
bool is_executable_file(const std::filesystem::path& p);

// The first folder of PATH (empty entries meaning the current folder, as the shell reads them)
// that holds `name` as an executable regular file. A name with a "/" or an empty name finds nothing.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

}  // namespace zelvra
