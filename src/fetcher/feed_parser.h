// Parsing a downloaded feed: RSS 0.9x/2.0, RSS 1.0 (RDF), Atom 0.3/1.0 and JSON Feed 1.0/1.1, in
// whatever character encoding the bytes declare, into the common model of feed_model.h.
//
// The bytes go through the encoding layer (feed_encoding.h); a document starting with "{" is read
// as JSON Feed, anything else as XML, whose root element picks the format. XML is read leniently,
// the way real feeds need it: HTML named references are decoded, a bare "&" stays a character, no
// DTD entity is ever expanded, and a document cut short yields the entries that were complete
// before the cut. Parsing does no I/O and keeps no state; it is safe on any thread.
#pragma once

#include <string_view>

#include "fetcher/feed_model.h"
#include "core/result.h"

namespace zelvra {

// The feed in `bytes`, or a readable message saying why it is not one (an HTML page, a JSON
// document that is no feed, XML broken before its first entry...).
Result<ParsedFeed> parse_feed(std::string_view bytes);

}  // namespace zelvra
