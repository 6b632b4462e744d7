#include "text/clean_text.h"

#include <cstring>

#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

struct Reference {
  std::string_view from;
  std::string_view to;
};

// Decoded one after the other, in this order, each over the result of the one before.
constexpr Reference kReferences[] = {
    {"&amp;", "&"},          {"&lt;", "<"},           {"&gt;", ">"},
    {"&quot;", "\""},        {"&#39;", "'"},          {"&apos;", "'"},
    {"&nbsp;", " "},         {"&#8220;", "\u00AB"},   {"&#8221;", "\u00BB"},
    {"&#8216;", "'"},        {"&#8217;", "'"},        {"&#8211;", "\u2013"},
    {"&#8212;", "\u2014"},
};

// Every `<` that has a `>` after it starts a tag running to the first such `>`; the tag becomes
// one space. A `<` with no `>` after it stays, and so does all that follows.
std::string replace_tags(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) break;
    const size_t gt = s.find('>', lt + 1);
    if (gt == std::string_view::npos) break;
    out.append(s.substr(i, lt - i));
    out.push_back(' ');
    i = gt + 1;
  }
  out.append(s.substr(i));
  return out;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  size_t pos = s.find(from);
  if (pos == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (pos != std::string::npos) {
    out.append(s, i, pos - i);
    out.append(to);
    i = pos + from.size();
    pos = s.find(from, i);
  }
  out.append(s, i);
  s = std::move(out);
}

// Each run of white space becomes one space.
std::string collapse_space(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool in_space = false;
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      const bool space = c == ' ' || (c >= '\t' && c <= '\r');
      if (!space) out.push_back(static_cast<char>(c));
      else if (!in_space) out.push_back(' ');
      in_space = space;
      ++i;
      continue;
    }
    const size_t at = i;
    const char32_t cp = next_code_point(s, i);
    const bool space = is_white_space(cp);
    if (!space) out.append(s.substr(at, i - at));
    else if (!in_space) out.push_back(' ');
    in_space = space;
  }
  return out;
}

}  // namespace

std::string clean_text(std::string_view text) {
  std::string valid;
  if (!is_valid_utf8(text)) {
    valid = repair_utf8(text);
    text = valid;
  }
  std::string s = replace_tags(text);
  if (s.find('&') != std::string::npos) {
    for (const auto& ref : kReferences) replace_all(s, ref.from, ref.to);
  }
  std::string collapsed = collapse_space(trim_space(s));
  const std::string_view kept = utf8_prefix(collapsed, kCleanTextMaxChars);
  collapsed.resize(kept.size());
  return collapsed;
}

}  // namespace zelvra
