// Repair of HTML named character references in feed XML.
//
// Feeds often use HTML references such as "&eacute;" or "&nbsp;" that XML does not define (and a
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

}  // namespace zelvra
