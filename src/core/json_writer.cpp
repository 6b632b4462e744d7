/*
 * Writes compact JSON into a caller's string. JsonWriter appends each value in turn and places
 * commas from a single flag. Every string goes through append_json_string, which repairs invalid
 * UTF-8 and then escapes it. Nesting is not tracked, so the caller must match each begin with its
 * end.
 */
#include "core/json_writer.h"

#include <array>
#include <charconv>

#include "text/utf8.h"

namespace zelvra {

namespace {

// The two-character escapes by byte; 'u' marks bytes written as \u00xx, 0 bytes written as they are.
constexpr std::array<char, 256> make_escape_table() {
  std::array<char, 256> t{};
  for (int c = 0; c < 0x20; ++c) t[c] = 'u';
  t['\b'] = 'b';
  t['\t'] = 't';
  t['\n'] = 'n';
  t['\f'] = 'f';
  t['\r'] = 'r';
  t['"'] = '"';
  t['\\'] = '\\';
  return t;
}
constexpr auto kEscape = make_escape_table();

void append_escaped(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const char e = kEscape[c];
    if (e == 0) continue;
    out.append(s.data() + start, i - start);  // the plain run before this byte, in one piece
    if (e == 'u') {
      const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
      out.append(u, sizeof u);
    } else {
      const char pair[] = {'\\', e};
      out.append(pair, sizeof pair);
    }
    start = i + 1;
  }
  // The tail after the last escaped byte, or the whole string when no byte was escaped.
  out.append(s.data() + start, s.size() - start);
  out.push_back('"');
}

template <typename T>
void append_number(std::string& out, T n) {
  // 24 bytes fit the longest 64-bit value, "-9223372036854775808" at 20 characters.
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  out.append(buf, res.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view s) {
  if (is_valid_utf8(s)) {
    append_escaped(out, s);
  } else {
    append_escaped(out, repair_utf8(s));
  }
}

std::string json_quote(std::string_view s) {
  std::string out;
  out.reserve(s.size() + 2);
  append_json_string(out, s);
  return out;
}

// need_comma_ is true right after a complete value. Example: begin_object, key("a"), integer(1),
// key("b") writes {"a":1,"b": with a comma only before the second key.
void JsonWriter::before_value() {
  if (need_comma_) out_.push_back(',');
  need_comma_ = true;
}

JsonWriter& JsonWriter::begin_object() {
  before_value();
  out_.push_back('{');
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_object() {
  out_.push_back('}');
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::begin_array() {
  before_value();
  out_.push_back('[');
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::end_array() {
  out_.push_back(']');
  need_comma_ = true;
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view k) {
  before_value();
  append_json_string(out_, k);
  out_.push_back(':');
  // Cleared so that the value following the key gets no comma before it.
  need_comma_ = false;
  return *this;
}

JsonWriter& JsonWriter::string(std::string_view s) {
  before_value();
  append_json_string(out_, s);
  return *this;
}

JsonWriter& JsonWriter::optional_string(const std::optional<std::string>& s) {
  return s ? string(*s) : null();
}

JsonWriter& JsonWriter::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

JsonWriter& JsonWriter::integer(int64_t n) {
  before_value();
  append_number(out_, n);
  return *this;
}

JsonWriter& JsonWriter::unsigned_integer(uint64_t n) {
  before_value();
  append_number(out_, n);
  return *this;
}

JsonWriter& JsonWriter::null() {
  before_value();
  out_ += "null";
  return *this;
}

JsonWriter& JsonWriter::string_list(const std::vector<std::string>& items) {
  begin_array();
  for (const auto& s : items) string(s);
  return end_array();
}

JsonWriter& JsonWriter::unsigned_list(const std::vector<uint64_t>& items) {
  begin_array();
  for (uint64_t n : items) unsigned_integer(n);
  return end_array();
}

// The text is appended unchecked and counts as one value for comma placement.
JsonWriter& JsonWriter::raw(std::string_view json) {
  before_value();
  out_ += json;
  return *this;
}

}  // namespace zelvra
