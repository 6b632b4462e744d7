// Story clustering: turns the recent articles into stories.
//
//   auto result = cluster_stories(articulos, medios, now);
//   store_historias(db_path, result.historias, result.assignments);
//
// `articulos` come newest first (the order in which they are offered to the clusters matters);
// `medios` are all known outlets, looked up by slug. `now` (Unix seconds) places the timelines.
// Pure computation: no I/O, no shared state, never fails.
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace zelvra {

struct ClusteringResult {
  // The selected stories, in story order (see selection.h).
  std::vector<Historia> historias;
  // One per member of every cluster, dropped stories included, in cluster creation order and
  // member order.
  std::vector<StoryAssignment> assignments;
};

ClusteringResult cluster_stories(const std::vector<Articulo>& articulos,
                                 const std::vector<Medio>& medios, int64_t now);

}  // namespace zelvra
