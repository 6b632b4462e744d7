#include "shell/download_names.h"

#include <glib.h>

#include "shell/gobject_ptr.h"

namespace zelvra {
namespace {

constexpr std::size_t kMaxNameBytes = 200;

std::string valid_utf8(std::string_view text) {
  GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
  return valid ? std::string(valid.get()) : std::string();
}

// The longest prefix of `text` of at most `bytes` bytes that ends on a character boundary.
std::string utf8_prefix(const std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return text;
  const char* start = text.c_str();
  const char* cut = start + bytes;
  // `cut` may sit inside a character: step back to the start of that character.
  if (const char* begin = g_utf8_find_prev_char(start, cut + 1)) cut = begin;
  return std::string(start, static_cast<std::size_t>(cut - start));
}

void trim_trailing_dots_and_spaces(std::string& name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}

// Splits "name.ext" into "name" and ".ext"; a name without a dot (or with only a leading one) has
// no extension.
std::pair<std::string, std::string> split_extension(const std::string& name) {
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
  const auto separator = suggested.find_last_of("/\\");
  if (separator != std::string_view::npos) suggested.remove_prefix(separator + 1);
  std::string name = valid_utf8(suggested);
  for (char& c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) c = '_';
  }
  const auto first = name.find_first_not_of(". ");
  name = first == std::string::npos ? std::string() : name.substr(first);
  trim_trailing_dots_and_spaces(name);  // first, so the extension is the name's real one
  if (name.size() > kMaxNameBytes) {
    auto [stem, extension] = split_extension(name);
    if (extension.size() > kMaxNameBytes / 2) extension.clear();
    name = utf8_prefix(stem, kMaxNameBytes - extension.size()) + extension;
    trim_trailing_dots_and_spaces(name);  // the cut may end the name on a dot or a space
  }
  if (name.empty()) return std::string(kDefaultDownloadName);
  return name;
}

std::filesystem::path free_download_path(const std::filesystem::path& folder, const std::string& name,
                                         const std::function<bool(const std::filesystem::path&)>& exists) {
  std::filesystem::path candidate = folder / name;
  if (!exists(candidate)) return candidate;
  const auto [stem, extension] = split_extension(name);
  for (unsigned n = 1;; ++n) {
    candidate = folder / (stem + " (" + std::to_string(n) + ")" + extension);
    if (!exists(candidate)) return candidate;
  }
}

}  // namespace zelvra
