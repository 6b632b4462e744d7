/*
 * Counts page-process ends inside a sliding minute, oldest first in a deque.
 */
#include "shell/page_recovery.h"

namespace zelvra {

PageRecovery::Action PageRecovery::after_end(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= kWindow) ends_.pop_front();
  ends_.push_back(now);
  return ends_.size() >= kEndsBeforeGivingUp ? Action::give_up : Action::reload;
}

}  // namespace zelvra
