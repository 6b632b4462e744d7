// The parts of an entry that the RSS and Atom readers share: Media RSS and enclosures, Atom links
// and dates.
#include <cctype>
#include <string>

#include "fetcher/feed_date.h"
#include "fetcher/feed_readers.h"
#include "fetcher/feed_text.h"

namespace zelvra {
namespace {

// A media address is kept only in absolute form ("scheme:..."): a relative one cannot be
// resolved against anything the entry states, so it counts as no address.
std::optional<std::string> absolute_address(pugi::xml_node element) {
  const std::string_view v = trim_ascii(element.attribute("url").value());
  if (v.empty() || !std::isalpha(static_cast<unsigned char>(v[0]))) return std::nullopt;
  for (size_t i = 1; i < v.size(); ++i) {
    const char c = v[i];
    if (c == ':') return std::string(v);
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') break;
  }
  return std::nullopt;
}

MediaThumbnail thumbnail_of(pugi::xml_node element) {
  return MediaThumbnail{std::string(trim_ascii(element.attribute("url").value()))};
}

MediaContent content_of(pugi::xml_node element) {
  MediaContent c;
  c.url = absolute_address(element);
  c.media_type = attribute(element, "type");
  return c;
}

// A media:content with the thumbnails nested inside it added to `object`.
void add_content(pugi::xml_node content, MediaObject& object) {
  object.contents.push_back(content_of(content));
  for (pugi::xml_node t = content.first_child(); t; t = t.next_sibling()) {
    if (is(t, XmlNs::media, "thumbnail")) object.thumbnails.push_back(thumbnail_of(t));
  }
}

}  // namespace

bool read_media_element(pugi::xml_node element, FeedEntry& entry) {
  const XmlName name = xml_name(element);
  if (name.ns == XmlNs::media) {
    MediaObject object;
    if (name.local == "group") {
      for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        if (is(c, XmlNs::media, "thumbnail")) object.thumbnails.push_back(thumbnail_of(c));
        else if (is(c, XmlNs::media, "content")) add_content(c, object);
      }
    } else if (name.local == "content") {
      add_content(element, object);
    } else if (name.local == "thumbnail") {
      object.thumbnails.push_back(thumbnail_of(element));
    } else {
      return false;
    }
    entry.media.push_back(std::move(object));
    return true;
  }
  if ((name.ns == XmlNs::none || name.ns == XmlNs::rss10) && name.local == "enclosure") {
    MediaObject object;
    object.contents.push_back(content_of(element));
    entry.media.push_back(std::move(object));
    return true;
  }
  return false;
}

FeedLink read_atom_link(pugi::xml_node element) {
  FeedLink link;
  link.href = std::string(trim_ascii(element.attribute("href").value()));
  link.rel = attribute(element, "rel");
  link.media_type = attribute(element, "type");
  return link;
}

void read_date_once(std::optional<int64_t>& field, pugi::xml_node element) {
  if (!field) field = parse_feed_date(element_text(element));
}

}  // namespace zelvra
