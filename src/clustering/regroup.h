// Regrouping the stored articles into stories: the recent articles read from the database are
// clustered and every stored story is replaced (store_historias keeps translations and AI analyses
// of stories that come back with the same id). Used by the sync run and whenever the outlets
// change (an outlet added with articles, an outlet removed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/clock.h"
#include "core/records.h"
#include "core/result.h"

namespace zelvra {

// Clusters the articles of the last max(retention_days, 1) days with `medios` and stores the
// stories; answers how many stories were stored, or the failing step's error text.
Result<size_t> regroup_stories(const std::filesystem::path& db, const std::vector<Medio>& medios,
                               int64_t retention_days, int64_t now = unix_now());

// The same after loading the settings (their defaults when they cannot be read) and every outlet,
// active or not. Errors: loading the outlets, the recent articles or storing the stories.
Status recluster_historias(const std::filesystem::path& db, int64_t now = unix_now());

}  // namespace zelvra
