// Machine translation into Spanish through the Google Translate web endpoint; the source language
// is detected by the service. Every translation of the program goes through translate_text.
//
// One GET per text, on a client of its own with a 12-second time-out; no retry, no cache and no
// length limit (callers limit the length where they need to).
#pragma once

#include <string>
#include <string_view>

#include "core/json_reader.h"
#include "core/result.h"
#include "net/endpoints.h"

namespace zelvra {

// The text in Spanish, trimmed. A blank text gives the empty text without any request. Errors:
// "Error conectando con Google Translate: {e}", "Google Translate respondió HTTP {status reason}",
// "Error leyendo respuesta de traducción: {e}", "No se recibió texto traducido".
Result<std::string> translate_text(std::string_view text, const Endpoints& endpoints);

// The translation held in an answer of the endpoint: the first element of every segment of the
// answer's first element, joined without separators. Segments that are not non-empty arrays
// starting with a string are skipped; an answer of any other shape holds the empty text.
std::string translated_segments(const Json& answer);

}  // namespace zelvra
