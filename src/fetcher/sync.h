// The sync run: downloads the feeds of the active outlets of the requested regions, stores the new
// articles, purges what is past the retention, regroups the recent articles into stories, optionally
// translates the newest foreign stories, records the time of the sync and answers its statistics.
//
// Outlets are downloaded 18 at a time, each outlet holding its permit across all of its feeds; a
// Google News download also takes a permit of the program-wide Google News gate. A step that fails
// ends the run with its error text; what earlier steps stored stays stored. Per-feed failures of
// outlets that ended without success are collected into the answer instead of failing the run.
//
// run_sync itself does not look for other runs: the sync command goes through sync_flight.h, so that
// only one sync runs at a time on a database and a request made meanwhile takes that run's answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fetcher/feed_download.h"
#include "storage/app_state.h"
#include "core/records.h"
#include "core/result.h"
#include "net/http_client.h"
#include "platform/task_runtime.h"

namespace zelvra {

inline constexpr unsigned kSyncTimeoutSeconds = 14;
inline constexpr std::ptrdiff_t kSyncOutletPermits = 18;
inline constexpr std::ptrdiff_t kSyncTranslationPermits = 5;
inline constexpr size_t kSyncMaxTranslations = 25;

// One failed feed download of an outlet.
struct FetchError {
  std::string medio;  // the outlet's display name
  std::string url;
  std::string error;
};

struct SyncStats {
  uint64_t medios_consultados = 0;
  uint64_t medios_ok = 0;
  uint64_t medios_error = 0;
  uint64_t articulos_nuevos = 0;
  uint64_t articulos_totales = 0;
  uint64_t historias_activas = 0;
  uint64_t duracion_ms = 0;
  int64_t timestamp = 0;  // when the run ended, also when it did not store it as the last sync
  std::vector<FetchError> errores;
};

std::string sync_stats_json(const SyncStats& stats);

// What one outlet's downloads brought.
struct MedioFetch {
  std::vector<Articulo> articulos;
  bool ok = false;
  std::vector<FetchError> errores;
  // Validators of the successful downloads, stored once the articles were committed.
  std::vector<FeedCacheRow> pending_validators;
};

// Downloads one outlet: its own feeds in order, then the Google News fallback while nothing
// succeeded, then its YouTube channel feed. Takes one permit of `outlet_permits` for the whole
// outlet. Never fails as a whole.
MedioFetch fetch_medio(const Medio& outlet, const HttpClient& client, const AppState& state,
                       Semaphore& outlet_permits);

// The YouTube channel feed address of a channel id (already trimmed).
std::string youtube_channel_feed_url(const Endpoints& endpoints, std::string_view channel_id);

// The whole run. `regions`: the regions to download; absent means the settings' active regions.
// `last_sync_ts` is written unless outlets were asked and none of them answered.
Result<SyncStats> run_sync(const AppState& state, const std::optional<std::vector<std::string>>& regions);

}  // namespace zelvra
