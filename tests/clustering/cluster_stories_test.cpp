/*
 * Tests cluster_stories, which turns articles and outlets into a list of stories (historias) plus
 * one assignment per article. Two small cases cover empty input and two clusters that come out
 * with the same story id. A seeded test then builds random corpora and outlets and checks
 * invariants on every result: each article is assigned once, story ids are unique and well formed,
 * timelines sum to article counts, and stories follow historia_before order.
 */
#include "clustering/cluster_stories.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "clustering/fixtures.h"
#include "clustering/selection.h"

namespace zelvra {
namespace {

using fixtures::articulo;
using fixtures::kT;

TEST(ClusterStories, NoArticlesGiveNothing) {
  // Outlets alone, without any article, must yield no stories and no assignments.
  const auto result = cluster_stories({}, {fixtures::medio("a", "centro")}, kT);
  EXPECT_TRUE(result.historias.empty());
  EXPECT_TRUE(result.assignments.empty());
}

TEST(ClusterStories, ClustersSharingAnIdKeepItInEveryAssignment) {
  // Same first five sorted tokens and 72-hour bucket, but too little in common to group.
  const std::string shared = "aaaa bbbb cccc dddd eeee ";
  // Articles 1 and 2 share every title token and group; article 3 shares only the five common
  // tokens, 5 of 29 distinct ones, about 0.17, which is too little to join.
  const std::string zeta = "zza zzb zzc zzd zze zzf zzg zzh zzi zzj zzk zzl";
  const auto result = cluster_stories(
      {articulo("1", "a", shared + zeta, ""), articulo("2", "b", shared + zeta, ""),
       articulo("3", "c", shared + "yya yyb yyc yyd yye yyf yyg yyh yyi yyj yyk yyl", "")},
      {}, kT);
  ASSERT_EQ(result.historias.size(), 1u);
  // Only one story is listed, with the two grouped articles, yet all three assignments carry its
  // id.
  EXPECT_EQ(result.historias[0].articulos, 2u);
  ASSERT_EQ(result.assignments.size(), 3u);
  for (const auto& a : result.assignments) EXPECT_EQ(a.historia_id, result.historias[0].id);
}

// Builds seeded outlets whose slugs are "m" plus the index, as random_corpus uses, with about one
// in seven skipped so that some articles name no known outlet.
std::vector<Medio> random_outlets(uint32_t seed, size_t count) {
  static const char* const sesgos[] = {"izquierda", "centro-izquierda", "centro", "centro-derecha",
                                       "derecha"};
  static const char* const regions[] = {"chile", "americas", "internacional"};
  std::mt19937 rng(seed);
  std::vector<Medio> out;
  for (size_t i = 0; i < count; ++i) {
    if (rng() % 7 == 0) continue;  // some outlets stay unknown
    Medio m = fixtures::medio("m" + std::to_string(i), sesgos[rng() % 5], regions[rng() % 3],
                              rng() % 2 ? "nacional" : "sur");
    m.favorito = rng() % 5 == 0;
    m.idioma = rng() % 4 == 0 ? "en" : "es";
    out.push_back(std::move(m));
  }
  return out;
}

TEST(ClusterStories, InvariantsHoldOnSeededCorpora) {
  const fixtures::CorpusShape shapes[] = {
      {500, 40, 5 * 86400, 20}, {900, 15, 2 * 86400, 6}, {300, 30, 12 * 86400, 40}};
  for (const auto& shape : shapes) {
    for (uint32_t seed = 1; seed <= 5; ++seed) {
      const auto articles = fixtures::random_corpus(seed, shape);
      const auto result = cluster_stories(articles, random_outlets(seed, shape.outlets), kT);

      std::multiset<std::string> assigned;
      // The first value counts assignments per story id; the second sums their wire-agency flags.
      std::map<std::string, std::pair<uint64_t, uint64_t>> per_story;  // members, flagged
      for (const auto& a : result.assignments) {
        assigned.insert(a.articulo_id);
        ++per_story[a.historia_id].first;
        per_story[a.historia_id].second += a.es_cable_agencia;
      }
      std::multiset<std::string> inputs;
      for (const auto& a : articles) inputs.insert(a.id);
      // Comparing multisets makes a missing or a duplicated assignment fail alike.
      ASSERT_EQ(assigned, inputs) << "each article is assigned exactly once";

      std::set<std::string> ids;
      for (size_t i = 0; i < result.historias.size(); ++i) {
        const Historia& h = result.historias[i];
        EXPECT_TRUE(ids.insert(h.id).second) << "repeated id " << h.id;
        EXPECT_EQ(h.id.size(), 14u);
        // Only characters from position 2 on must be lowercase hex; the first two are not checked.
        EXPECT_EQ(h.id.find_first_not_of("0123456789abcdef", 2), std::string::npos);
        ASSERT_EQ(h.timeline.size(), 12u);
        EXPECT_EQ(std::accumulate(h.timeline.begin(), h.timeline.end(), uint64_t{0}), h.articulos);
        EXPECT_EQ(h.fuentes.size(), h.medios_count);
        EXPECT_LE(h.medios_count, h.articulos);
        EXPECT_LE(h.cables_agencia, h.articulos);
        EXPECT_LE(h.publicado_ts, h.actualizado_ts);
        // Several clusters can share one id, as in the test above, so assignments may outnumber
        // the listed articles; the flag total is checked only when the counts agree.
        EXPECT_GE(per_story[h.id].first, h.articulos);
        if (per_story[h.id].first == h.articulos) {
          EXPECT_EQ(per_story[h.id].second, h.cables_agencia);
        }
        if (i > 0) {
          EXPECT_FALSE(historia_before(h, result.historias[i - 1]));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zelvra
