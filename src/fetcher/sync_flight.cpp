#include "fetcher/sync_flight.h"

#include "platform/task_runtime.h"

namespace zelvra {

SyncFlight SYNC_FLIGHT;

SyncFlight::Outcome SyncFlight::wait_for(std::unique_lock<std::mutex> lock, Flight& flight) {
  ++flight.joined;
  // The flight is erased when its run ends: keep the outcome's handle, not the flight.
  const std::shared_future<Outcome> outcome = flight.outcome;
  lock.unlock();
  try {
    return outcome.get();
  } catch (...) {
    return Error{current_exception_text()};  // the run's answer could not be handed over
  }
}

SyncFlight::Outcome SyncFlight::run_or_join(const std::filesystem::path& db, const std::function<Outcome()>& run) {
  const std::string key = db.string();
  std::promise<Outcome> promise;
  {
    std::unique_lock lock(mutex_);
    if (auto it = flights_.find(key); it != flights_.end()) return wait_for(std::move(lock), it->second);
    flights_.emplace(key, Flight{promise.get_future().share()});
  }

  std::optional<Outcome> outcome;
  try {
    outcome.emplace(run());
  } catch (...) {
    outcome.emplace(Error{current_exception_text()});
  }

  // The run is over: a request from now on starts a new one, and those that joined get its outcome.
  {
    std::lock_guard lock(mutex_);
    flights_.erase(key);
  }
  try {
    promise.set_value(*outcome);
  } catch (...) {
    // Those waiting then learn from the abandoned promise that the answer was lost.
  }
  return std::move(*outcome);
}

std::optional<SyncFlight::Outcome> SyncFlight::join(const std::filesystem::path& db) {
  std::unique_lock lock(mutex_);
  auto it = flights_.find(db.string());
  if (it == flights_.end()) return std::nullopt;
  return wait_for(std::move(lock), it->second);
}

bool SyncFlight::running(const std::filesystem::path& db) const {
  std::lock_guard lock(mutex_);
  return flights_.contains(db.string());
}

std::size_t SyncFlight::joined(const std::filesystem::path& db) const {
  std::lock_guard lock(mutex_);
  auto it = flights_.find(db.string());
  return it == flights_.end() ? 0 : it->second.joined;
}

Result<SyncStats> run_or_join_sync(const AppState& state, const std::optional<std::vector<std::string>>& regions,
                                   SyncFlight& flight) {
  return flight.run_or_join(state.db_path, [&] { return run_sync(state, regions); });
}

}  // namespace zelvra
