/*
 * Reads the recent articles from the database, clusters them against the given outlets and
 * replaces the stored stories with the result. recluster_historias loads the settings and outlets
 * first and then calls regroup_stories. Each step stops at the first failure and passes its error
 * text on.
 */
#include "clustering/regroup.h"

#include <algorithm>

#include "clustering/cluster_stories.h"
#include "storage/ajustes.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"

namespace zelvra {

Result<size_t> regroup_stories(const std::filesystem::path& db, const std::vector<Medio>& medios,
                               int64_t retention_days, int64_t now) {
  // A retention of zero or below is raised to one day, so at least the last 24 hours are always
  // read.
  const int64_t hours = saturating_mul(std::max<int64_t>(retention_days, 1), 24);
  auto recientes = load_articulos_recientes(db, hours, now);
  if (!recientes) return Error{recientes.error()};
  auto clustered = cluster_stories(*recientes, medios, now);
  // Stories are written only after clustering has finished over the whole window.
  if (Status s = store_historias(db, clustered.historias, clustered.assignments); !s) return Error{s.error()};
  return clustered.historias.size();
}

Status recluster_historias(const std::filesystem::path& db, int64_t now) {
  // Only the retention is needed, so the AI key is left protected.
  auto ajustes = load_ajustes(db, nullptr);
  // Unreadable settings do not fail the run; the default retention is used instead.
  const int64_t retention = ajustes ? ajustes->retention_days : default_ajustes().retention_days;
  auto medios = load_medios(db, now);
  if (!medios) return Error{medios.error()};
  auto stored = regroup_stories(db, *medios, retention, now);
  if (!stored) return Error{stored.error()};
  return {};
}

}  // namespace zelvra
