// One sync at a time through the commands the pages call, against a loopback feed that answers only
// when the test lets it: a second `sync_feeds` and an `await_sync` made during the run take its
// answer (statistics or error text) and the feed is asked once; the snapshot tells that a sync runs;
// after the run, `await_sync` finds nothing and `sync_feeds` runs anew.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "commands/command_call.h"
#include "commands/dispatcher.h"
#include "fetcher/sync_flight.h"
#include "storage/storage_fixture.h"
#include "support/gate.h"
#include "support/loopback_server.h"
#include "support/recent_feed.h"

namespace zelvra {
namespace {

using test::wait_until;
using testing::CommandAnswer;

// A database with one outlet whose only feed is held at the gate until the test opens it.
struct HeldFeedSite {
  HeldFeedSite() {
    state.db_path = db.db();
    state.endpoints.google_news = feeds.base("localhost");
    state.endpoints.youtube = feeds.base("localhost");
    state.endpoints.translate = feeds.base("localhost");
    db.add_medio("lento", "Diario Lento");
    db.exec("UPDATE medios SET rss_urls_json = '[\"" + feeds.url("/lento.xml") + "\"]'");
    feeds.route("/lento.xml", [held = gate.waiter(),
                               answer = test::recent_feed({"Senado aprueba la reforma de pensiones en general"},
                                                          "https://lento.cl/n/")](const test::RecordedRequest&) {
      held();
      return answer;
    });
  }

  // Starts a command; its answer arrives later, from a worker.
  std::future<CommandAnswer> start(std::string_view name) {
    auto promise = std::make_shared<std::promise<CommandAnswer>>();
    auto answer = promise->get_future();
    Reply reply([promise](bool ok, std::string payload) {
      promise->set_value(CommandAnswer{ok, std::move(payload), std::this_thread::get_id()});
    });
    EXPECT_TRUE(dispatch_command(state, name, Json::object(), reply)) << name;
    return answer;
  }

  std::size_t feed_requests() const { return feeds.requests_to("/lento.xml").size(); }

  bool snapshot_says_syncing() {
    auto snap = testing::run_command(state, "get_snapshot", Json::object());
    EXPECT_TRUE(snap.ok) << snap.payload;
    return snap.ok && nlohmann::json::parse(snap.payload).at("sincronizando") == true;
  }

  testing::StorageFixture db;
  test::LoopbackServer feeds;
  test::Gate gate;  // after the server: opens before the server waits for its handlers
  AppState state;
};

TEST(SyncCommand, RequestsDuringARunTakeItsAnswerAndTheFeedIsAskedOnce) {
  struct Case {
    const char* what;
    const char* sabotage;  // done to the database while the run waits for its feed
    bool ok;
  };
  const Case cases[] = {
      {"a run that answers", nullptr, true},
      {"a run that fails after its downloads", "DROP TABLE articulos", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeldFeedSite site;
    EXPECT_FALSE(site.snapshot_says_syncing());

    auto first = site.start("sync_feeds");
    ASSERT_TRUE(wait_until([&] { return site.feed_requests() == 1; }));
    EXPECT_TRUE(site.snapshot_says_syncing());
    auto second = site.start("sync_feeds");
    auto joined = site.start("await_sync");
    ASSERT_TRUE(wait_until([&] { return SYNC_FLIGHT.joined(site.state.db_path) == 2; }));
    if (c.sabotage) site.db.exec(c.sabotage);

    site.gate.open();
    const CommandAnswer a = first.get();
    const CommandAnswer b = second.get();
    const CommandAnswer j = joined.get();
    EXPECT_EQ(a.ok, c.ok) << a.payload;
    if (c.ok) {
      const auto stats = nlohmann::json::parse(a.payload);
      EXPECT_EQ(stats.at("medios_ok"), 1);
      EXPECT_EQ(stats.at("articulos_nuevos"), 1);
    } else {
      EXPECT_EQ(a.payload, "no such table: articulos");
    }
    for (const CommandAnswer* other : {&b, &j}) {
      EXPECT_EQ(other->ok, a.ok);
      EXPECT_EQ(other->payload, a.payload);  // the very same statistics, timestamp included, or error
    }
    EXPECT_EQ(site.feed_requests(), 1u);

    // Over: nothing to wait for, and a new request runs again.
    EXPECT_FALSE(SYNC_FLIGHT.running(site.state.db_path));
    const CommandAnswer none = site.start("await_sync").get();
    EXPECT_TRUE(none.ok);
    EXPECT_EQ(none.payload, "null");
    EXPECT_EQ(site.feed_requests(), 1u);
    if (c.sabotage) {
      auto conn = site.db.conn();
      ASSERT_TRUE(apply_schema(conn).ok());  // the table comes back
    }
    const CommandAnswer again = site.start("sync_feeds").get();
    EXPECT_TRUE(again.ok) << again.payload;
    EXPECT_EQ(site.feed_requests(), 2u);
    EXPECT_FALSE(site.snapshot_says_syncing());
  }
}

}  // namespace
}  // namespace zelvra
