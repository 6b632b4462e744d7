// Holding work in a test: a gate that holds whoever waits at it (a server handler, a run) until the
// test opens it, and a wait for the moment the held work has got where the test wants it. The gate
// opens at the latest when it is destroyed, so nothing held outlives its test; declare it after
// whatever waits for the held work to end (a server, a future), so that it opens first.
#pragma once

#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <thread>

namespace zelvra::test {

// Waits until `done` holds; false when a minute passes first (a hang guard, not a measure).
template <typename Pred>
bool wait_until(Pred done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class Gate {
 public:
  Gate() = default;
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  ~Gate() { open(); }

  // What a waiter keeps: blocks until the gate opens; stays usable after the gate is gone.
  std::function<void()> waiter() const {
    return [latch = latch_] { latch->wait(); };
  }
  // Call from the test's own thread only.
  void open() {
    if (!latch_->try_wait()) latch_->count_down();
  }

 private:
  std::shared_ptr<std::latch> latch_ = std::make_shared<std::latch>(1);
};

}  // namespace zelvra::test
