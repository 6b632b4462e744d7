// The HTML patterns of discovery and html_attr. RE2's own \b, \w and \s are ASCII only; pages are
// UTF-8, so word characters and white space are spelled out as Unicode classes here.
#include <array>
#include <iterator>
#include <memory>
#include <string>

#include "fetcher/discovery_helpers.h"
#include "text/clean_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

// Unicode word characters (letters, marks, digits, connector punctuation, joiners), for a class.
#define ZELVRA_WORD_CHARS R"(\pL\pM\p{Nd}\p{Nl}\p{Pc}\x{200C}\x{200D})"
// Unicode white space (White_Space property), for a class.
#define ZELVRA_SPACE_CHARS R"(\t-\r\x{85}\p{Z})"

RE2::Options quiet_options() {
  RE2::Options options;
  options.set_log_errors(false);
  return options;
}

bool is_word_char(char32_t cp) { return is_alphanumeric(cp) || cp == U'_'; }

// The pattern of attribute `name`: a word boundary before the name, the name taken literally and
// without case, "=" with white space around it, and the value double-quoted (group 1),
// single-quoted (group 2) or bare up to white space or the tag's end (group 3).
std::string attr_pattern(std::string_view name) {
  // A word boundary before the name: what precedes must be of the other kind than its first
  // character (or the start of the text, before a word character).
  std::string boundary = R"(\b)";
  if (!name.empty()) {
    size_t i = 0;
    boundary = is_word_char(next_code_point(name, i)) ? "(?:^|[^" ZELVRA_WORD_CHARS "])"
                                                      : "[" ZELVRA_WORD_CHARS "]";
  }
  return "(?is)" + boundary + RE2::QuoteMeta(re2::StringPiece(name.data(), name.size())) +
         "[" ZELVRA_SPACE_CHARS "]*=[" ZELVRA_SPACE_CHARS "]*(?:\"([^\"]*)\"|'([^']*)'|([^" ZELVRA_SPACE_CHARS ">]+))";
}

// The attribute names that discovery reads. Their patterns are compiled once, on first use;
// compiling one costs milliseconds, and a page head holds thousands of tags.
constexpr std::string_view kCompiledNames[] = {"property", "name", "content", "rel", "type", "href"};

// The compiled pattern of `name` when it is one of kCompiledNames, else nothing.
const RE2* compiled_attr_pattern(std::string_view name) {
  static const auto patterns = [] {
    std::array<std::unique_ptr<const RE2>, std::size(kCompiledNames)> compiled;
    for (size_t i = 0; i < compiled.size(); ++i) {
      compiled[i] = std::make_unique<const RE2>(attr_pattern(kCompiledNames[i]), quiet_options());
    }
    return compiled;
  }();
  for (size_t i = 0; i < patterns.size(); ++i) {
    if (kCompiledNames[i] == name) return patterns[i].get();
  }
  return nullptr;
}

// The value that the attribute pattern `re` finds first in `tag`, trimmed and cleaned.
std::optional<std::string> attr_value(const RE2& re, std::string_view tag) {
  if (!re.ok()) return std::nullopt;
  re2::StringPiece groups[4];
  if (!re.Match(re2::StringPiece(tag.data(), tag.size()), 0, tag.size(), RE2::UNANCHORED, groups, 4)) {
    return std::nullopt;
  }
  // An empty quoted value still took part in the match, so its group is set (not null).
  const re2::StringPiece* value = nullptr;
  for (int g = 1; g <= 3 && value == nullptr; ++g) {
    if (groups[g].data() != nullptr) value = &groups[g];
  }
  if (value == nullptr) return std::nullopt;
  const std::string_view trimmed = trim_space(std::string_view(value->data(), value->size()));
  if (trimmed.empty()) return std::nullopt;
  return clean_text(trimmed);
}

}  // namespace

const RE2& LINK_TAG_RE() {
  // <link, a word boundary, then anything up to the tag's end.
  static const RE2 re("(?is)<link(?:[^>" ZELVRA_WORD_CHARS "][^>]*)?>");
  return re;
}

const RE2& META_TAG_RE() {
  static const RE2 re("(?is)<meta(?:[^>" ZELVRA_WORD_CHARS "][^>]*)?>");
  return re;
}

const RE2& TITLE_TAG_RE() {
  static const RE2 re("(?is)<title[^>]*>(.*?)</title>");
  return re;
}

const RE2& HTML_LANG_RE() {
  // "lang=" preceded by a word boundary, which inside the tag means a non-word character.
  static const RE2 re("(?i)<html[^>]*[^>" ZELVRA_WORD_CHARS "]lang=[\"']?([a-zA-Z-]+)");
  return re;
}

const RE2& CHANNEL_ID_RE() {
  static const RE2 re("\"(?:channelId|externalId)\"[" ZELVRA_SPACE_CHARS "]*:[" ZELVRA_SPACE_CHARS
                      "]*\"(UC[a-zA-Z0-9_-]{20,})\"");
  return re;
}

std::optional<std::string> html_attr(std::string_view tag, std::string_view name) {
  if (const RE2* re = compiled_attr_pattern(name)) return attr_value(*re, tag);
  const RE2 re(attr_pattern(name), quiet_options());
  return attr_value(re, tag);
}

#undef ZELVRA_WORD_CHARS
#undef ZELVRA_SPACE_CHARS

}  // namespace zelvra
