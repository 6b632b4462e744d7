/*
 * Checks the Unicode helpers: full case mapping that can change length and ignores locale,
 * trimming and splitting on Unicode white space, and tests of single-character properties.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/utf8.h"

namespace zelvra {
namespace {

TEST(Unicode, CaseMappingIsFullAndLocaleIndependent) {
  struct Case {
    std::string input, lower, upper;
  };
  // "ß" upper-cases to "SS" and "İ" lower-cases to "i" plus a combining dot, so results may be
  // longer than the input and follow the root locale.
  const Case cases[] = {
      {"EMOL", "emol", "EMOL"},
      {"Ñuñoa ÁÉÍÓÚ", "ñuñoa áéíóú", "ÑUÑOA ÁÉÍÓÚ"},
      {"straße", "straße", "STRASSE"},         // one letter becomes two
      {"İstanbul", "i\u0307stanbul", "İSTANBUL"},  // root locale, not Turkish
      {"ΟΔΟΣ", "οδος", "ΟΔΟΣ"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower(c.input), c.lower) << c.input;
    EXPECT_EQ(to_upper(c.input), c.upper) << c.input;
  }
  // Invalid input must still give valid UTF-8 after case mapping.
  EXPECT_TRUE(is_valid_utf8(to_lower("a\xFF" "B")));
}

TEST(Unicode, TrimAndSplitUseUnicodeWhiteSpace) {
  EXPECT_EQ(trim_space("\u00A0\u2009 hola mundo \t\u3000"), "hola mundo");
  EXPECT_EQ(trim_space("   "), "");
  EXPECT_EQ(trim_space("sin espacios"), "sin espacios");
  // U+200B is a format character, not white space, so trimming leaves it in place; is_white_space
  // below agrees.
  EXPECT_EQ(trim_space("\u200Bcero\u200B"), "\u200Bcero\u200B");  // zero width space is not white space
  const std::vector<std::string_view> words = split_white_space(" uno\u00A0dos\n\ntres\u2028");
  EXPECT_EQ(words, (std::vector<std::string_view>{"uno", "dos", "tres"}));
  EXPECT_TRUE(split_white_space(" \t ").empty());
}

TEST(Unicode, CharacterProperties) {
  EXPECT_TRUE(is_alphabetic(U'ñ'));
  EXPECT_FALSE(is_alphabetic(U'5'));
  EXPECT_TRUE(is_numeric(U'5'));
  EXPECT_TRUE(is_numeric(U'\u0663'));  // Arabic-Indic three
  EXPECT_TRUE(is_numeric(U'\u00BD'));  // one half
  EXPECT_TRUE(is_alphanumeric(U'É'));
  EXPECT_FALSE(is_alphanumeric(U'¿'));
  EXPECT_TRUE(is_uppercase(U'Ñ'));
  EXPECT_FALSE(is_uppercase(U'ñ'));
  EXPECT_TRUE(is_white_space(U'\u0085'));
  EXPECT_FALSE(is_white_space(U'\u200B'));
}

}  // namespace
}  // namespace zelvra
