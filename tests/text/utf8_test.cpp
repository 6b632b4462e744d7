#include "text/utf8.h"

#include <gtest/gtest.h>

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
    EXPECT_TRUE(is_valid_utf8(repair_utf8(c.input))) << c.name;
  }
}

}  // namespace
}  // namespace zelvra
