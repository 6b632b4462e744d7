// Where a download from the app's own pages lands: a file name made safe from the name the page
// suggested, in a folder, never on top of an existing file.
//
//   safe_download_name("../../.bashrc")   -> "bashrc"
//   free_download_path("/home/a/Descargas", "zelvra-h1.png", exists)
//       -> "/home/a/Descargas/zelvra-h1 (1).png" when "zelvra-h1.png" is taken
//
// Pure: the file system is only asked through the `exists` predicate.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zelvra {

// The name used when nothing usable is left of the suggested one.
inline constexpr std::string_view kDefaultDownloadName = "descarga";

// A single file name: only what follows the last "/" or "\\", control characters turned into "_",
// invalid UTF-8 mended, no leading dots or spaces, no trailing dots or spaces, at most 200 bytes
// (the extension kept). Nothing usable left: kDefaultDownloadName.
std::string safe_download_name(std::string_view suggested);

// `folder / name`, or the first of "stem (1).ext", "stem (2).ext"… that `exists` says is free.
std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& name,
                                         const std::function<bool(const std::filesystem::path&)>& exists);

}  // namespace zelvra
