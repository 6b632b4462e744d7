// Grouping articles into clusters that report the same event.
//
// One greedy pass in input order. Each article is compared with every cluster whose first member
// was published within 72 hours of it (259200 s apart is still within); its score against a
// cluster is the best similarity with the cluster's first three members. It joins the cluster
// with the highest score when that score is at least 0.3, the earliest-created cluster among
// equal scores; otherwise it opens a new cluster. Members never move and a cluster's first member
// never changes.
//
// The pass only evaluates pairs that can score: similarity is 0 unless two title tokens are
// shared, so candidates come from an index of the title tokens of each cluster's first three
// members; and a pair whose title and entity part stays below the threshold even with the largest
// lead bonus cannot join, so its leads are not compared. The result is the same as comparing every
// article with every cluster.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "clustering/features.h"

namespace zelvra {

inline constexpr int64_t kStoryWindowSeconds = 259200;
inline constexpr double kJoinThreshold = 0.3;
inline constexpr size_t kComparedMembers = 3;

// Clusters in creation order; each lists its members' input positions in joining order.
using Clusters = std::vector<std::vector<size_t>>;

// True when two publication times are at most 72 hours apart (no overflow for any pair).
bool within_story_window(int64_t a, int64_t b);

// Groups the articles whose publication times and features are given position by position.
Clusters group_articles(std::span<const int64_t> publicado_ts,
                        std::span<const TokenFeatures> features);

}  // namespace zelvra
