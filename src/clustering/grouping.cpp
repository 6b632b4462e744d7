#include "clustering/grouping.h"

#include <algorithm>

namespace zelvra {

bool within_story_window(int64_t a, int64_t b) {
  // The true distance always fits in 64 unsigned bits.
  const uint64_t distance = a >= b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                                   : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
  return distance <= static_cast<uint64_t>(kStoryWindowSeconds);
}

namespace {

constexpr size_t kNoCluster = static_cast<size_t>(-1);

// Finds the clusters an article can join. An article sharing two title tokens with `g` appears in
// two of the posting lists of `g`'s tokens, so in at least one list other than the longest:
// walking all lists but the longest finds every such article, counting the lists it met, and one
// look-up of the longest token completes its shared count. A member that could not reach the
// threshold even with the largest lead bonus cannot decide the choice, so it is left out.
class Grouper {
 public:
  Grouper(std::span<const int64_t> ts, std::span<const TokenFeatures> features)
      : ts_(ts), features_(features), stamp_(features.size(), 0), hits_(features.size(), 0) {
    TokenId max_id = 0;
    for (const auto& f : features) {
      if (!f.title_tokens.empty()) max_id = std::max(max_id, f.title_tokens.back());
    }
    postings_.resize(static_cast<size_t>(max_id) + 1);
    cluster_of_.reserve(features.size());
  }

  Clusters run() {
    for (size_t g = 0; g < features_.size(); ++g) {
      const size_t target = best_cluster(g);
      if (target == kNoCluster) {
        clusters_.push_back({g});
        cluster_stamp_.push_back(0);
        cluster_score_.push_back(0.0);
        cluster_of_.push_back(clusters_.size() - 1);
      } else {
        clusters_[target].push_back(g);
        cluster_of_.push_back(target);
      }
      const size_t members = clusters_[cluster_of_[g]].size();
      if (members <= kComparedMembers && features_[g].title_tokens.size() >= 2) {
        for (TokenId t : features_[g].title_tokens) postings_[t].push_back(static_cast<uint32_t>(g));
      }
    }
    return std::move(clusters_);
  }

 private:
  size_t best_cluster(size_t g) {
    const auto& tokens = features_[g].title_tokens;
    if (tokens.size() < 2) return kNoCluster;
    const auto round = static_cast<uint32_t>(g + 1);  // this article's round; 0: never touched
    TokenId longest = tokens.front();
    for (TokenId t : tokens) {
      if (postings_[t].size() > postings_[longest].size()) longest = t;
    }
    candidates_.clear();
    for (TokenId t : tokens) {
      if (t == longest) continue;
      for (const uint32_t a : postings_[t]) {
        if (stamp_[a] != round) {
          stamp_[a] = round;
          hits_[a] = 1;
          candidates_.push_back(a);
        } else {
          ++hits_[a];
        }
      }
    }
    // The members in reach: those whose title score could still meet the threshold.
    const TokenFeatures& fg = features_[g];
    in_reach_.clear();
    for (const uint32_t a : candidates_) {
      const TokenFeatures& fa = features_[a];
      const size_t shared =
          hits_[a] +
          (std::binary_search(fa.title_tokens.begin(), fa.title_tokens.end(), longest) ? 1 : 0);
      if (shared < 2) continue;
      const size_t c = cluster_of_[a];
      if (!within_story_window(ts_[g], ts_[clusters_[c].front()])) continue;
      // The same score as similarity(fg, fa), whose shared title count is already known; the
      // leads are compared only when their bonus could lift the pair to the threshold.
      const double titles =
          title_score(shared, fg.title_tokens.size() + fa.title_tokens.size() - shared,
                      count_common(fg.entities, fa.entities));
      if (titles + kMaxLeadBonus < kJoinThreshold) continue;
      in_reach_.push_back({c, a, titles});
    }
    if (in_reach_.empty()) return kNoCluster;
    auto score_of = [&](const InReach& r) {
      return with_lead_bonus(r.titles, count_common(fg.lead_tokens, features_[r.member].lead_tokens));
    };
    // One cluster in reach, as for most articles: it is chosen exactly when one of its members
    // meets the threshold, which a title score alone often settles without comparing leads.
    const size_t first = in_reach_.front().cluster;
    if (std::all_of(in_reach_.begin(), in_reach_.end(),
                    [first](const InReach& r) { return r.cluster == first; })) {
      for (const InReach& r : in_reach_) {
        if (r.titles >= kJoinThreshold) return first;
      }
      for (const InReach& r : in_reach_) {
        if (score_of(r) >= kJoinThreshold) return first;
      }
      return kNoCluster;
    }
    touched_.clear();
    for (const InReach& r : in_reach_) {
      const size_t c = r.cluster;
      const double score = score_of(r);
      if (cluster_stamp_[c] != round) {
        cluster_stamp_[c] = round;
        cluster_score_[c] = score;
        touched_.push_back(c);
      } else {
        cluster_score_[c] = std::max(cluster_score_[c], score);
      }
    }
    size_t best = kNoCluster;
    double best_score = 0.0;
    for (size_t c : touched_) {
      const double score = cluster_score_[c];
      if (score < kJoinThreshold) continue;
      if (best == kNoCluster || score > best_score || (score == best_score && c < best)) {
        best = c;
        best_score = score;
      }
    }
    return best;
  }

  struct InReach {
    size_t cluster;
    uint32_t member;
    double titles;
  };

  std::span<const int64_t> ts_;
  std::span<const TokenFeatures> features_;
  Clusters clusters_;
  std::vector<size_t> cluster_of_;
  // Article numbers in 32 bits, which halves the memory the walks read; a run never holds four
  // thousand million articles.
  std::vector<std::vector<uint32_t>> postings_;  // token -> articles among their cluster's first 3
  std::vector<uint32_t> stamp_;                  // per article: round of its last hit
  std::vector<uint32_t> hits_;                   // per article: lists it met this round
  std::vector<uint32_t> cluster_stamp_;
  std::vector<double> cluster_score_;
  std::vector<uint32_t> candidates_;
  std::vector<size_t> touched_;
  std::vector<InReach> in_reach_;
};

}  // namespace

Clusters group_articles(std::span<const int64_t> publicado_ts,
                        std::span<const TokenFeatures> features) {
  return Grouper(publicado_ts, features).run();
}

}  // namespace zelvra
