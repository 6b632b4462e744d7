// The category of a story and the placeholder picture style that goes with it.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

struct Category {
  std::string_view categoria;
  std::string_view imagen_tema;
};

// Normalises every white-space separated word of `titles` (see normalize_token.h) and joins them
// with single spaces; each category row then counts its keywords found anywhere in that text
// (each keyword once, a keyword with a space may span two words). The first row with the strictly
// highest count wins; when nothing matches, "Sociedad" with "vivienda".
Category categorize(std::string_view titles);

}  // namespace zelvra
