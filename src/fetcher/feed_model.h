// The one model every feed format is read into: RSS 0.9x/2.0, RSS 1.0, Atom 0.3/1.0 and JSON Feed
// 1.0/1.1 all end up as a ParsedFeed. Texts are valid UTF-8 with XML escapes already decoded;
// markup inside a text (escaped HTML, CDATA, inline XHTML) is kept as markup for the caller to
// clean. Times are Unix seconds (UTC).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvra {

struct FeedLink {
  std::string href;                        // as written in the feed, may be empty or relative
  std::optional<std::string> rel;          // "alternate", "self", "enclosure"...; absent if unstated
  std::optional<std::string> media_type;   // the declared MIME type, when there is one
};

struct MediaThumbnail {
  std::string url;  // the image address; may be empty
};

struct MediaContent {
  std::optional<std::string> url;  // absent when the feed gave none
  std::optional<std::string> media_type;
};

// One media object: a media:group, a lone media:content or media:thumbnail, an enclosure, or a
// JSON Feed image or attachment.
struct MediaObject {
  std::vector<MediaThumbnail> thumbnails;
  std::vector<MediaContent> contents;
};

struct FeedContent {
  std::optional<std::string> body;  // absent when the content lives elsewhere (Atom src=)
  std::optional<std::string> media_type;
};

struct FeedEntry {
  std::optional<std::string> title;
  std::vector<FeedLink> links;
  std::optional<std::string> summary;  // absent and empty are different things
  std::optional<FeedContent> content;
  std::vector<MediaObject> media;
  std::optional<int64_t> published;
  std::optional<int64_t> updated;
};

enum class FeedFormat { rss2, rss1, atom, json };

struct ParsedFeed {
  FeedFormat format = FeedFormat::rss2;
  std::optional<std::string> title;
  std::vector<FeedLink> links;
  std::optional<std::string> language;  // as written in the feed
  std::vector<FeedEntry> entries;       // in feed order
};

}  // namespace zelvra
