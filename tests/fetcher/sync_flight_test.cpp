// One sync at a time per database: requests made while a run goes on take that run's outcome,
// whatever it is; a request after it ended starts a new run; a join never starts one.
#include "fetcher/sync_flight.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "support/gate.h"

namespace zelvra {
namespace {

using test::wait_until;

// An outcome as one comparable text.
std::string seen(const SyncFlight::Outcome& o) { return o ? "stats " + sync_stats_json(*o) : "error " + o.error(); }

enum class Ends { stats, error, exception };

TEST(SyncFlight, RequestsDuringARunTakeItsOutcomeAndALaterOneRunsAnew) {
  struct Case {
    const char* what;
    Ends ends;
    std::string expected;
  };
  SyncStats stats;
  stats.medios_consultados = 3;
  stats.medios_ok = 2;
  stats.timestamp = 1'700'000'000;
  const Case cases[] = {
      {"a run that answers", Ends::stats, "stats " + sync_stats_json(stats)},
      {"a run that fails", Ends::error, "error no such table: articulos"},
      {"a run that throws", Ends::exception, "error se cortó la luz"},
  };
  const std::filesystem::path db = "/datos/zelvra.db";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SyncFlight flight;
    std::atomic<int> runs = 0;
    std::future<SyncFlight::Outcome> first;
    std::future<SyncFlight::Outcome> second;
    std::future<std::optional<SyncFlight::Outcome>> joiner;
    test::Gate gate;  // opens before the futures above wait for their threads
    auto run = [&runs, &c, &stats, held = gate.waiter()]() -> SyncFlight::Outcome {
      ++runs;
      held();
      if (c.ends == Ends::exception) throw std::runtime_error("se cortó la luz");
      if (c.ends == Ends::error) return Error{"no such table: articulos"};
      return stats;
    };

    first = std::async(std::launch::async, [&flight, &db, run] { return flight.run_or_join(db, run); });
    ASSERT_TRUE(wait_until([&] { return flight.running(db); }));
    second = std::async(std::launch::async, [&flight, &db, run] { return flight.run_or_join(db, run); });
    joiner = std::async(std::launch::async, [&flight, &db] { return flight.join(db); });
    ASSERT_TRUE(wait_until([&] { return flight.joined(db) == 2; }));

    // Another database is another flight: it neither joins this run nor is joined by it.
    EXPECT_FALSE(flight.running("/otros/zelvra.db"));
    EXPECT_FALSE(flight.join("/otros/zelvra.db").has_value());

    gate.open();
    EXPECT_EQ(seen(first.get()), c.expected);
    EXPECT_EQ(seen(second.get()), c.expected);
    auto joined = joiner.get();
    ASSERT_TRUE(joined.has_value());
    EXPECT_EQ(seen(*joined), c.expected);
    EXPECT_EQ(runs, 1);

    // Over, also after a failure: a join finds nothing and a new request runs again.
    EXPECT_FALSE(flight.running(db));
    EXPECT_EQ(flight.joined(db), 0u);
    EXPECT_FALSE(flight.join(db).has_value());
    EXPECT_EQ(seen(flight.run_or_join(db, run)), c.expected);
    EXPECT_EQ(runs, 2);
  }
}

TEST(SyncFlight, RunsOnTwoDatabasesGoOnSideBySide) {
  SyncFlight flight;
  std::future<SyncFlight::Outcome> held_run;
  test::Gate gate;
  held_run = std::async(std::launch::async, [&flight, held = gate.waiter()] {
    return flight.run_or_join("/a/zelvra.db", [held]() -> SyncFlight::Outcome {
      held();
      return Error{"a"};
    });
  });
  ASSERT_TRUE(wait_until([&] { return flight.running("/a/zelvra.db"); }));
  // Answers while the other database's run is still held.
  EXPECT_EQ(seen(flight.run_or_join("/b/zelvra.db", []() -> SyncFlight::Outcome { return Error{"b"}; })), "error b");
  gate.open();
  EXPECT_EQ(seen(held_run.get()), "error a");
}

}  // namespace
}  // namespace zelvra
