// The category of a story and the placeholder picture style that goes with it.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

struct Category {
  std::string_view categoria;
  std::string_view imagen_tema;
};

// Splits `titles` into words at white space and at hyphens and dashes, and normalises every word
// (see normalize_token.h). Each category row then counts its keywords found among those words:
// a keyword matches whole words only, a keyword of several words matches those words in sequence,
// and every word of a keyword may be followed by "s" or "es" (plurals). Each keyword counts once
// however often it occurs. The first row with the strictly highest count wins; when nothing
// matches, "Sociedad" with "vivienda".
Category categorize(std::string_view titles);

}  // namespace zelvra
