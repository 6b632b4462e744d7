/*
 * Tests json_quote's escaping and JsonWriter, a chained builder that appends compact JSON to a
 * string the caller owns and places commas between siblings itself.
 */
#include "core/json_writer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace zelvra {
namespace {

TEST(JsonWriter, StringEscapes) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"say \"hi\"", R"("say \"hi\"")"},
      {"back\\slash", R"("back\\slash")"},
      {"a\tb\nc\rd\be\ff", R"("a\tb\nc\rd\be\ff")"},
      {std::string("\x01\x1f\x00", 3), R"("\u0001\u001f\u0000")"},
      {"\x7f", "\"\x7f\""},                       // DEL is not below U+0020
      {"ñandú €", "\"ñandú €\""},                 // non-ASCII stays raw UTF-8
      {"/<script>", R"("/<script>")"},            // slash and angle brackets are not escaped
      {"\u2028", "\"\u2028\""},                   // line separator written raw
      {"bad\xff" "byte", "\"bad\xef\xbf\xbd" "byte\""},  // invalid UTF-8 is repaired
      {"\xc3", "\"\xef\xbf\xbd\""},               // truncated sequence
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_quote(c.in), c.want) << c.in;
  }
}

TEST(JsonWriter, CompactNestingWithCommas) {
  std::string out;
  JsonWriter w(out);
  w.begin_object()
      .key("a").integer(-5)
      .key("b").unsigned_integer(std::numeric_limits<uint64_t>::max())
      .key("c").begin_array().end_array()
      .key("d").begin_array().begin_object().key("x").null().end_object().begin_object().end_object().end_array()
      .key("e").optional_string(std::nullopt)
      .key("f").optional_string("t")
      .key("g").boolean(true)
      .key("h").string_list({"x", "y"})
      .key("i").unsigned_list({0, 3})
      .key("j").raw(R"({"k":1})")
      .key("min").integer(std::numeric_limits<int64_t>::min())
      .end_object();
  // Both 64-bit extremes print exactly, nullopt becomes null, and raw text is inserted unchanged.
  EXPECT_EQ(out,
            R"({"a":-5,"b":18446744073709551615,"c":[],"d":[{"x":null},{}],"e":null,"f":"t","g":true,)"
            R"("h":["x","y"],"i":[0,3],"j":{"k":1},"min":-9223372036854775808})");
}

TEST(JsonWriter, AppendsToExistingText) {
  std::string out = "prefix:";
  JsonWriter w(out);
  w.begin_array().string("a").boolean(false).end_array();
  // The writer appends after the existing text instead of clearing it.
  EXPECT_EQ(out, R"(prefix:["a",false])");
}

}  // namespace
}  // namespace zelvra
