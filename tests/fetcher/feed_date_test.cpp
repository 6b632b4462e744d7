/*
 * Checks parse_feed_date against a table of date texts seen in feeds. Each text is paired with the
 * epoch second it must give, or with nothing when it must be refused. Every readable row is built
 * from one instant, so a zone offset, a missing part or another layout shows up as a fixed
 * difference from it. The loop prints the input text with any mismatch, so a failing row can be
 * found.
 */
#include "fetcher/feed_date.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelvra {
namespace {

// Shared instant for the table. Rows that drop the seconds expect 13 less. Date-only rows expect
// 9*3600 + 44*60 + 13 = 35053 seconds less, which is the start of that UTC day.
constexpr int64_t k20261214_0944_13 = 1797241453;  // 2026-12-14 09:44:13 UTC

// One row: the text handed to the parser and its expected result, where nullopt means the parser
// must give no value.
struct Case {
  std::string text;
  std::optional<int64_t> expected;
};

TEST(FeedDate, ReadsTheDatesFeedsWrite) {
  const int64_t t = k20261214_0944_13;
  // Offsets are subtracted: 06:44:13 at -0300 is 09:44:13 UTC, and 10:44:13 CET is one hour ahead
  // of it. A wrong day name is ignored, and the two-digit years 26 and 98 land in different
  // centuries. Surrounding white space is allowed. Trailing words, impossible dates such as 29
  // February 2025 or 31 June, an hour of 25 and a bare epoch number are refused.
  const Case cases[] = {
      // RFC 822 / 2822 and the usual deviations
      {"Mon, 14 Dec 2026 09:44:13 +0000", t},
      {"Mon, 14 Dec 2026 09:44:13 GMT", t},
      {"Mon, 14 Dec 2026 06:44:13 -0300", t},
      {"Mon, 14 Dec 2026 06:44:13 -03:00", t},
      {"Mon, 14 Dec 2026 04:44:13 EST", t},
      {"Mon, 14 Dec 2026 01:44:13 PST", t},
      {"Mon, 14 Dec 2026 10:44:13 CET", t},
      {"Mon, 14 Dec 2026 09:44:13 Z", t},
      {"Mon, 14 Dec 2026 09:44:13 A", t},  // military zones read as UTC
      {"Mon, 14 Dec 2026 09:44:13", t},    // no zone: UTC
      {"14 Dec 2026 09:44:13 +0000", t},   // no day name
      {"Sun, 14 Dec 2026 09:44:13 +0000", t},  // wrong day name
      {"Monday, 14 December 2026 09:44:13 UT", t},
      {"Mon, 14 Dec 26 09:44:13 +0000", t},    // two-digit year
      {"Mon, 14 Dec 98 00:00:00 +0000", 913593600},
      {"Mon, 14 Dec 2026 09:44 +0000", t - 13},  // no seconds
      {"Mon, 14 Dec 2026 9:44:13 +0000", t},     // one-digit hour
      {"Mon, 14 Dec 2026", t - (9 * 3600 + 44 * 60 + 13)},
      {"Monday, 14-Dec-26 09:44:13 GMT", t},
      {"Mon Dec 14 2026 09:44:13 GMT+0000 (Coordinated Universal Time)", t},
      {"Mon, 14 Dec 2026 11:44:13 GMT+02:00", t},
      {"  Mon, 14 Dec 2026 09:44:13 +0000\n", t},
      // RFC 3339 / ISO 8601
      {"2026-12-14T09:44:13Z", t},
      {"2026-12-14T09:44:13.123456Z", t},
      {"2026-12-14T06:44:13-03:00", t},
      {"2026-12-14T11:44:13+0200", t},
      {"2026-12-14T10:44:13+01", t},
      {"2026-12-14 09:44:13", t},
      {"2026-12-14t09:44:13z", t},
      {"2026-12-14T09:44Z", t - 13},
      {"2026-12-14", t - (9 * 3600 + 44 * 60 + 13)},
      {"2024-02-29T00:00:00Z", 1709164800},
      // unreadable: absent
      {"", std::nullopt},
      {"ayer", std::nullopt},
      {"2026-13-01T00:00:00Z", std::nullopt},
      {"2025-02-29T00:00:00Z", std::nullopt},
      {"2026-12-14T25:00:00Z", std::nullopt},
      {"2026-12-14T09:44:13 hola", std::nullopt},
      {"31 Jun 2026 10:00:00 GMT", std::nullopt},
      {"Mon, 14 Foo 2026 09:44:13 +0000", std::nullopt},
      {"Mon, 14 Dec 2026 09:44:13 +0000 garbage words", std::nullopt},
      {"1797241453", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_feed_date(c.text), c.expected) << "'" << c.text << "'";
}

}  // namespace
}  // namespace zelvra
