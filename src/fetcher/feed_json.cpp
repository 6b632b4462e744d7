// JSON Feed 1.0 and 1.1.
#include <nlohmann/json.hpp>

#include "fetcher/feed_date.h"
#include "fetcher/feed_readers.h"

namespace zelvra {
namespace {

using nlohmann::json;

// The value only when the key exists and holds a JSON string; a number, null or object under the
// key reads as absent rather than raising.
std::optional<std::string> string_member(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// Absent both when the member is missing or not a string and when parse_feed_date finds no time in
// its text.
std::optional<int64_t> date_member(const json& object, const char* key) {
  const auto text = string_member(object, key);
  return text ? parse_feed_date(*text) : std::nullopt;
}

FeedEntry read_item(const json& item) {
  FeedEntry entry;
  entry.title = string_member(item, "title");
  // "url" becomes an alternate link and "external_url" a related one, so consumers choose by rel
  // the same way they do for XML feeds.
  if (auto url = string_member(item, "url")) entry.links.push_back(FeedLink{*url, "alternate", {}});
  if (auto url = string_member(item, "external_url")) entry.links.push_back(FeedLink{*url, "related", {}});
  entry.summary = string_member(item, "summary");
  // content_html wins when both bodies are present, and the media type records which one was
  // taken.
  if (auto html = string_member(item, "content_html")) {
    entry.content = FeedContent{std::move(html), "text/html"};
  } else if (auto text = string_member(item, "content_text")) {
    entry.content = FeedContent{std::move(text), "text/plain"};
  }
  if (auto image = string_member(item, "image")) {
    MediaObject object;
    object.thumbnails.push_back(MediaThumbnail{*image});
    entry.media.push_back(std::move(object));
  }
  // Each attachment object becomes its own media object; non-object elements are skipped, and a
  // missing url or mime_type stays absent.
  if (const auto it = item.find("attachments"); it != item.end() && it->is_array()) {
    for (const json& a : *it) {
      if (!a.is_object()) continue;
      MediaObject object;
      object.contents.push_back(MediaContent{string_member(a, "url"), string_member(a, "mime_type")});
      entry.media.push_back(std::move(object));
    }
  }
  entry.published = date_member(item, "date_published");
  entry.updated = date_member(item, "date_modified");
  return entry;
}

}  // namespace

Result<ParsedFeed> read_json_feed(std::string_view text) {
  json doc;
  try {
    doc = json::parse(text);
  } catch (const json::exception& e) {
    return Error{e.what()};
  }
  if (!doc.is_object()) return Error{"JSON document is not a feed object"};
  const auto version = string_member(doc, "version");
  const auto items = doc.find("items");
  // Accepted when the version names JSON Feed or "items" is an array: {"items": []} passes without
  // a version, while {"version": "x"} with no items fails.
  if (!(version && version->starts_with("https://jsonfeed.org/version/")) &&
      (items == doc.end() || !items->is_array())) {
    return Error{"JSON document is not a JSON Feed (no version, no items)"};
  }
  ParsedFeed feed;
  feed.format = FeedFormat::json;
  feed.title = string_member(doc, "title");
  if (auto url = string_member(doc, "home_page_url")) feed.links.push_back(FeedLink{*url, "alternate", {}});
  if (auto url = string_member(doc, "feed_url")) feed.links.push_back(FeedLink{*url, "self", {}});
  feed.language = string_member(doc, "language");
  // Checked again because the document may have been accepted on its version alone, without an
  // items array.
  if (items != doc.end() && items->is_array()) {
    for (const json& item : *items) {
      if (item.is_object()) feed.entries.push_back(read_item(item));
    }
  }
  return feed;
}

}  // namespace zelvra
