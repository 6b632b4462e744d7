// The per-format readers behind parse_feed (feed_parser.h). Each fills the common feed model from
// one format; the dispatcher has already chosen the format from the document's root.
#pragma once

#include <string_view>

#include "fetcher/feed_model.h"
#include "fetcher/feed_xml.h"
#include "core/result.h"

namespace zelvra {

// RSS 0.9x and 2.0: <rss><channel> with <item> children.
void read_rss(const XmlFeedDocument& doc, ParsedFeed& feed);

// RSS 1.0 and 0.90: <rdf:RDF> with a <channel> and <item> siblings.
void read_rdf(const XmlFeedDocument& doc, ParsedFeed& feed);

// Atom 1.0 and 0.3: <feed> with <entry> children.
void read_atom(const XmlFeedDocument& doc, ParsedFeed& feed);

// JSON Feed 1.0 and 1.1, from UTF-8 text.
Result<ParsedFeed> read_json_feed(std::string_view text);

// Shared by the XML readers: a Media RSS element (media:group, media:content, media:thumbnail)
// or an RSS enclosure at `element` becomes one media object. False when `element` is neither.
bool read_media_element(pugi::xml_node element, FeedEntry& entry);

// An Atom <link> (also found inside RSS items and channels): href, rel and type.
FeedLink read_atom_link(pugi::xml_node element);

// Sets `field` from the date text of `element` unless it is already set.
void read_date_once(std::optional<int64_t>& field, pugi::xml_node element);

}  // namespace zelvra
