#include "shell/page_recovery.h"

namespace zelvra {

PageRecovery::Action PageRecovery::after_end(Clock::time_point now) {
  while (!ends_.empty() && now - ends_.front() >= kWindow) ends_.pop_front();
  ends_.push_back(now);
  return ends_.size() >= kEndsBeforeGivingUp ? Action::give_up : Action::reload;
}

std::string_view page_end_reason_text(PageEndReason reason) {
  switch (reason) {
    case PageEndReason::crashed:
      return "fallo del proceso";
    case PageEndReason::memory_limit:
      return "límite de memoria";
    case PageEndReason::ended_by_program:
      return "terminado por el programa";
  }
  return "desconocido";
}

}  // namespace zelvra
