#include "fetcher/feed_parser.h"

#include <memory>
#include <string>

#include "fetcher/feed_encoding.h"
#include "fetcher/feed_readers.h"
#include "fetcher/feed_xml.h"
#include "fetcher/feed_xml_repair.h"

namespace zelvra {
namespace {

using XmlReader = void (*)(const XmlFeedDocument&, ParsedFeed&);

// The reader for a root element, or none when the root is no feed.
XmlReader reader_for(pugi::xml_node root) {
  const XmlName name = xml_name(root);
  if (name.local == "rss") return read_rss;
  if (name.local == "RDF" && name.ns == XmlNs::rdf) return read_rdf;
  if (name.local == "feed" && (name.ns == XmlNs::atom || name.ns == XmlNs::atom03 || name.ns == XmlNs::none)) {
    return read_atom;
  }
  return nullptr;
}

Result<ParsedFeed> parse_xml_feed(std::string_view text) {
  std::string with_characters;
  const std::string_view xml = replace_html_entities(text, with_characters);
  std::string with_closed_tags;
  auto parsed = std::make_unique<XmlFeedDocument>(xml);
  // Unescaped HTML with unclosed <br> or <img> ends the XML early: close those tags and read
  // the document again. Well-formed feeds never pay for this.
  if (!parsed->complete()) {
    const std::string_view closed = close_void_html_tags(xml, with_closed_tags);
    if (closed.data() != xml.data()) {
      auto again = std::make_unique<XmlFeedDocument>(closed);
      if (again->parsed_length() > parsed->parsed_length()) parsed = std::move(again);
    }
  }
  const XmlFeedDocument& doc = *parsed;
  const pugi::xml_node root = doc.root();
  if (!root) return Error{doc.complete() ? std::string("no XML root element") : doc.error()};
  const XmlReader reader = reader_for(root);
  if (reader == nullptr) {
    std::string message = std::string("not a feed: the document is <") + root.name() + ">";
    if (!doc.complete()) message += " (" + doc.error() + ")";
    return Error{std::move(message)};
  }
  ParsedFeed feed;
  reader(doc, feed);
  // A document broken before its first complete entry gives nothing to keep.
  if (!doc.complete() && feed.entries.empty()) return Error{doc.error()};
  return feed;
}

}  // namespace

Result<ParsedFeed> parse_feed(std::string_view bytes) {
  std::string storage;
  const std::string_view text = feed_bytes_to_utf8(bytes, storage);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) ++i;
  if (i == text.size()) return Error{"empty document"};
  if (text[i] == '{') return read_json_feed(text);
  return parse_xml_feed(text);
}

}  // namespace zelvra
