// Turns the bytes of a downloaded feed into UTF-8 text for the parsers.
//
// Order of evidence: a byte order mark (UTF-8, UTF-16, UTF-32); the UTF-16 form of "<?" without a
// mark; the encoding named in the XML declaration. Latin-1 labels (iso-8859-1, latin1, us-ascii and
// their aliases) are read as windows-1252, as browsers do; other labels go through ICU. A label
// that names UTF-8, or none, or one ICU does not know: the bytes are taken as UTF-8, and invalid
// sequences are repaired, except that a text with no valid multi-byte sequence at all (a Latin-1
// feed that claims UTF-8) is read as windows-1252. The result never carries a byte order mark and
// is always valid UTF-8. The declaration itself is left in place; the XML parser is told the text
// is UTF-8 and ignores it.
#pragma once

#include <string>
#include <string_view>

namespace zelvra {

// The UTF-8 text of `bytes`. Returns a view of `bytes` when they can be used as they are,
// otherwise a view of `storage`, which receives the converted text.
std::string_view feed_bytes_to_utf8(std::string_view bytes, std::string& storage);

// The windows-1252 reading of `bytes`, as UTF-8.
std::string windows1252_to_utf8(std::string_view bytes);

}  // namespace zelvra
