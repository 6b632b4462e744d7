#include "text/siphash.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvra {
namespace {

struct HashCase {
  std::string text;
  uint64_t expected;
};

// Ids are built from texts fed with a trailing 0xFF byte; these are the published worked examples.
TEST(SipHash13, TextFormMatchesKnownIds) {
  const HashCase cases[] = {
      {"abc|xyz", 0x88b940381c2eed0bULL},
      {"6818:banco-central-inter-sube-tasa", 0xf5128b729e69f2daULL},
  };
  for (const auto& c : cases) EXPECT_EQ(hash_text(c.text), c.expected) << c.text;
}

TEST(SipHash13, TextFormIsTheRawHashOfTheTextAndOneFfByte) {
  // Lengths around the 8-byte block edge exercise the tail handling.
  for (const std::string text : {"", "1234567", "12345678", "123456789abcdef", "ñandú"}) {
    EXPECT_EQ(hash_text(text), siphash13(text + '\xff')) << text;
  }
  EXPECT_NE(siphash13("1234567"), siphash13("12345678"));
}

}  // namespace
}  // namespace zelvra
