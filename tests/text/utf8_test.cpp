/*
 * Checks UTF-8 validation, repair with U+FFFD, prefixes counted in code points, and decoding and
 * encoding one code point at a time.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelvra {
namespace {

struct Case {
  const char* name;
  std::string input;
  bool valid;
  std::string repaired;
};

TEST(Utf8, ValidityAndRepair) {
  const std::string fffd = "\xEF\xBF\xBD";
  // Repair writes one U+FFFD per maximal invalid subpart. A byte that can never continue a valid
  // sequence, as in the overlong and surrogate forms, gets its own replacement, while a sequence
  // that starts well but is cut short gets a single one.
  const Case cases[] = {
      {"ascii", "hola", true, "hola"},
      {"accents", "canción ñandú", true, "canción ñandú"},
      {"emoji", "\xF0\x9F\x93\xB0", true, "\xF0\x9F\x93\xB0"},
      {"latin1 byte", "canci\xF3n", false, "canci" + fffd + "n"},
      {"overlong slash", "\xC0\xAF", false, fffd + fffd},
      {"surrogate", "\xED\xA0\x80", false, fffd + fffd + fffd},
      {"truncated at end", "ab\xE2\x82", false, "ab" + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
      {"lone continuation", "\x80x", false, fffd + "x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.input), c.valid) << c.name;
    EXPECT_EQ(repair_utf8(c.input), c.repaired) << c.name;
    // Repair output must validate whatever the input was.
    EXPECT_TRUE(is_valid_utf8(repair_utf8(c.input))) << c.name;
  }
}

}  // namespace
}  // namespace zelvra

namespace zelvra {
namespace {

TEST(Utf8, PrefixCountsScalarValues) {
  EXPECT_EQ(utf8_prefix("ñandú", 3), "ñan");
  EXPECT_EQ(utf8_prefix("ñandú", 5), "ñandú");
  EXPECT_EQ(utf8_prefix("ñandú", 10), "ñandú");
  // The count is in code points, so a four-byte emoji is kept whole for a count of one.
  EXPECT_EQ(utf8_prefix("\xF0\x9F\x93\xB0x", 1), "\xF0\x9F\x93\xB0");
  EXPECT_EQ(utf8_prefix("ab", 0), "");
}

TEST(Utf8, CodePointsRoundTrip) {
  const std::string text = "aé€\xF0\x9F\x93\xB0";
  std::string rebuilt;
  std::vector<char32_t> cps;
  for (size_t i = 0; i < text.size();) cps.push_back(next_code_point(text, i));
  for (char32_t cp : cps) append_utf8(rebuilt, cp);
  EXPECT_EQ(cps, (std::vector<char32_t>{U'a', U'é', U'€', U'\U0001F4F0'}));
  EXPECT_EQ(rebuilt, text);
  size_t i = 0;
  EXPECT_EQ(next_code_point("\xE2\x82x", i), U'\uFFFD');
  // E2 82 begins a valid three-byte sequence that "x" cuts short, so both bytes form one error and
  // i stops at "x".
  EXPECT_EQ(i, 2u);  // the maximal invalid subpart, not the following letter
  std::string out;
  // A lone surrogate cannot be encoded, so U+FFFD is written instead.
  append_utf8(out, 0xD800);
  EXPECT_EQ(out, "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zelvra
