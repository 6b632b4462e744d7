// Repairs of feed XML before the XML parser sees it, for faults common in real feeds.
//
// HTML named references: feeds often use HTML references such as "&eacute;" or "&nbsp;" that XML does not define (and a
// feed never declares them in a DTD). Before the XML parser sees the text, each such reference
// outside CDATA sections and comments is replaced by its character. The five XML references,
// numeric references and anything else that only looks like a reference (a bare "&") are left
// alone: the XML parser decodes the former and keeps the latter as text.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

// `xml` with the HTML references replaced. Returns a view of `xml` itself when nothing needed
// replacing, otherwise a view of `storage`, which receives the repaired text.
std::string_view replace_html_entities(std::string_view xml, std::string& storage);

// HTML void elements written without closing, outside CDATA sections and comments: "<br>",
// "<img src=...>" and the like (br, hr, img, wbr, area, col, embed, param, track, input)
// become self-closing, so unescaped HTML inside a description does not end the document there.
// Same return convention as above.
std::string_view close_void_html_tags(std::string_view xml, std::string& storage);

}  // namespace zelvra
