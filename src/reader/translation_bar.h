// The translation bar that the reader window runs at the start of every top-level page of an
// article: a small floating bar (#zelvra-tr-bar) that translates the article's visible text into
// Spanish in place, batch by batch, and switches back to the original on request.
//
// The page sends each batch by navigating to the reserved translation host (never contacted: the
// reader's navigation hook cancels the navigation and reads the batch from the address):
//   https://{kTranslationHost}/?id=b1-{token}&q=["text", ...]     (id and q URI-component encoded)
// The id is "b", the batch's number within the document (from 1), "-" and a token of 16 lower-case
// hex digits drawn at random for each document, so an answer that arrives after the window moved
// on to another document (another article, or the same one loaded again after its page process
// ended) matches no batch there and changes nothing. A batch holds at most 6 texts and 1300 UTF-16
// units, each text at most 1200 units and never cut inside a surrogate pair. The program answers
// by evaluating
//   window.__zelvraApplyTr && window.__zelvraApplyTr("b1-{token}", ["traducción", ...]);
// An empty element is a text that failed: its node stays as it is, and a later pass asks for it
// again. A batch without an answer within 12 s counts as failed as a whole. A run that translated
// nothing while texts failed ends with "🌐 No se pudo traducir".
//
// Page globals: __zelvraTrInit (set once the script has run), __zelvraApplyTr (the answer entry),
// __zelvraStartTranslate (re-shows cached translations and translates the rest).
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

// A host under the reserved ".invalid" domain, so no real site can ever answer for it.
inline constexpr std::string_view kTranslationHost = "traduccion.zelvra.invalid";

// The bar script; `auto_translate` starts the translation by itself 1100 ms after the page loaded.
std::string translation_bar_script(bool auto_translate);

}  // namespace zelvra
