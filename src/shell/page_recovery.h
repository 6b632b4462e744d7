// What a window does when its page process ends (a crash, the memory limit, a kill): load its page
// again, unless the process keeps dying. Pure bookkeeping, no GTK: the window registry feeds it the
// time of each end and acts on the answer.
//
//   PageRecovery recovery;
//   if (recovery.after_end(now) == PageRecovery::Action::reload) reload(); else show_failure_panel();
//   recovery.reset();  // the user asked to try again: a fresh cycle
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace zelvra {

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  // The third end within a minute stops the reloading.
  static constexpr std::size_t kEndsBeforeGivingUp = 3;
  static constexpr Clock::duration kWindow = std::chrono::minutes(1);

  enum class Action { reload, give_up };

  // Records one end of the page process at `now` and says what to do.
  Action after_end(Clock::time_point now);
  void reset() { ends_.clear(); }

 private:
  std::deque<Clock::time_point> ends_;
};

}  // namespace zelvra
