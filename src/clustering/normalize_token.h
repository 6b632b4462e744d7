// The token normaliser: reduces a text to the lower-case ASCII letters and digits it spells.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvra {

// Walks `text` character by character: the 42 accented Latin letters À Á Â Ä È É Ê Ë Ì Í Î Ï Ñ
// Ò Ó Ô Ö Ù Ú Û Ü (both cases) become their base letter, ASCII letters become lower case, ASCII
// digits pass, and every other character is dropped. "Ñuñoa" gives "nunoa", "EE.UU." gives "eeuu".
// The result may be empty.
std::string normalize_token(std::string_view text);

// The same, appended to `out` (which keeps its buffer between calls).
void append_normalized(std::string_view text, std::string& out);

// The same, written at `out`, which has room for text.size() bytes (the result is never longer);
// answers how many bytes were written.
size_t write_normalized(std::string_view text, char* out);

}  // namespace zelvra
