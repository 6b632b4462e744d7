// Small pure operations that outlet discovery, adding an outlet and the sync run combine: what a
// parsed feed says about itself, attribute values of HTML tags, names and locations guessed from a
// host, language codes, YouTube channel addresses and an outlet's Google News search feed.
//
// None of them touches the network or the database and none fails: a missing answer is nothing
// or a fallback. All are safe on any thread.
#pragma once

#include <re2/re2.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "net/endpoints.h"

namespace zelvra {

// What discovery needs to know of a parsed feed.
struct FeedSummary {
  std::string title;                    // cleaned feed title; empty when the feed has none
  std::optional<std::string> link;      // the feed's site link
  std::optional<std::string> language;  // as written in the feed
  uint64_t item_count = 0;              // every entry (at least 1)
  std::vector<std::string> sample_titles;  // the first 3 non-empty cleaned entry titles

  bool operator==(const FeedSummary&) const = default;
};

// Region, subregion, country text and language suggested by a host's ending.
struct LocationGuess {
  std::string region;
  std::string subregion;
  std::string pais;
  std::string idioma;

  bool operator==(const LocationGuess&) const = default;
};

// Patterns over page HTML, compiled once on first use. Case-insensitive; word boundaries and white
// space are Unicode's.
const RE2& LINK_TAG_RE();     // every <link ...> tag
const RE2& META_TAG_RE();     // every <meta ...> tag
const RE2& TITLE_TAG_RE();    // the page title, group 1
const RE2& HTML_LANG_RE();    // the lang= of <html>, group 1
const RE2& CHANNEL_ID_RE();   // a YouTube channel id ("UC...") in a channel page's data, group 1

// The summary of a feed in `bytes` (any format parse_feed reads); nothing when it does not parse
// or has no entries. The link is the first non-empty one without relation or "alternate", else
// the first link's address as it stands.
std::optional<FeedSummary> summarize_feed(std::string_view bytes);

// The value of attribute `name` in the tag text (double-, single-quoted or bare), trimmed and
// cleaned; nothing when absent or blank. The name is matched without case and needs a word
// boundary only before it, so "name" also matches in "data-name=". The names discovery reads
// ("property", "name", "content", "rel", "type", "href") use patterns compiled once; any other name
// compiles its pattern on every call, which costs milliseconds.
std::optional<std::string> html_attr(std::string_view tag, std::string_view name);

// An outlet name from a page title: the part before " | ", " — " and " - " when it is 2 to 48
// bytes long, else site_name_from_host(host).
std::string site_name_from_title(std::string_view title, std::string_view host);

// An outlet name from a host: leading "www." then leading "m." removed, the first label with its
// first character upper-cased. A host whose first label is empty comes back unchanged.
std::string site_name_from_host(std::string_view host);

// The location a host's country ending suggests; "Internacional" in Spanish when none is known.
LocationGuess guess_location(std::string_view host);

// "es", "en", "pt", "fr" or "de" when `text` (trimmed, lower-cased, cut at "-" or "_") is one of
// them; otherwise `fallback`.
std::string normalize_lang(std::string_view text, std::string_view fallback);

// The outlet's Google News search feed (site: the host of its web address without "www."), in US
// English for English outlets outside Chile and Latin American Spanish otherwise; nothing when the
// web address has no host. `endpoints.google_news` is the base.
std::optional<std::string> google_news_url(const Medio& medio, const Endpoints& endpoints);

// Byte position of the first "/channel/" in an address path.
std::optional<size_t> find_channel_path(std::string_view path);

// The value of the first "channel_id" pair of a query (form-decoded).
std::optional<std::string> find_channel_id_param(std::string_view query);

}  // namespace zelvra
