// Lenient reading of the dates feeds carry.
//
// RFC 822/2822 and their usual deviations: optional or wrong day names, full month names, dashes
// between day, month and year, two-digit years (00-49 are 2000-2049, 50-99 are 1950-1999), missing
// seconds or time, one-digit hours, named zones (UT, GMT, the US zones and common abbreviations),
// military one-letter zones (read as UTC, as RFC 2822 advises), numeric offsets with or without
// a colon, no zone at all (UTC). RFC 3339/ISO 8601: a date, optionally "T" or a space and a time
// with optional seconds and fraction, and "Z" or an offset (none means UTC).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvra {

// Unix seconds of the date in `text`; absent when it cannot be read or names no real day.
std::optional<int64_t> parse_feed_date(std::string_view text);

}  // namespace zelvra
