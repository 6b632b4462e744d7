// Table of HTML named character references that feeds use in XML where they are not defined.
#pragma once

#include <cstddef>
#include <string_view>

namespace zelvra {

struct HtmlEntity {
  std::string_view name;  // without "&" and ";"
  char32_t code_point;
};

// Sorted by name (byte order).
extern const HtmlEntity kHtmlEntities[];
extern const size_t kHtmlEntityCount;

}  // namespace zelvra
