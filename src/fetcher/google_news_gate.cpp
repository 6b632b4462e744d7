/*
 * Applies the Google News throttle. A matching address takes one of the gate's two permits and
 * sleeps the pause while holding it, so the pause counts against that permit.
 */
#include "fetcher/google_news_gate.h"

namespace zelvra {

Semaphore GOOGLE_NEWS_GATE(2);

std::optional<Semaphore::Permit> enter_google_news_gate(std::string_view url, std::string_view google_news_host) {
  // An empty host disables the gate instead of matching every address.
  if (google_news_host.empty() || url.find(google_news_host) == std::string_view::npos) return std::nullopt;
  auto permit = GOOGLE_NEWS_GATE.acquire();
  sleep_for(kGoogleNewsPause);
  return permit;
}

}  // namespace zelvra
