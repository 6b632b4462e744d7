// The compact JSON writer behind every JSON text the program produces.
//
// Output has no spaces or line breaks. Keys come in the order the caller writes them. Strings escape
// only the quotation mark, the backslash and the characters below U+0020 (\b \t \n \f \r by name,
// the rest as \u00xx); everything else, non-ASCII included, is written as raw UTF-8. A string that
// is not valid UTF-8 is written in its repaired form (U+FFFD for each bad sequence), so the writer
// never produces invalid UTF-8.
//
// Commas are placed automatically:
//   JsonWriter w(out);
//   w.begin_object().key("a").integer(1).key("b").begin_array().string("x").end_array().end_object();
//   // out == {"a":1,"b":["x"]}
// The writer does not check that the calls nest properly; callers write well-formed sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvra {

// Appends `s` as a quoted JSON string.
void append_json_string(std::string& out, std::string_view s);

// `s` as a quoted JSON string.
std::string json_quote(std::string_view s);

class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  JsonWriter& begin_object();
  JsonWriter& end_object();
  JsonWriter& begin_array();
  JsonWriter& end_array();
  JsonWriter& key(std::string_view k);

  JsonWriter& string(std::string_view s);
  JsonWriter& optional_string(const std::optional<std::string>& s);  // null when absent
  JsonWriter& boolean(bool b);
  JsonWriter& integer(int64_t n);
  JsonWriter& unsigned_integer(uint64_t n);
  JsonWriter& null();
  JsonWriter& string_list(const std::vector<std::string>& items);
  JsonWriter& unsigned_list(const std::vector<uint64_t>& items);
  // A value that is already JSON text (for example one written by another writer).
  JsonWriter& raw(std::string_view json);

  std::string& out() { return out_; }

 private:
  void before_value();
  std::string& out_;
  bool need_comma_ = false;
};

}  // namespace zelvra
