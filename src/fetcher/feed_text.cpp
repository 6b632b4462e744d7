/*
 * Trims by narrowing the view from both ends, so no bytes are copied.
 */
#include "fetcher/feed_text.h"

namespace zelvra {

std::string_view trim_ascii(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace zelvra
