/*
 * Checks that base64 encoding and decoding agree on fixed pairs and on a string of all 256 byte
 * values, and that decoding returns std::nullopt for malformed text.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvra {
namespace {

TEST(Base64, KnownVectors) {
  struct Case {
    std::string bytes, text;
  };
  const Case cases[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
      {std::string("\x00\xff\xfe", 3), "AP/+"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base64_encode(c.bytes), c.text);
    EXPECT_EQ(base64_decode(c.text), c.bytes) << c.text;
  }
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(base64_decode(base64_encode(all)), all);
}

TEST(Base64, RefusesMalformedText) {
  // Missing or extra padding, white space, characters outside the alphabet and nonzero leftover
  // bits ("Zh==", "Zm9=") must all be refused.
  const char* bad[] = {"Zg",   "Zg=",  "Z===", "Zm9v\n", " Zm9v", "Zm=v", "Zg==Zg==",
                       "Zh==", "Zm9=", "Zm-_", "sk-plain-key-1234"};
  for (const char* t : bad) EXPECT_EQ(base64_decode(t), std::nullopt) << t;
}

}  // namespace
}  // namespace zelvra
