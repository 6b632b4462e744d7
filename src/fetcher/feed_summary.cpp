/*
 * Parses a feed and condenses it into a FeedSummary: cleaned title, site link, language, entry
 * count and up to kSampleTitles cleaned, non-empty entry titles. A feed that fails to parse or has
 * no entries yields no summary.
 */
#include "fetcher/discovery_helpers.h"
#include "fetcher/feed_parser.h"
#include "text/clean_text.h"

namespace zelvra {
namespace {

constexpr size_t kSampleTitles = 3;

// The first link with no rel or rel "alternate" and a non-empty href; failing that, the first
// link's href, even if empty or of another rel.
std::optional<std::string> site_link(const std::vector<FeedLink>& links) {
  for (const FeedLink& link : links) {
    if ((!link.rel || *link.rel == "alternate") && !link.href.empty()) return link.href;
  }
  if (links.empty()) return std::nullopt;
  return links.front().href;
}

}  // namespace

std::optional<FeedSummary> summarize_feed(std::string_view bytes) {
  auto parsed = parse_feed(bytes);
  if (!parsed || parsed->entries.empty()) return std::nullopt;
  FeedSummary summary;
  summary.title = parsed->title ? clean_text(*parsed->title) : std::string();
  summary.link = site_link(parsed->links);
  summary.language = parsed->language;
  summary.item_count = parsed->entries.size();
  for (const FeedEntry& entry : parsed->entries) {
    if (summary.sample_titles.size() == kSampleTitles) break;
    if (!entry.title) continue;
    std::string title = clean_text(*entry.title);
    if (!title.empty()) summary.sample_titles.push_back(std::move(title));
  }
  return summary;
}

}  // namespace zelvra
