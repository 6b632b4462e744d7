// An RSS feed of recent entries for tests that download feeds from loopback servers: one item per
// title, published 10 minutes ago and then a minute apart, each linking to link_prefix + index.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "core/clock.h"
#include "support/loopback_server.h"

namespace zelvra::test {

inline std::string recent_rss(const std::vector<std::string>& titles, const std::string& link_prefix) {
  std::string items;
  const int64_t now = unix_now();
  for (size_t i = 0; i < titles.size(); ++i) {
    const int64_t ts = now - 600 - static_cast<int64_t>(i) * 60;
    char date[64];
    std::time_t t = static_cast<std::time_t>(ts);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    items += "<item><title>" + titles[i] + "</title><link>" + link_prefix + std::to_string(i) +
             "</link><description>Detalle: " + titles[i] + ", con más información.</description><pubDate>" + date +
             "</pubDate></item>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Feed</title>"
         "<link>https://example.cl/</link>" + items + "</channel></rss>";
}

inline Answer recent_feed(const std::vector<std::string>& titles, const std::string& link_prefix) {
  return Answer{.status = 200, .body = recent_rss(titles, link_prefix), .content_type = "application/rss+xml"};
}

}  // namespace zelvra::test
