// Building one story from a cluster of articles: representative, id, wire copies, region,
// language, category, bias coverage and blindspot, timeline, times, image and texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "clustering/features.h"
#include "core/records.h"

namespace zelvra {

// Outlets by slug. When a slug occurs twice, the later outlet is the one found.
using OutletMap = std::unordered_map<std::string_view, const Medio*>;
OutletMap make_outlet_map(std::span<const Medio> medios);

// How well an article represents its story, with its publication time as the tie-break:
// 4 x F + S + L + T + V, where F is 3 for an outlet of "alta" factuality, 2 for "mixta", else 1;
// S is 2 for a "centro" outlet; L is 2 for a Spanish ("es") outlet; T is 2 when the lead has 41
// bytes or more; V is 2 unless the article is a video. An unknown outlet gives F 1, S 0, L 0.
std::pair<int, int64_t> representative_score(const Articulo& articulo, const OutletMap& outlets);

// The 12 two-hour counters of an empty timeline.
std::vector<uint64_t> zero_timeline();

// Counts each publication time into 12 two-hour buckets ending at `now`: bucket 11 holds the last
// two hours (and times in the future), bucket 0 the period from 22 hours ago and everything older.
std::vector<uint64_t> story_timeline(std::span<const int64_t> publicado_ts, int64_t now);

// "h-" and 12 lower-case hex digits: the low 48 bits of the hash of "{bucket}:{tokens}", where
// bucket is `publicado_ts` / 259200 (truncated) and tokens are the first five of `sorted_tokens`
// joined by "-".
std::string story_id(int64_t publicado_ts, std::span<const std::string> sorted_tokens);

// What building a story reads: the run's articles and their features by input position, the
// run's token dictionary, the outlets and the current time.
struct StoryInputs {
  std::span<const Articulo> articles;
  std::span<const TokenFeatures> features;
  const TokenDictionary& dictionary;
  const OutletMap& outlets;
  int64_t now;
};

// Builds the story of one cluster (member positions in joining order) and appends one assignment
// per member, in member order, to `assignments`. AI fields stay absent; `formatos` and
// `titulares` stay empty.
Historia build_story(std::span<const size_t> members, const StoryInputs& in,
                     std::vector<StoryAssignment>& assignments);

}  // namespace zelvra
