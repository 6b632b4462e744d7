/*
 * Turns a parsed feed into one outlet's articles. entries_to_articulos walks the first entries in
 * feed order; for each it cleans the headline and cuts the outlet's name from its end
 * (cut_outlet_suffix), picks the entry's address (article_link), drops it when too old, then takes
 * one source text (summary, else content body) for both the image fallback and the lead. The image
 * comes first from media elements, then from an <img> in that text. The id is article_id of the
 * outlet slug and the chosen address, so the same entry gets the same id on every run.
 */
#include "fetcher/feed_articles.h"

#include <re2/re2.h>

#include <algorithm>

#include "text/clean_text.h"
#include "text/siphash.h"
#include "text/unicode.h"

namespace zelvra {
namespace {

// Texts that identify an outlet's name at the end of a headline, tested in this order.
constexpr std::string_view TITLE_SUFFIX_ALIASES[] = {
    "emol", "t13", "24 horas", "24horas", "meganoticias", "chv", "diario financiero", "df.cl",
    "reuters", "ap news", "animal"};

// A suffix longer than this is kept as part of the headline, even when it names the outlet.
constexpr size_t kMaxSuffixBytes = 41;
constexpr size_t kMinHeadlineBytes = 12;
// A cleaned lead of this many bytes or fewer is dropped as too short to say anything.
constexpr size_t kMaxEmptyLeadBytes = 17;

// Host names used to recognise YouTube addresses.
constexpr std::string_view kYoutubeImageHost = "ytimg.com";
// Any address containing this gets the "video" format, even outside a YouTube channel feed.
constexpr std::string_view kYoutubeWatch = "youtube.com/watch";

constexpr std::string_view kImageEndings[] = {".jpg", ".jpeg", ".png", ".webp"};

// The first quoted src of an <img> tag, any case; group 1 is the address as written.
const RE2& IMG_SRC_RE() {
  static const RE2 re(R"((?i)<img[^>]+src=["']([^"']+)["'])");
  return re;
}

bool contains(std::string_view haystack, std::string_view needle) {
  return haystack.find(needle) != std::string_view::npos;
}

// The headline without the outlet's name after its last " - ".
std::string cut_outlet_suffix(std::string headline, const std::string& lower_outlet_name) {
  // Only the last " - " counts. Example: "Sube el dólar - Emol" with outlet "Emol": suffix "emol"
  // is inside "emol", so the result is "Sube el dólar". An empty suffix (a trailing " - ") is
  // inside any name, so it is cut too.
  const size_t sep = headline.rfind(" - ");
  if (sep == std::string::npos) return headline;
  const std::string_view suffix = std::string_view(headline).substr(sep + 3);
  // Size is in bytes, so accented letters count more than once.
  if (suffix.size() > kMaxSuffixBytes) return headline;
  const std::string lower_suffix = to_lower(suffix);
  // The suffix must be a part of the outlet's name, or contain one of the aliases anywhere.
  const bool names_outlet =
      contains(lower_outlet_name, lower_suffix) ||
      std::any_of(std::begin(TITLE_SUFFIX_ALIASES), std::end(TITLE_SUFFIX_ALIASES),
                  [&](std::string_view alias) { return contains(lower_suffix, alias); });
  if (!names_outlet) return headline;
  return std::string(trim_space(std::string_view(headline).substr(0, sep)));
}

// The entry's address: the first non-empty link that is the entry's own page (no relation or
// "alternate"), else the first non-empty link of any relation.
const FeedLink* article_link(const FeedEntry& entry) {
  const FeedLink* any = nullptr;
  for (const FeedLink& link : entry.links) {
    if (link.href.empty()) continue;
    // A link with no relation is taken at once, like "alternate"; other relations are remembered
    // only as a fallback.
    if (!link.rel || *link.rel == "alternate") return &link;
    if (any == nullptr) any = &link;
  }
  return any;
}

// Media objects are tried in order; within one, only the first thumbnail is looked at, and it wins
// over that object's contents. A content address counts as an image when it contains the YouTube
// image host or an image ending anywhere, so "x.jpg?w=600" qualifies.
std::optional<std::string> media_image(const FeedEntry& entry) {
  for (const MediaObject& object : entry.media) {
    if (!object.thumbnails.empty() && !object.thumbnails.front().url.empty()) {
      return object.thumbnails.front().url;
    }
    for (const MediaContent& content : object.contents) {
      if (!content.url) continue;
      const std::string& url = *content.url;
      const bool image = contains(url, kYoutubeImageHost) ||
                         std::any_of(std::begin(kImageEndings), std::end(kImageEndings),
                                     [&](std::string_view e) { return contains(url, e); });
      if (image) return url;
    }
  }
  return std::nullopt;
}

std::optional<std::string> image_in_markup(std::string_view source) {
  // Text without any "<" cannot hold a tag, so the pattern is not run.
  if (!contains(source, "<") ) return std::nullopt;
  re2::StringPiece group;
  if (!RE2::PartialMatch(re2::StringPiece(source.data(), source.size()), IMG_SRC_RE(), &group)) {
    return std::nullopt;
  }
  const std::string_view src(group.data(), group.size());
  if (!src.starts_with("http")) return std::nullopt;  // relative addresses give no image
  return std::string(src);
}

// YouTube is tested first, so a video stays "video" even for a radio outlet; "audio" needs both a
// radio outlet and "podcast" or "audio" in the address.
std::string format_of(const Medio& outlet, bool youtube_feed, std::string_view url) {
  if (youtube_feed || contains(url, kYoutubeWatch)) return "video";
  if (outlet.formato == "radio" && (contains(url, "podcast") || contains(url, "audio"))) return "audio";
  return "articulo";
}

}  // namespace

// Hashes "slug|url" and writes the 64-bit value as 16 lower-case hex digits, most significant
// first: the loop fills from the last position, shifting 4 bits each time, so a hash of 0x1f gives
// "000000000000001f".
std::string article_id(std::string_view slug, std::string_view url) {
  std::string key;
  key.reserve(slug.size() + 1 + url.size());
  key.append(slug).append("|").append(url);
  uint64_t hash = hash_text(key);
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string id(16, '0');
  for (size_t i = 16; i-- > 0; hash >>= 4) id[i] = kDigits[hash & 0xF];
  return id;
}

std::vector<Articulo> entries_to_articulos(const Medio& outlet, bool youtube_feed, const ParsedFeed& feed,
                                           int64_t now) {
  // Example: now 1,000,000 gives a cutoff of 395,200; an entry dated earlier is skipped.
  const int64_t cutoff = now - kMaxArticleAgeSeconds;
  // The limit counts entries, not kept articles, so dropped entries still use up places.
  const size_t limit = std::min(feed.entries.size(), youtube_feed ? kMaxEntriesPerYoutubeFeed : kMaxEntriesPerFeed);
  const std::string lower_outlet_name = to_lower(outlet.nombre);
  std::vector<Articulo> out;
  for (size_t k = 0; k < limit; ++k) {
    const FeedEntry& entry = feed.entries[k];
    std::string headline = cut_outlet_suffix(clean_text(entry.title.value_or("")), lower_outlet_name);
    if (headline.size() < kMinHeadlineBytes) continue;

    const FeedLink* link = article_link(entry);
    if (link == nullptr) continue;

    // An entry too old to keep is dropped before any more work is spent on it.
    int64_t published = now;
    // Published is preferred, updated is the fallback; a future date is clamped to now, and an
    // entry with neither date gets now and is never dropped for age.
    if (const auto date = entry.published ? entry.published : entry.updated) {
      if (*date < cutoff) continue;
      published = std::min(*date, now);
    }

    // A static empty string keeps the pointer valid when the entry has no text.
    static const std::string kEmpty;
    const std::string* source = &kEmpty;
    if (entry.summary) source = &*entry.summary;
    else if (entry.content && entry.content->body) source = &*entry.content->body;

    std::optional<std::string> image = media_image(entry);
    if (!image) image = image_in_markup(*source);

    std::string lead = clean_text(*source);
    // Compared after the suffix cut, so a lead that just repeats the cleaned headline is dropped.
    if (lead == headline || lead.size() <= kMaxEmptyLeadBytes) lead.clear();

    Articulo a;
    a.id = article_id(outlet.slug, link->href);
    a.medio_slug = outlet.slug;
    a.titulo = std::move(headline);
    a.bajada = std::move(lead);
    a.url = link->href;
    a.imagen_url = std::move(image);
    a.publicado_ts = published;
    a.capturado_ts = now;
    a.formato = format_of(outlet, youtube_feed, a.url);
    out.push_back(std::move(a));
  }
  return out;
}

}  // namespace zelvra
