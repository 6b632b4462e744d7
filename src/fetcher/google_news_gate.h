// The program-wide throttle of Google News search feeds: at most two of their downloads at once,
// from every sync run and every added outlet together, each starting 280 ms after its permit.
#pragma once

#include <optional>
#include <string_view>

#include "platform/task_runtime.h"

namespace zelvra {

// Two permits, for the life of the process.
extern Semaphore GOOGLE_NEWS_GATE;

inline constexpr std::chrono::milliseconds kGoogleNewsPause{280};

// For an address that contains `google_news_host` (byte for byte): waits for a permit of
// GOOGLE_NEWS_GATE, then the pause, and returns the permit, to hold until the download is done.
// Other addresses pass at once with no permit.
std::optional<Semaphore::Permit> enter_google_news_gate(std::string_view url, std::string_view google_news_host);

}  // namespace zelvra
