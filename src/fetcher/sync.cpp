/*
 * Drives the sync run. run_sync loads the settings and outlets, starts one fetch_medio task per
 * kept outlet, and gathers their articles, validators and errors in outlet order. It then stores
 * the articles, commits the validators, purges, regroups, optionally translates, and records the
 * sync time. All outlet tasks share one Semaphore of permits, while translate_new_stories runs its
 * own pool of translation tasks. The article insert must come before the validator commit; the
 * total count and the duration are filled last.
 */
#include "fetcher/sync.h"

#include <algorithm>
#include <chrono>
#include <future>

#include "clustering/regroup.h"
#include "fetcher/discovery_helpers.h"
#include "fetcher/first_download.h"
#include "storage/ajustes.h"
#include "core/clock.h"
#include "storage/db.h"
#include "core/json_writer.h"
#include "net/url.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"
#include "text/unicode.h"
#include "translate/translate_items.h"

namespace zelvra {

std::string sync_stats_json(const SyncStats& stats) {
  std::string out;
  JsonWriter w(out);
  w.begin_object()
      .key("medios_consultados").unsigned_integer(stats.medios_consultados)
      .key("medios_ok").unsigned_integer(stats.medios_ok)
      .key("medios_error").unsigned_integer(stats.medios_error)
      .key("articulos_nuevos").unsigned_integer(stats.articulos_nuevos)
      .key("articulos_totales").unsigned_integer(stats.articulos_totales)
      .key("historias_activas").unsigned_integer(stats.historias_activas)
      .key("duracion_ms").unsigned_integer(stats.duracion_ms)
      .key("timestamp").integer(stats.timestamp)
      .key("errores").begin_array();
  for (const auto& e : stats.errores) {
    w.begin_object().key("medio").string(e.medio).key("url").string(e.url).key("error").string(e.error).end_object();
  }
  w.end_array().end_object();
  return out;
}

std::string youtube_channel_feed_url(const Endpoints& endpoints, std::string_view channel_id) {
  // Catalogue ids are letters, digits, "-" and "_", which stay as they are; anything else a user
  // typed is escaped so it stays inside the one query value.
  return endpoints.youtube + "/feeds/videos.xml?channel_id=" + form_encode_component(channel_id);
}

namespace {

// Merges without judging success: fetch_medio decides that from the fetch itself.
void take(MedioFetch& into, FeedFetch&& fetched) {
  into.articulos.insert(into.articulos.end(), std::make_move_iterator(fetched.articulos.begin()),
                        std::make_move_iterator(fetched.articulos.end()));
  if (fetched.pending_validators) into.pending_validators.push_back(std::move(*fetched.pending_validators));
}

}  // namespace

MedioFetch fetch_medio(const Medio& outlet, const HttpClient& client, const AppState& state,
                       Semaphore& outlet_permits) {
  // The permit is held until return, so every feed of the outlet, including Google News and
  // YouTube, is fetched under it.
  auto permit = outlet_permits.acquire();
  MedioFetch result;

  for (const auto& url : outlet.rss_urls) {
    auto fetched = fetch_feed(client, state, outlet, url, false);
    // A successful fetch marks the outlet as answered even when it brought no articles. Each
    // failure is kept with its feed address.
    if (fetched) {
      result.ok = true;
      take(result, std::move(*fetched));
    } else {
      result.errores.push_back({outlet.nombre, url, fetched.error()});
    }
  }

  // The fallback runs only when every own feed failed, not when they answered empty. An outlet
  // with no own feeds also reaches it.
  if (!result.ok) {
    const bool listed = lists_google_news_feed(outlet, state.endpoints);
    if (auto gn = google_news_url(outlet, state.endpoints); gn && !listed) {
      auto fetched = fetch_feed(client, state, outlet, *gn, false);
      // Google News counts only when it brings articles, and then the own feeds' errors are
      // cleared. A failed or empty Google News fetch adds no error.
      if (fetched && !fetched->articulos.empty()) {
        result.ok = true;
        result.errores.clear();
        take(result, std::move(*fetched));
      }
    }
  }

  if (outlet.youtube_channel_id) {
    const std::string_view channel = trim_space(*outlet.youtube_channel_id);
    if (!channel.empty()) {
      auto fetched =
          fetch_feed(client, state, outlet, youtube_channel_feed_url(state.endpoints, channel), true);
      // A YouTube success also marks the outlet ok and keeps earlier errors, but run_sync reports
      // errors only for outlets that stay not ok.
      if (fetched) {
        result.ok = true;
        take(result, std::move(*fetched));
      }
    }
  }
  return result;
}

namespace {

uint64_t elapsed_ms(std::chrono::steady_clock::time_point start) {
  const auto d = std::chrono::steady_clock::now() - start;
  // Clamped at zero before the cast, so a negative count cannot wrap to a huge unsigned value.
  return static_cast<uint64_t>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(d).count()));
}

// Step 12: translates up to 25 foreign stories that have no Spanish title yet, 5 at a time, and
// waits for all of them. Every failure is silent.
void translate_new_stories(const AppState& state) {
  auto historias = load_historias(state.db_path);
  if (!historias) return;
  std::vector<const Historia*> pending;
  for (const auto& h : *historias) {
    // Stops once 25 are chosen, taking stories in the order load_historias returns them.
    if (pending.size() == kSyncMaxTranslations) break;
    if (h.idioma != "es" && !h.titulo_es) pending.push_back(&h);
  }
  Semaphore permits(kSyncTranslationPermits);
  std::vector<std::future<void>> tasks;
  tasks.reserve(pending.size());
  for (const Historia* h : pending) {
    // Copies id, title and lead into the task. permits and state are captured by reference, and
    // they stay valid because every task is waited for below.
    tasks.push_back(spawn_joinable([&permits, &state, id = h->id, titulo = h->titulo, entradilla = h->entradilla] {
      translate_historia(permits, state, id, titulo, entradilla);
    }));
  }
  // get rethrows a task's exception. It is swallowed so that one failed translation does not stop
  // the wait for the rest.
  for (auto& t : tasks) {
    try {
      t.get();
    } catch (...) {
    }
  }
}

// Upserts the key: the first run inserts it and later runs overwrite it with the timestamp as
// decimal text.
Status write_last_sync(const AppState& state, int64_t timestamp) {
  auto conn = open_db(state.db_path);
  if (!conn) return Error{conn.error()};
  auto stmt = conn->prepare(
      "INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', ?1) "
      "ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor");
  if (!stmt) return Error{stmt.error()};
  if (Status s = stmt->bind_text(1, std::to_string(timestamp)); !s) return s;
  return stmt->run();
}

Result<uint64_t> count_articles(const AppState& state) {
  auto conn = open_db(state.db_path);
  if (!conn) return Error{conn.error()};
  auto stmt = conn->prepare("SELECT COUNT(*) FROM articulos");
  // Only failing to open the database is an error; a failed prepare or step counts as zero
  // articles.
  if (!stmt) return uint64_t{0};
  auto row = stmt->step();
  if (!row || !*row) return uint64_t{0};
  auto n = stmt->integer(0);
  // A null or negative count also becomes zero.
  return n ? static_cast<uint64_t>(std::max<int64_t>(0, *n)) : uint64_t{0};
}

}  // namespace

Result<SyncStats> run_sync(const AppState& state, const std::optional<std::vector<std::string>>& regions) {
  const auto start = std::chrono::steady_clock::now();
  SyncStats stats;

  auto ajustes = load_ajustes(state.db_path);
  if (!ajustes) return Error{ajustes.error()};
  // A given list replaces the settings even when empty, and an empty list keeps no outlet.
  const std::vector<std::string> wanted = regions ? *regions : ajustes->active_regions;

  auto medios = load_medios(state.db_path);
  if (!medios) return Error{medios.error()};

  const HttpClient client = make_client(kSyncTimeoutSeconds);

  std::vector<const Medio*> kept;
  for (const auto& m : *medios) {
    // Keeps only active outlets whose region equals one of the wanted strings exactly.
    if (m.activo && std::find(wanted.begin(), wanted.end(), m.region) != wanted.end()) kept.push_back(&m);
  }
  stats.medios_consultados = kept.size();

  // Every outlet task starts at once; the semaphore paces them. Results are taken in outlet order.
  Semaphore outlet_permits(kSyncOutletPermits);
  std::vector<std::future<MedioFetch>> tasks;
  tasks.reserve(kept.size());
  for (const Medio* m : kept) {
    tasks.push_back(spawn_joinable(
        [outlet = *m, &client, &state, &outlet_permits] { return fetch_medio(outlet, client, state, outlet_permits); }));
  }
  std::vector<Articulo> articulos;
  std::vector<FeedCacheRow> validators;
  for (auto& task : tasks) {
    MedioFetch fetched;
    try {
      // Results are taken in outlet order, so articles stay grouped by outlet in load order
      // whatever order the tasks finish in.
      fetched = task.get();
    } catch (...) {
      continue;  // an outlet task that ended abnormally counts nowhere
    }
    articulos.insert(articulos.end(), std::make_move_iterator(fetched.articulos.begin()),
                     std::make_move_iterator(fetched.articulos.end()));
    validators.insert(validators.end(), std::make_move_iterator(fetched.pending_validators.begin()),
                      std::make_move_iterator(fetched.pending_validators.end()));
    // Errors are kept only for outlets that ended not ok, so an outlet that partly failed
    // contributes none.
    if (fetched.ok) {
      ++stats.medios_ok;
    } else {
      ++stats.medios_error;
      stats.errores.insert(stats.errores.end(), std::make_move_iterator(fetched.errores.begin()),
                           std::make_move_iterator(fetched.errores.end()));
    }
  }

  // All of the run's articles are stored in one call, and its count becomes articulos_nuevos.
  auto inserted = insert_articulos(state.db_path, articulos);
  if (!inserted) return Error{inserted.error()};
  stats.articulos_nuevos = *inserted;
  // Only now may an unchanged feed be answered 304: its articles are stored.
  for (const auto& row : validators) commit_feed_validators(state, row);

  // A failure here or in the regroup ends the run after the articles and validators were already
  // stored.
  if (Status s = purge_expired(state.db_path, ajustes->retention_days); !s) return Error{s.error()};

  // Regroups with every loaded outlet, not only those of the wanted regions.
  auto stored = regroup_stories(state.db_path, *medios, ajustes->retention_days);
  if (!stored) return Error{stored.error()};
  stats.historias_activas = *stored;

  if (ajustes->auto_translate) translate_new_stories(state);

  // `timestamp` always tells when this run ended. The stored time of the last update moves only
  // when an outlet answered, or when none was asked: a run in which every outlet asked failed
  // brought nothing new, so the pages keep showing the last real update and the next start tries
  // again.
  stats.timestamp = unix_now();
  // Zero outlets asked counts as answered, so an empty run still writes the time. With 10 asked
  // and 0 ok the write is skipped; with 10 asked and 1 ok it happens.
  const bool none_answered = stats.medios_consultados > 0 && stats.medios_ok == 0;
  if (!none_answered) {
    if (Status s = write_last_sync(state, stats.timestamp); !s) return Error{s.error()};
  }
  auto total = count_articles(state);
  if (!total) return Error{total.error()};
  stats.articulos_totales = *total;
  // Measured last, so the duration includes translation and the final count.
  stats.duracion_ms = elapsed_ms(start);
  return stats;
}

}  // namespace zelvra
