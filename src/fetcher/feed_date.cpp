/*
 * Turns the date text found in feeds into Unix seconds. parse_feed_date trims the text and sends
 * it down one of two paths: text that opens with four digits and a dash goes to parse_iso, and
 * anything else goes to parse_rfc822. Both paths fill a Fields record through the shared readers
 * read_number, read_time and read_offset. Both then hand that record to to_unix, which checks
 * every range and counts days with days_from_civil. parse_rfc822 first cuts the text into words
 * and then sorts each one; read_word takes the month, day-name and zone words, and the flags
 * seen_time and seen_zone carry state from word to word.
 */
#include "fetcher/feed_date.h"

#include <array>
#include <cctype>
#include <string>
#include <vector>

namespace zelvra {
namespace {

// An entry of kZones: an abbreviation and its offset in minutes, negative west of UTC.
struct Zone {
  std::string_view name;  // upper case
  int minutes;            // east of UTC
};

// find_zone searches this table linearly for an exact match, and read_word upper-cases the word
// first, so any new name must be written in upper case.
constexpr Zone kZones[] = {
    {"UT", 0},       {"UTC", 0},      {"GMT", 0},      {"Z", 0},        {"EST", -300},
    {"EDT", -240},   {"CST", -360},   {"CDT", -300},   {"MST", -420},   {"MDT", -360},
    {"PST", -480},   {"PDT", -420},   {"AST", -240},   {"ADT", -180},   {"AKST", -540},
    {"AKDT", -480},  {"HST", -600},   {"WET", 0},      {"WEST", 60},    {"BST", 60},
    {"CET", 60},     {"CEST", 120},   {"MET", 60},     {"MEST", 120},   {"EET", 120},
    {"EEST", 180},   {"MSK", 180},    {"IST", 330},    {"HKT", 480},    {"SGT", 480},
    {"AWST", 480},   {"JST", 540},    {"KST", 540},    {"ACST", 570},   {"AEST", 600},
    {"AEDT", 660},   {"NZST", 720},   {"NZDT", 780},   {"ART", -180},   {"BRT", -180},
    {"UYT", -180},   {"CLT", -240},   {"CLST", -180},  {"COT", -300},   {"PET", -300},
};

// The index plus one is the month number; read_word compares only the first three letters of a
// word against these.
constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};
// Must stay in the same order as kMonths, because read_word checks the full name at the index the
// abbreviation matched.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
// Day names are only recognised and dropped; a day name that does not fit the date is not checked.
constexpr std::array<std::string_view, 7> kDays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
constexpr std::array<std::string_view, 7> kDayNames = {"monday", "tuesday", "wednesday", "thursday",
                                                       "friday", "saturday", "sunday"};

// The value -1 marks a date part not seen yet, and parse_rfc822 uses it both to decide between day
// and year and to reject a missing part. Time and offset start at 0, so a bare date reads as
// midnight UTC.
struct Fields {
  int year = -1, month = -1, day = -1;
  int hour = 0, minute = 0, second = 0;
  int offset_minutes = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Reads up to `max` digits at s[i]; false when there is none.
bool read_number(std::string_view s, size_t& i, size_t max, int& value) {
  // The `max` limit lets packed digits split: reading "20261214" with max 4 gives 2026 and leaves
  // i at 4. With at most four digits the value cannot overflow.
  const size_t start = i;
  value = 0;
  while (i < s.size() && i - start < max && is_digit(s[i])) value = value * 10 + (s[i++] - '0');
  return i > start;
}

// Counts days since 1970-01-01 in the proleptic Gregorian calendar, in 400-year eras of years that
// begin in March. Example for 1970-01-01: y becomes 1969, era 4, yoe 369, doy (153*10+2)/5 = 306,
// doe 134685+92-3+306 = 135080, and 584388+135080-719468 = 0.
int64_t days_from_civil(int64_t y, int m, int d) {
  // January and February count as the last months of the previous year, so a leap day falls at the
  // end of the shifted year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// Requires m in 1..12, because kDaysIn is indexed directly.
int days_in_month(int y, int m) {
  static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return (m == 2 && leap) ? 29 : kDaysIn[m - 1];
}

std::optional<int64_t> to_unix(const Fields& f) {
  // The month is range-checked before days_in_month runs, and the short-circuit order keeps
  // kDaysIn inside its bounds. Negative times cannot occur because read_number only yields
  // non-negative values.
  if (f.year < 1000 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 ||
      f.day > days_in_month(f.year, f.month) || f.hour > 23 || f.minute > 59 || f.second > 60) {
    return std::nullopt;
  }
  const int second = f.second == 60 ? 59 : f.second;  // a leap second reads as the one before it
  // The offset is subtracted: 12:00 at +0100 (offset 60) gives 12:00 minus 3600 seconds, which is
  // 11:00 UTC.
  return days_from_civil(f.year, f.month, f.day) * 86400 + f.hour * 3600 + f.minute * 60 + second -
         static_cast<int64_t>(f.offset_minutes) * 60;
}

// "+hhmm", "+hh:mm" or "+hh" at s[i]; false if the text there is not such an offset.
bool read_offset(std::string_view s, size_t& i, int& minutes) {
  // `i` moves only on success. Hours need exactly two digits; minutes are optional but need two
  // digits when present. "+0530" and "+05:30" both give 330, "+05" gives 300, and "+5" fails.
  if (i >= s.size() || (s[i] != '+' && s[i] != '-')) return false;
  const int sign = s[i] == '-' ? -1 : 1;
  size_t p = i + 1;
  int hh = 0, mm = 0;
  const size_t start = p;
  if (!read_number(s, p, 2, hh) || p - start != 2) return false;
  if (p < s.size() && s[p] == ':') ++p;
  const size_t mstart = p;
  if (read_number(s, p, 2, mm) && p - mstart != 2) return false;
  if (hh > 23 || mm > 59) return false;
  minutes = sign * (hh * 60 + mm);
  i = p;
  return true;
}

// "hh:mm[:ss[.fraction]]" at s[i].
bool read_time(std::string_view s, size_t& i, Fields& f) {
  // The hour may have one or two digits, while minutes and seconds need exactly two. Fraction
  // digits are skipped and not kept. `i` is left alone on failure because the work is done on `p`.
  size_t p = i;
  if (!read_number(s, p, 2, f.hour) || p >= s.size() || s[p] != ':') return false;
  ++p;
  const size_t mstart = p;
  if (!read_number(s, p, 2, f.minute) || p - mstart != 2) return false;
  f.second = 0;
  if (p < s.size() && s[p] == ':') {
    ++p;
    const size_t sstart = p;
    if (!read_number(s, p, 2, f.second) || p - sstart != 2) return false;
    if (p < s.size() && (s[p] == '.' || s[p] == ',')) {
      ++p;
      const size_t fstart = p;
      while (p < s.size() && is_digit(s[p])) ++p;
      if (p == fstart) return false;
    }
  }
  i = p;
  return true;
}

// Needs exactly YYYY-MM-DD, followed optionally by a time, spaces and "Z" or an offset, and
// nothing after that. Example: "2026-12-14T08:30:00+01:00" gives 07:30 UTC.
std::optional<int64_t> parse_iso(std::string_view s) {
  Fields f;
  size_t i = 0;
  const size_t ystart = i;
  if (!read_number(s, i, 4, f.year) || i - ystart != 4 || i >= s.size() || s[i] != '-') return std::nullopt;
  ++i;
  const size_t mstart = i;
  if (!read_number(s, i, 2, f.month) || i - mstart != 2 || i >= s.size() || s[i] != '-') return std::nullopt;
  ++i;
  const size_t dstart = i;
  if (!read_number(s, i, 2, f.day) || i - dstart != 2) return std::nullopt;
  if (i < s.size() && (s[i] == 'T' || s[i] == 't' || s[i] == ' ')) {
    ++i;
    if (!read_time(s, i, f)) return std::nullopt;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i < s.size() && (s[i] == 'Z' || s[i] == 'z')) {
      ++i;
    } else if (i < s.size() && !read_offset(s, i, f.offset_minutes)) {
      return std::nullopt;
    }
  }
  if (i != s.size()) return std::nullopt;
  return to_unix(f);
}

template <size_t N>
int index_of(const std::array<std::string_view, N>& list, std::string_view s) {
  for (size_t k = 0; k < N; ++k) {
    if (list[k] == s) return static_cast<int>(k);
  }
  return -1;
}

const Zone* find_zone(std::string_view upper) {
  for (const auto& z : kZones) {
    if (z.name == upper) return &z;
  }
  return nullptr;
}

// One word of an RFC 822 date. `seen_time` says whether the time of day came before it.
bool read_word(std::string_view w, Fields& f, bool& seen_time, bool& seen_zone) {
  // A month word is the three-letter abbreviation, the full name or "sept"; "May" matches both
  // ways.
  const std::string low = lower(w);
  if (const int m = index_of(kMonths, low.substr(0, 3)); m >= 0 &&
      (low.size() == 3 || low == kMonthNames[static_cast<size_t>(m)] || low == "sept")) {
    // A second month word makes the whole date unreadable.
    if (f.month >= 0) return false;
    f.month = m + 1;
    return true;
  }
  // The branch accepts full and abbreviated day names and four-letter forms built on a day
  // abbreviation. A day name after the time fails the parse.
  if (index_of(kDays, low) >= 0 || index_of(kDayNames, low) >= 0 ||
      (low.size() == 4 && index_of(kDays, low.substr(0, 3)) >= 0 && low != "sept")) {
    return !seen_time;  // "Tues", "Thur" and the like
  }
  std::string upper(w);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // "GMT+0100", "UTC-03:00"
  size_t sign = upper.find_first_of("+-");
  const std::string name = upper.substr(0, sign);
  int extra = 0;
  if (sign != std::string::npos) {
    size_t p = sign;
    if (!read_offset(upper, p, extra) || p != upper.size()) return false;
  }
  // The zone's offset plus the extra: "UTC-03:00" gives 0 + (-180).
  if (const Zone* z = find_zone(name)) {
    f.offset_minutes = z->minutes + extra;
    seen_zone = true;
    return true;
  }
  // Military zones, and any other short zone name after the time, read as UTC.
  if (seen_time && !seen_zone && name.size() <= 5 && sign == std::string::npos) {
    f.offset_minutes = 0;
    seen_zone = true;
    return true;
  }
  return false;
}

std::optional<int64_t> parse_rfc822(std::string_view s) {
  // Split into words at spaces and commas; dashes split too when a month name stands between
  // them ("14-Dec-2026").
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && (s[i] == ' ' || s[i] == ',' || s[i] == '\t')) ++i;
    if (i >= s.size()) break;
    // Everything from a "(" on is ignored.
    if (s[i] == '(') break;  // a trailing comment such as "(UTC)"
    size_t end = i;
    while (end < s.size() && s[end] != ' ' && s[end] != ',' && s[end] != '\t') ++end;
    std::string_view w = s.substr(i, end - i);
    const size_t d1 = w.find('-');
    // A word is split only when a letter follows its first dash and a second dash exists.
    // "14-Dec-2026" becomes "14", "Dec" and "2026", while "14-12-2026" stays whole and then fails
    // as a number.
    if (d1 != std::string_view::npos && d1 > 0 && d1 + 1 < w.size() && is_alpha(w[d1 + 1])) {
      const size_t d2 = w.find('-', d1 + 1);
      if (d2 != std::string_view::npos) {
        words.push_back(w.substr(0, d1));
        words.push_back(w.substr(d1 + 1, d2 - d1 - 1));
        words.push_back(w.substr(d2 + 1));
        i = end;
        continue;
      }
    }
    words.push_back(w);
    i = end;
  }

  Fields f;
  bool seen_time = false, seen_zone = false;
  for (const std::string_view w : words) {
    if (w.empty()) continue;
    // A word that starts with a digit and holds a colon is the time; a second such word fails.
    if (is_digit(w[0]) && w.find(':') != std::string_view::npos) {
      if (seen_time) return std::nullopt;
      size_t p = 0;
      if (!read_time(w, p, f)) return std::nullopt;
      seen_time = true;
      // Takes "08:30Z" or "08:30+0100"; any other glued text is left unread and fails below.
      if (p < w.size()) {  // a zone glued to the time
        if (w[p] == 'Z' || w[p] == 'z') {
          ++p;
          seen_zone = true;
        } else if (read_offset(w, p, f.offset_minutes)) {
          seen_zone = true;
        }
        if (p != w.size()) return std::nullopt;
      }
    } else if (is_digit(w[0])) {
      size_t p = 0;
      int value = 0;
      // Reads at most four digits, so a longer number leaves p short of the end and fails.
      read_number(w, p, 4, value);
      if (p != w.size()) return std::nullopt;
      // The first number of at most two digits, seen before any year, is the day; the next number
      // is the year. With "14 Dec 26" the day is 14 and the year 2026; with "2026 Dec 14" the year
      // comes first and 14 becomes the day below. Two-digit years 49 and 50 give 2049 and 1950,
      // and three digits add 1900.
      if (f.day < 0 && p <= 2 && f.year < 0) {
        f.day = value;
      } else if (f.year < 0) {
        f.year = p == 2 ? (value < 50 ? 2000 + value : 1900 + value) : (p == 3 ? 1900 + value : value);
      } else if (f.day < 0 && p <= 2) {
        f.day = value;
      } else {
        return std::nullopt;
      }
    } else if (w[0] == '+' || w[0] == '-') {
      size_t p = 0;
      if (seen_zone || !read_offset(w, p, f.offset_minutes) || p != w.size()) return std::nullopt;
      seen_zone = true;
    } else if (!read_word(w, f, seen_time, seen_zone)) {
      return std::nullopt;
    }
  }
  // A missing time is allowed (midnight), but a missing day, month or year is not.
  if (f.day < 0 || f.month < 0 || f.year < 0) return std::nullopt;
  return to_unix(f);
}

}  // namespace

// Leading and trailing whitespace is removed before the path is chosen; only the
// four-digit-year-and-dash prefix selects ISO.
std::optional<int64_t> parse_feed_date(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text.size() >= 5 && is_digit(text[0]) && is_digit(text[1]) && is_digit(text[2]) &&
      is_digit(text[3]) && text[4] == '-') {
    return parse_iso(text);
  }
  return parse_rfc822(text);
}

}  // namespace zelvra
