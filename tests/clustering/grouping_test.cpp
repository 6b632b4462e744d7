/*
 * Tests group_articles, the indexed grouping pass over numbered token features, against
 * reference_grouping, a plain pass that compares every article with every earlier cluster using
 * text features. group_both builds both kinds of features from the same articles and runs both
 * passes; group also expects the two to agree, so every hand-written case doubles as an agreement
 * check. The cases cover the time window measured from a cluster's first member, the 0.3 join
 * threshold, ties, and comparing only a cluster's first three members; the last test repeats the
 * comparison on seeded corpora.
 */
#include "clustering/grouping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "clustering/fixtures.h"

namespace zelvra {
namespace {

// The grouping pass exactly as described: every article against every cluster, in creation order.
Clusters reference_grouping(const std::vector<int64_t>& ts,
                            const std::vector<ArticleFeatures>& features) {
  Clusters clusters;
  for (size_t g = 0; g < features.size(); ++g) {
    // clusters.size() means no cluster found yet.
    size_t best = clusters.size();
    // Starting from 0 with a strict comparison means a zero score never joins and, on equal
    // scores, the earlier cluster is kept.
    double best_score = 0.0;
    for (size_t j = 0; j < clusters.size(); ++j) {
      // A 128-bit difference cannot overflow for any pair of int64 timestamps, such as the
      // far-apart ones in the window test.
      const __int128 distance = static_cast<__int128>(ts[g]) - ts[clusters[j].front()];
      // The window is inclusive: a distance of exactly kStoryWindowSeconds still counts.
      if (distance > kStoryWindowSeconds || distance < -kStoryWindowSeconds) continue;
      double score = 0.0;
      // A cluster's score is the best similarity against at most its first three members.
      for (size_t k = 0; k < std::min<size_t>(clusters[j].size(), 3); ++k) {
        score = std::max(score, similarity(features[g], features[clusters[j][k]]));
      }
      if (score > best_score && score >= 0.3) {
        best = j;
        best_score = score;
      }
    }
    if (best == clusters.size()) {
      // The article starts a new cluster and becomes its first member, which anchors that
      // cluster's window.
      clusters.push_back({g});
    } else {
      clusters[best].push_back(g);
    }
  }
  return clusters;
}

struct Article {
  std::string titulo;
  std::string bajada;
  int64_t ts;
};

using fixtures::kT;

struct Grouped {
  Clusters fast;
  Clusters reference;
};

Grouped group_both(const std::vector<Article>& articles) {
  // One dictionary serves all articles, so equal tokens get equal numbers across them.
  TokenDictionary dictionary;
  std::vector<ArticleFeatures> features;
  std::vector<TokenFeatures> numbered;
  std::vector<int64_t> ts;
  for (const auto& a : articles) {
    features.push_back(article_features(a.titulo, a.bajada));
    numbered.push_back(token_features(a.titulo, a.bajada, dictionary));
    ts.push_back(a.ts);
  }
  return {group_articles(ts, numbered), reference_grouping(ts, features)};
}

Clusters group(const std::vector<Article>& articles) {
  auto both = group_both(articles);
  EXPECT_EQ(both.fast, both.reference);
  return both.fast;
}

// With offsets -259201 and -259200, the second article is one second outside article 0's window
// and starts its own cluster, while the third sits exactly on the edge and joins article 0.
TEST(Grouping, WindowIsMeasuredFromTheFirstMemberAndIncludesItsEdge) {
  const std::string title = "Banco Central sube la tasa de interés";
  const struct {
    int64_t second_offset;
    int64_t third_offset;
    Clusters expected;
  } cases[] = {
      {-259200, -259200, {{0, 1, 2}}},
      {-259201, -259200, {{0, 2}, {1}}},
      {259200, 259201, {{0, 1}, {2}}},
      // The third article is close to the second one but too far from the cluster's first.
      {-200000, -259201, {{0, 1}, {2}}},
      {INT64_MIN / 2, INT64_MAX / 2, {{0}, {1}, {2}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        group(
            {{title, "", kT}, {title, "", kT + c.second_offset}, {title, "", kT + c.third_offset}}),
        c.expected)
        << c.second_offset << " " << c.third_offset;
  }
}

// Six and seven distinct tokens with three shared give a union of 10, hence 3/10.
TEST(Grouping, JoinsAtExactlyTheThreshold) {
  // 3 shared title tokens of 10 distinct ones: exactly 0.3, which joins.
  EXPECT_EQ(group({{"alfa bravo charlie delta echo foxtrot", "", kT},
                   {"alfa bravo charlie golf hotel india juliett", "", kT}}),
            (Clusters{{0, 1}}));
  // 2 of 7: below the threshold.
  EXPECT_EQ(group({{"alfa bravo charlie delta", "", kT}, {"alfa bravo golf hotel india", "", kT}}),
            (Clusters{{0}, {1}}));
  // One shared token never joins, even with the same capitalised names and lead.
  const std::string lead = "Valparaíso Santiago Concepción Antofagasta Temuco Rancagua";
  EXPECT_EQ(group({{"alfa Valparaíso", lead, kT}, {"bravo Valparaíso", lead, kT}}),
            (Clusters{{0}, {1}}));
}

// Each of the first two titles shares two of five distinct tokens with the third, 0.4 either way,
// so the first cluster created wins.
TEST(Grouping, EqualScoresGoToTheOlderCluster) {
  // The third article scores 2/5 against each of the first two clusters.
  EXPECT_EQ(group({{"alfa bravo charlie", "", kT},
                   {"delta echo foxtrot", "", kT},
                   {"alfa bravo delta echo", "", kT}}),
            (Clusters{{0, 2}, {1}}));
  // Swapping the first two titles changes which cluster is older, not the outcome's shape.
  EXPECT_EQ(group({{"delta echo foxtrot", "", kT},
                   {"alfa bravo charlie", "", kT},
                   {"alfa bravo delta echo", "", kT}}),
            (Clusters{{0, 2}, {1}}));
  // A strictly better later cluster wins over an older one.
  EXPECT_EQ(group({{"alfa bravo charlie", "", kT},
                   {"delta echo foxtrot", "", kT},
                   {"alfa bravo delta echo foxtrot", "", kT}}),
            (Clusters{{0}, {1, 2}}));
}

TEST(Grouping, ComparesOnlyTheFirstThreeMembers) {
  // Members 3 and 4 share "kilo lima" with the last article, but only members 0-2 are compared.
  EXPECT_EQ(group({{"alfa bravo charlie", "", kT},
                   {"alfa bravo charlie", "", kT},
                   {"alfa bravo charlie", "", kT},
                   {"alfa bravo charlie kilo lima", "", kT},
                   {"kilo lima mike november", "", kT}}),
            (Clusters{{0, 1, 2, 3}, {4}}));
  // Here "kilo lima mike" scores 2/6 against member 1, which is among the first three, so it
  // joins.
  EXPECT_EQ(group({{"alfa bravo charlie", "", kT},
                   {"alfa bravo charlie kilo lima", "", kT},
                   {"kilo lima mike", "", kT}}),
            (Clusters{{0, 1, 2}}));
}

// The small vocabularies make titles overlap often, which exercises many joins and ties.
TEST(Grouping, IndexedPassMatchesThePlainPassOnSeededCorpora) {
  const fixtures::CorpusShape shapes[] = {{400, 40, 6 * 86400, 10},
                                          {400, 12, 4 * 86400, 10},
                                          {600, 25, 10 * 86400, 10},
                                          {300, 8, 3 * 86400, 10}};
  for (const auto& shape : shapes) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
      std::vector<Article> corpus;
      for (const auto& a : fixtures::random_corpus(seed, shape)) {
        corpus.push_back({a.titulo, a.bajada, a.publicado_ts});
      }
      const auto both = group_both(corpus);
      ASSERT_EQ(both.fast, both.reference) << "seed " << seed << " vocabulary " << shape.vocabulary;
    }
  }
}

}  // namespace
}  // namespace zelvra
