/*
 * Checks the task runtime's spawning helpers and its counting semaphore. Each test starts work
 * with spawn, spawn_answering or spawn_joinable, then waits on a promise or future bounded by
 * kHangGuard, so a broken runtime fails the test instead of hanging it. The error tests check that
 * a thrown exception reaches the error callback, the Reply or the future. The concurrency tests
 * check that tasks waiting on each other all run, and that a Semaphore never lets in more holders
 * than it has permits and gives each permit back once.
 */
#include "platform/task_runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelvra {
namespace {

// Guards against a hang; never a measure of speed.
constexpr auto kHangGuard = std::chrono::seconds(60);

// Turns a Reply into something a test can wait on, because the Reply's callback sets the promise.
// The callback captures this, so the Answer must outlive the task's answer, and it can take only
// one answer, since a promise is set once.
struct Answer {
  std::promise<std::pair<bool, std::string>> promise;
  Reply reply() {
    return Reply([this](bool ok, std::string payload) { promise.set_value({ok, std::move(payload)}); });
  }
};

TEST(TaskRuntime, ExceptionOfATaskBecomesItsErrorText) {
  std::promise<std::string> error;
  spawn([] { throw std::runtime_error("fallo de red"); },
        [&](std::string text) { error.set_value(std::move(text)); });
  auto f = error.get_future();
  ASSERT_EQ(f.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(f.get(), "fallo de red");
}

TEST(TaskRuntime, NonStandardExceptionStillGivesAText) {
  std::promise<std::string> error;
  spawn([] { throw 42; }, [&](std::string text) { error.set_value(std::move(text)); });
  auto f = error.get_future();
  ASSERT_EQ(f.wait_for(kHangGuard), std::future_status::ready);
  // Only non-emptiness is checked, because this test fixes no particular text for a thrown int.
  EXPECT_FALSE(f.get().empty());
}

TEST(TaskRuntime, AnsweringTaskResolvesOrRejectsItsReply) {
  struct Case {
    std::function<std::string()> body;
    bool ok;
    std::string payload;
  };
  // A body that returns resolves the reply with ok true and the returned text; a thrown
  // runtime_error rejects it with ok false and its message.
  const std::vector<Case> cases = {
      {[] { return std::string(R"({"n":1})"); }, true, R"({"n":1})"},
      {[]() -> std::string { throw std::runtime_error("HTTP 503"); }, false, "HTTP 503"},
  };
  for (const auto& c : cases) {
    Answer answer;
    spawn_answering(answer.reply(), c.body);
    auto f = answer.promise.get_future();
    ASSERT_EQ(f.wait_for(kHangGuard), std::future_status::ready);
    auto [ok, payload] = f.get();
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(payload, c.payload);
  }
}

TEST(TaskRuntime, JoinableKeepsResultAndException) {
  auto value = spawn_joinable([] { return 7 * 6; });
  auto failure = spawn_joinable([]() -> int { throw std::runtime_error("sin feed"); });
  ASSERT_EQ(value.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(value.get(), 42);
  ASSERT_EQ(failure.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_THROW(failure.get(), std::runtime_error);
}

// Tasks that wait for each other must all be running at once: the pool has to grow past any fixed
// size instead of queueing them behind each other.
TEST(TaskRuntime, TasksBlockingOnEachOtherDoNotDeadlock) {
  constexpr int kTasks = 64;
  // Each task blocks in arrive_and_wait until all 64 have arrived, so the latch opens only if all
  // 64 run at once; a pool capped below 64 would leave the rest queued and every wait would time
  // out.
  std::latch all_started(kTasks);
  std::vector<std::future<void>> done;
  for (int i = 0; i < kTasks; ++i) {
    done.push_back(spawn_joinable([&] { all_started.arrive_and_wait(); }));
  }
  for (auto& f : done) ASSERT_EQ(f.wait_for(kHangGuard), std::future_status::ready);
}

TEST(TaskRuntime, ParentWaitingOnSubtasksFinishes) {
  // The parent blocks inside a pool task on 20 subtasks, which therefore need threads of their
  // own; 1 + 2 + … + 20 = 210.
  auto parent = spawn_joinable([] {
    std::vector<std::future<int>> parts;
    for (int i = 1; i <= 20; ++i) parts.push_back(spawn_joinable([i] { return i; }));
    int sum = 0;
    for (auto& p : parts) sum += p.get();
    return sum;
  });
  ASSERT_EQ(parent.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_EQ(parent.get(), 210);
}

TEST(Semaphore, NeverMoreHoldersThanPermits) {
  Semaphore gate(2);
  std::atomic<int> inside{0};
  std::atomic<int> most{0};
  std::vector<std::future<void>> done;
  for (int i = 0; i < 24; ++i) {
    done.push_back(spawn_joinable([&] {
      auto permit = gate.acquire();
      int now = ++inside;
      int seen = most.load();
      // Raises most to now only when now is larger; a failed compare_exchange_weak reloads seen,
      // so the loop ends once most is at least now.
      while (now > seen && !most.compare_exchange_weak(seen, now)) {
      }
      // Holding the permit for a moment lets holders overlap, so a semaphore that let three in
      // would show it.
      sleep_for(std::chrono::milliseconds(1));
      --inside;
    }));
  }
  for (auto& f : done) ASSERT_EQ(f.wait_for(kHangGuard), std::future_status::ready);
  EXPECT_LE(most.load(), 2);
  EXPECT_GE(most.load(), 1);
}

TEST(Semaphore, PermitIsGivenBackExactlyOnce) {
  Semaphore gate(1);
  {
    auto first = gate.acquire();
    EXPECT_FALSE(gate.try_acquire().has_value());
    // The permit moves to `moved`, so one is still held and try_acquire keeps failing; at the end
    // of the block only `moved` gives it back.
    auto moved = std::move(first);  // the moved-from permit must not give it back too
    EXPECT_FALSE(gate.try_acquire().has_value());
  }
  // Exactly one permit came back: this try succeeds and the next one fails.
  auto again = gate.try_acquire();
  ASSERT_TRUE(again.has_value());
  EXPECT_FALSE(gate.try_acquire().has_value());

  Semaphore second(1);
  auto held = second.acquire();
  // held came from `second`; assigning gate's permit over it returns second's permit and keeps
  // gate's, so `second` can be acquired again and `gate` cannot.
  held = std::move(*again);  // assigning over a held permit gives that one back
  EXPECT_TRUE(second.try_acquire().has_value());
  EXPECT_FALSE(gate.try_acquire().has_value());
}

}  // namespace
}  // namespace zelvra
