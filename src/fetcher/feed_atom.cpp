// Atom 1.0 and 0.3. Both use the same element names; 0.3 says issued and modified where 1.0 says
// published and updated.
#include "fetcher/feed_readers.h"
#include "fetcher/feed_text.h"

namespace zelvra {
namespace {

// Elements without a namespace are read as Atom too.
bool is_atom_namespace(XmlNs ns) { return ns == XmlNs::atom || ns == XmlNs::atom03 || ns == XmlNs::none; }

// Only the first content element of an entry is read; one with a src attribute keeps its type but
// no body.
FeedContent read_content(pugi::xml_node element) {
  FeedContent content;
  content.media_type = attribute(element, "type");
  // Content that lives at another address has no body here.
  if (!element.attribute("src")) content.body = element_text(element);
  return content;
}

FeedEntry read_entry(pugi::xml_node node) {
  FeedEntry entry;
  std::optional<int64_t> created;
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    // Media elements are taken before the namespace test, so they never reach the Atom names
    // below.
    if (read_media_element(c, entry)) continue;
    const XmlName name = xml_name(c);
    if (!is_atom_namespace(name.ns)) continue;
    const std::string_view n = name.local;
    if (n == "title") {
      // For title, summary and content only the first one counts; every link is kept.
      if (!entry.title) entry.title = element_text(c);
    } else if (n == "link") {
      entry.links.push_back(read_atom_link(c));
    } else if (n == "summary") {
      if (!entry.summary) entry.summary = element_text(c);
    } else if (n == "content") {
      if (!entry.content) entry.content = read_content(c);
    } else if (n == "published" || n == "issued") {
      read_date_once(entry.published, c);
    } else if (n == "updated" || n == "modified") {
      read_date_once(entry.updated, c);
    } else if (n == "created") {
      read_date_once(created, c);
    }
  }
  // created fills published only when neither published nor issued gave a date.
  if (!entry.published) entry.published = created;
  return entry;
}

}  // namespace

// Sets the format, a trimmed xml:lang as language, the first title and every link; entries for
// which doc.cut_short is false are read in document order.
void read_atom(const XmlFeedDocument& doc, ParsedFeed& feed) {
  feed.format = FeedFormat::atom;
  const pugi::xml_node root = doc.root();
  if (const pugi::xml_attribute lang = root.attribute("xml:lang")) {
    feed.language = std::string(trim_ascii(lang.value()));
  }
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const XmlName name = xml_name(c);
    if (!is_atom_namespace(name.ns)) continue;
    if (name.local == "title") {
      if (!feed.title) feed.title = element_text(c);
    } else if (name.local == "link") {
      feed.links.push_back(read_atom_link(c));
    } else if (name.local == "entry") {
      if (!doc.cut_short(c)) feed.entries.push_back(read_entry(c));
    }
  }
}

}  // namespace zelvra
