// RSS 0.9x/2.0 and RSS 1.0 (RDF). Both share the item vocabulary; they differ in where the items
// stand and in their namespace (none for RSS 2.0, the RSS 1.0 or 0.90 namespace for RDF feeds).
#include "fetcher/feed_readers.h"
#include "fetcher/feed_text.h"

namespace zelvra {
namespace {

// Unprefixed RSS 2.0 names and names in either RDF namespace count as one vocabulary, so a single
// item reader serves both formats.
bool is_rss_namespace(XmlNs ns) { return ns == XmlNs::none || ns == XmlNs::rss10 || ns == XmlNs::rss090; }

// The first occurrence wins; later duplicates of the same element are ignored.
void set_once(std::optional<std::string>& field, pugi::xml_node element) {
  if (!field) field = element_text(element);
}

// Walks the item's element children once. Media elements are claimed first, so an RSS <enclosure>
// never reaches the vocabulary checks below.
FeedEntry read_item(pugi::xml_node item) {
  FeedEntry entry;
  std::optional<std::string> permalink;
  for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    if (read_media_element(c, entry)) continue;
    const XmlName name = xml_name(c);
    if (is_rss_namespace(name.ns)) {
      // An RSS <link> is trimmed and gets no rel or type.
      if (name.local == "title") set_once(entry.title, c);
      else if (name.local == "link") entry.links.push_back(FeedLink{std::string(trim_ascii(element_text(c))), {}, {}});
      else if (name.local == "description") set_once(entry.summary, c);
      else if (name.local == "pubDate") read_date_once(entry.published, c);
      else if (name.local == "guid" && !permalink) {
        const std::string_view is_permalink = c.attribute("isPermaLink").value();
        const std::string value(trim_ascii(element_text(c)));
        if (is_permalink != "false" && (value.starts_with("http://") || value.starts_with("https://"))) {
          permalink = value;
        }
      }
    } else if (name.ns == XmlNs::content && name.local == "encoded") {
      // Only the first content:encoded is taken, and it is labelled HTML.
      if (!entry.content) entry.content = FeedContent{element_text(c), "text/html"};
    } else if (name.ns == XmlNs::dc && name.local == "date") {
      // dc:date, pubDate and atom:published all feed published, so whichever comes first among the
      // children wins.
      read_date_once(entry.published, c);
    } else if (name.ns == XmlNs::dcterms && (name.local == "modified" || name.local == "updated")) {
      read_date_once(entry.updated, c);
    } else if (name.ns == XmlNs::atom) {
      // An atom:link inside an RSS item keeps its own rel and type.
      if (name.local == "link") entry.links.push_back(read_atom_link(c));
      else if (name.local == "updated") read_date_once(entry.updated, c);
      else if (name.local == "published") read_date_once(entry.published, c);
    }
  }
  // An item without <link> is still reachable through a permanent-link <guid>.
  if (entry.links.empty() && permalink) entry.links.push_back(FeedLink{*permalink, {}, {}});
  return entry;
}

// Title, links and language of a <channel>.
void read_channel_head(pugi::xml_node channel, ParsedFeed& feed) {
  // Reads only the head; the channel's items are collected separately by read_items.
  for (pugi::xml_node c = channel.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const XmlName name = xml_name(c);
    if (is_rss_namespace(name.ns)) {
      if (name.local == "title") set_once(feed.title, c);
      else if (name.local == "link") feed.links.push_back(FeedLink{std::string(trim_ascii(element_text(c))), {}, {}});
      else if (name.local == "language" && !feed.language) feed.language = std::string(trim_ascii(element_text(c)));
    } else if (name.ns == XmlNs::dc && name.local == "language") {
      // RSS <language> and dc:language share the field; the first one seen wins.
      if (!feed.language) feed.language = std::string(trim_ascii(element_text(c)));
    } else if (name.ns == XmlNs::atom && name.local == "link") {
      feed.links.push_back(read_atom_link(c));
    }
  }
}

// Items whose end tag the parser never reached are left out, so a truncated download yields only
// whole items.
void read_items(const XmlFeedDocument& doc, pugi::xml_node parent, ParsedFeed& feed) {
  for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const XmlName name = xml_name(c);
    if (name.local == "item" && is_rss_namespace(name.ns) && !doc.cut_short(c)) {
      feed.entries.push_back(read_item(c));
    }
  }
}

}  // namespace

void read_rss(const XmlFeedDocument& doc, ParsedFeed& feed) {
  feed.format = FeedFormat::rss2;
  const pugi::xml_node root = doc.root();
  // Only the first unprefixed <channel> is read; any later channel is ignored.
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element && is(c, XmlNs::none, "channel")) {
      read_channel_head(c, feed);
      read_items(doc, c, feed);
      break;
    }
  }
  // Some feeds put their items beside the channel rather than inside it.
  read_items(doc, root, feed);
}

// RSS 1.0 places its items beside the channel under rdf:RDF, so items are read only from the root,
// and the channel is matched in any RSS namespace.
void read_rdf(const XmlFeedDocument& doc, ParsedFeed& feed) {
  feed.format = FeedFormat::rss1;
  const pugi::xml_node root = doc.root();
  for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
    if (c.type() != pugi::node_element) continue;
    const XmlName name = xml_name(c);
    if (name.local == "channel" && is_rss_namespace(name.ns)) {
      read_channel_head(c, feed);
      break;
    }
  }
  read_items(doc, root, feed);
}

}  // namespace zelvra
