// One sync at a time per database.
//
// A sync asked for while another runs on the same database starts nothing: it waits for the run
// under way and answers that run's outcome (the same statistics, or the same error text), whatever
// regions it asked for. A request made after the run ended starts a new run. A request may also
// only join: it waits for the run under way, and gets nothing when none runs, so it never starts
// one (a page loaded again while its sync goes on takes that sync's answer this way).
//
// The run's outcome is taken whatever it is: an exception of the run becomes its text, and a run
// that fails frees the database for the next request like one that succeeds. Nobody waits on a
// lock while a run works; the waiters wait only for its outcome.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "fetcher/sync.h"
#include "storage/app_state.h"

namespace zelvra {

class SyncFlight {
 public:
  using Outcome = Result<SyncStats>;

  // Runs `run` unless a run on `db` is under way; then waits for that one and answers its outcome.
  Outcome run_or_join(const std::filesystem::path& db, const std::function<Outcome()>& run);
  // Waits for the run under way on `db` and answers its outcome; nothing when none runs.
  std::optional<Outcome> join(const std::filesystem::path& db);
  // Whether a run on `db` is under way right now.
  bool running(const std::filesystem::path& db) const;
  // How many requests have joined the run under way on `db`; 0 when none runs (for tests).
  std::size_t joined(const std::filesystem::path& db) const;

 private:
  struct Flight {
    std::shared_future<Outcome> outcome;
    std::size_t joined = 0;
  };
  // The outcome of `flight`, counted as one more request that joined it. Takes the lock held on entry.
  static Outcome wait_for(std::unique_lock<std::mutex> lock, Flight& flight);

  mutable std::mutex mutex_;
  std::map<std::string, Flight> flights_;  // by database path
};

// The program's one flight of syncs, for the life of the process.
extern SyncFlight SYNC_FLIGHT;

// The sync command's work: run_sync on `state`, or the outcome of the run already under way on its
// database.
Result<SyncStats> run_or_join_sync(const AppState& state, const std::optional<std::vector<std::string>>& regions,
                                   SyncFlight& flight = SYNC_FLIGHT);

}  // namespace zelvra
