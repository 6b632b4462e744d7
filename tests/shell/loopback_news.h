// Pieces of the loopback news sites that the window tests serve: RSS items dated like real ones,
// and an application state whose outside services all point at a loopback server.
#pragma once

#include <ctime>
#include <string>

#include "storage/app_state.h"
#include "support/loopback_server.h"

namespace zelvra::testing {

// One RSS item whose description repeats the title, published at `published` (UTC).
inline std::string rss_item(const std::string& title, const std::string& link, std::time_t published) {
  std::tm tm{};
  gmtime_r(&published, &tm);
  char date[64];
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return "<item><title>" + title + "</title><link>" + link + "</link><description>" + title +
         ", según informó el medio esta mañana.</description><pubDate>" + date + "</pubDate></item>";
}

// A feed's answer: an RSS channel with `head` (its title, link and the like) and then `items`.
inline test::Answer rss_answer(const std::string& head, const std::string& items) {
  return test::Answer{.status = 200,
                      .body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>" + head +
                              items + "</channel></rss>",
                      .content_type = "application/rss+xml"};
}

// Google News, YouTube and the translation service all answer from `server`, so nothing leaves
// this machine.
inline void use_loopback_services(AppState& state, const test::LoopbackServer& server) {
  state.endpoints.google_news = server.base("localhost");
  state.endpoints.youtube = server.base("localhost");
  state.endpoints.translate = server.base("localhost");
}

}  // namespace zelvra::testing
