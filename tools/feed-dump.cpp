// feed-dump FILE: parses a feed file and prints what the parser made of it as JSON (one line), so
// parser behaviour can be checked on any collection of feeds. Times are Unix seconds.
// Exit status: 0 parsed, 1 not a feed (message on stderr), 2 usage or unreadable file.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "fetcher/feed_parser.h"
#include "core/json_writer.h"

namespace zelvra {
namespace {

// Writes the time as a JSON integer, or null when the parser found none, so a missing time and
// zero stay distinct.
void write_optional_time(JsonWriter& w, const std::optional<int64_t>& t) {
  if (t) w.integer(*t);
  else w.null();
}

// Each link becomes an object with href plus a rel and a type (from media_type), either of which
// may be null.
void write_links(JsonWriter& w, const std::vector<FeedLink>& links) {
  w.begin_array();
  for (const FeedLink& l : links) {
    w.begin_object().key("href").string(l.href).key("rel").optional_string(l.rel);
    w.key("type").optional_string(l.media_type).end_object();
  }
  w.end_array();
}

// Writes one entry with a fixed key order. Content is null when absent, otherwise an object whose
// body and type may each be null. Media lists, for each object, its thumbnail URLs and its
// contents.
void write_entry(JsonWriter& w, const FeedEntry& e) {
  w.begin_object();
  w.key("title").optional_string(e.title);
  w.key("links");
  write_links(w, e.links);
  w.key("summary").optional_string(e.summary);
  w.key("content");
  if (e.content) {
    w.begin_object().key("body").optional_string(e.content->body);
    w.key("type").optional_string(e.content->media_type).end_object();
  } else {
    w.null();
  }
  w.key("media").begin_array();
  for (const MediaObject& m : e.media) {
    w.begin_object().key("thumbnails").begin_array();
    for (const MediaThumbnail& t : m.thumbnails) w.string(t.url);
    w.end_array().key("content").begin_array();
    for (const MediaContent& c : m.contents) {
      w.begin_object().key("url").optional_string(c.url).key("type").optional_string(c.media_type).end_object();
    }
    w.end_array().end_object();
  }
  w.end_array();
  w.key("published");
  write_optional_time(w, e.published);
  w.key("updated");
  write_optional_time(w, e.updated);
  w.end_object();
}

// Indexed by the parsed format's enum value, so this order must match the order of that enum's
// values.
constexpr const char* kFormatNames[] = {"rss2", "rss1", "atom", "json"};

int run(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: feed-dump FILE\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "feed-dump: cannot read " << argv[1] << "\n";
    return 2;
  }
  // Reads the whole file as raw bytes; binary mode hands line endings and encodings to the parser
  // untouched.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const Result<ParsedFeed> feed = parse_feed(bytes);
  if (!feed) {
    std::cerr << "feed-dump: " << feed.error() << "\n";
    return 1;
  }
  // All JSON is built in memory first, so stdout gets output only once the feed has parsed and
  // been written in full.
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("format").string(kFormatNames[static_cast<int>(feed->format)]);
  w.key("title").optional_string(feed->title);
  w.key("language").optional_string(feed->language);
  w.key("links");
  write_links(w, feed->links);
  w.key("entries").begin_array();
  for (const FeedEntry& e : feed->entries) write_entry(w, e);
  w.end_array().end_object();
  std::cout << out << "\n";
  return 0;
}

}  // namespace
}  // namespace zelvra

int main(int argc, char** argv) {
  // Any exception is reported on stderr and mapped to exit status 2, the same as an unreadable
  // file.
  try {
    return zelvra::run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "feed-dump: " << e.what() << "\n";
    return 2;
  }
}
