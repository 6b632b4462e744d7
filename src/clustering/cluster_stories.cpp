/*
 * Turns articles into stories. The token features of every article are numbered in one dictionary,
 * and their times are kept in the same order. group_articles clusters article indices, and
 * build_story makes one story per cluster while appending its assignments. select_stories then
 * keeps the stories that go into the result.
 */
#include "clustering/cluster_stories.h"

#include "clustering/features.h"
#include "clustering/grouping.h"
#include "clustering/selection.h"
#include "clustering/story.h"

namespace zelvra {

ClusteringResult cluster_stories(const std::vector<Articulo>& articulos,
                                 const std::vector<Medio>& medios, int64_t now) {
  ClusteringResult result;
  // With no articles there is nothing to cluster, so the result stays empty.
  if (articulos.empty()) return result;
  const OutletMap outlets = make_outlet_map(medios);

  // One dictionary serves the whole run, so equal tokens in different articles get the same number
  // and their sets can be compared.
  TokenDictionary dictionary;
  dictionary.reserve(articulos.size() * 8);  // about what a day of news brings, so few rehashes
  std::vector<TokenFeatures> features;
  std::vector<int64_t> times;
  features.reserve(articulos.size());
  times.reserve(articulos.size());
  for (const Articulo& a : articulos) {
    features.push_back(token_features(a.titulo, a.bajada, dictionary));
    times.push_back(a.publicado_ts);
  }
  const Clusters clusters = group_articles(times, features);

  const StoryInputs inputs{articulos, features, dictionary, outlets, now};
  std::vector<Historia> built;
  built.reserve(clusters.size());
  result.assignments.reserve(articulos.size());
  // Stories are built in cluster order, and each call appends its members to the assignments.
  for (const auto& members : clusters) {
    built.push_back(build_story(members, inputs, result.assignments));
  }
  result.historias = select_stories(std::move(built), outlets);
  return result;
}

}  // namespace zelvra
