/*
 * Parses JSON text into an nlohmann DOM through a SAX handler that also records repeated top-level
 * keys. It also reads DOM values into C++ values, building error texts from describe_json_kind.
 * The scalar and list readers are what json_field binds to members. read_fields drives them over a
 * record given either as an array in declaration order or as an object by key, and uses the
 * repeated-key list from parse_json_text to reject a duplicated field.
 */
#include "core/json_reader.h"

#include <charconv>
#include <limits>

namespace zelvra {

namespace {

// Builds a DOM from SAX events, noting keys repeated in the outermost object.
class StrictDomBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit StrictDomBuilder(ParsedJson& out) : out_(out) {}

  bool null() { return put(Json(nullptr)); }
  bool boolean(bool b) { return put(Json(b)); }
  bool number_integer(number_integer_t n) { return put(Json(n)); }
  bool number_unsigned(number_unsigned_t n) { return put(Json(n)); }
  bool number_float(number_float_t n, const string_t&) { return put(Json(n)); }
  bool string(string_t& s) { return put(Json(std::move(s))); }
  bool binary(binary_t&) { return false; }
  bool start_object(std::size_t) {
    Json* at = place(Json::object());
    stack_.push_back(at);
    return true;
  }
  bool key(string_t& k) {
    Json& obj = *stack_.back();
    // Only the outermost object is checked; a key given three times there is listed twice, and
    // repeats in nested objects go unnoticed.
    if (stack_.size() == 1 && obj.contains(k)) out_.repeated_keys.push_back(k);
    pending_key_ = std::move(k);
    return true;
  }
  bool end_object() {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    Json* at = place(Json::array());
    stack_.push_back(at);
    return true;
  }
  bool end_array() {
    stack_.pop_back();
    return true;
  }
  // Returning false ends the parse without an exception, so parse_json_text answers nullopt.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  bool put(Json v) {
    place(std::move(v));
    return true;
  }
  Json* place(Json v) {
    if (stack_.empty()) {
      out_.value = std::move(v);
      return &out_.value;
    }
    Json& parent = *stack_.back();
    if (parent.is_array()) {
      parent.push_back(std::move(v));
      return &parent.back();
    }
    // For a key given twice, this assignment replaces the earlier value, so the last one is kept.
    Json& slot = parent[pending_key_];
    slot = std::move(v);
    return &slot;
  }

  ParsedJson& out_;
  // Pointers to the containers still open, outermost first. They stay valid because a parent
  // receives no new value until the child under it is closed and popped.
  std::vector<Json*> stack_;
  std::string pending_key_;
};

std::string float_text(double d) {
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed);
  std::string s = res.ec == std::errc() ? std::string(buf, res.ptr) : std::to_string(d);
  // Whole values gain ".0", so 5.0 shows as `5.0` and 5.5 stays `5.5` in the detail text.
  if (s.find('.') == std::string::npos) s += ".0";
  return s;
}

Error invalid_length(size_t given, std::string_view expected) {
  return Error{"invalid length " + std::to_string(given) + ", expected " + std::string(expected)};
}

}  // namespace

std::optional<ParsedJson> parse_json_text(std::string_view text) {
  // The parser would skip a leading byte-order mark; a JSON text has none.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") return std::nullopt;
  ParsedJson out;
  StrictDomBuilder builder(out);
  bool ok = false;
  // Any exception thrown during the parse is folded into the same nullopt as a syntax error.
  try {
    // The last argument makes the parse strict: anything but white space after the one value fails
    // it.
    ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true);
  } catch (...) {
    ok = false;
  }
  if (!ok) return std::nullopt;
  return out;
}

std::string describe_json_kind(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(v.get<int64_t>()) + "`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(v.get<uint64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + float_text(v.get<double>()) + "`";
    case Json::value_t::string: return "string";
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    default: return "unit value";
  }
}

Error invalid_type(const Json& v, std::string_view expected) {
  return Error{"invalid type: " + describe_json_kind(v) + ", expected " + std::string(expected)};
}

Status read_json_value(const Json& v, int64_t& out) {
  if (v.is_number_unsigned()) {
    uint64_t n = v.get<uint64_t>();
    // Example: 9223372036854775808 exceeds the int64 maximum and answers "invalid value: integer
    // `9223372036854775808`, expected i64"; any float answers invalid type.
    if (n > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return Error{"invalid value: " + describe_json_kind(v) + ", expected i64"};
    }
    out = static_cast<int64_t>(n);
    return {};
  }
  if (v.is_number_integer()) {
    out = v.get<int64_t>();
    return {};
  }
  return invalid_type(v, "i64");
}

Status read_json_value(const Json& v, uint64_t& out) {
  if (v.is_number_unsigned()) {
    out = v.get<uint64_t>();
    return {};
  }
  if (v.is_number_integer()) {
    int64_t n = v.get<int64_t>();
    // Example: -1 answers "invalid value: integer `-1`, expected u64".
    if (n < 0) return Error{"invalid value: " + describe_json_kind(v) + ", expected u64"};
    out = static_cast<uint64_t>(n);
    return {};
  }
  return invalid_type(v, "u64");
}

Status read_json_value(const Json& v, bool& out) {
  if (!v.is_boolean()) return invalid_type(v, "a boolean");
  out = v.get<bool>();
  return {};
}

Status read_json_value(const Json& v, std::string& out) {
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return {};
}

Status read_json_value(const Json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  if (!v.is_string()) return invalid_type(v, "a string");
  out = v.get<std::string>();
  return {};
}

namespace {
template <typename T>
Status read_list(const Json& v, std::vector<T>& out) {
  if (!v.is_array()) return invalid_type(v, "a sequence");
  // Elements are collected in `items` and moved into `out` only once all of them read; the first
  // bad element's detail is returned as it is, with no index.
  std::vector<T> items;
  items.reserve(v.size());
  for (const Json& e : v) {
    T item{};
    Status s = read_json_value(e, item);
    if (!s) return s;
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return {};
}
}  // namespace

Status read_json_value(const Json& v, std::vector<std::string>& out) { return read_list(v, out); }
Status read_json_value(const Json& v, std::vector<uint64_t>& out) { return read_list(v, out); }

namespace json_detail {

Status read_fields(const Json& v, std::string_view struct_name, size_t count,
                   const std::function<std::string_view(size_t)>& name_of,
                   const std::function<bool(size_t)>& optional_of,
                   const std::function<Status(size_t, const Json&)>& read_at,
                   const std::vector<std::string>& repeated_keys) {
  const std::string expected = "struct " + std::string(struct_name);
  if (v.is_array()) {
    const size_t given = v.size();
    // Elements are read before the length is checked, so a short array reports a bad element ahead
    // of its length. With 7 fields, 5 good elements give "invalid length 5, expected struct X with
    // 7 elements", and 8 elements give "invalid length 8, expected fewer elements in array".
    for (size_t i = 0; i < count && i < given; ++i) {
      Status s = read_at(i, v[i]);
      if (!s) return s;
    }
    if (given < count) {
      return invalid_length(given, expected + " with " + std::to_string(count) + " elements");
    }
    if (given > count) return invalid_length(given, "fewer elements in array");
    return {};
  }
  if (!v.is_object()) return invalid_type(v, expected);

  std::vector<bool> seen(count, false);
  // nlohmann objects iterate keys in sorted order, so with several bad fields the one reported is
  // the first by key, not by position in the text.
  for (const auto& [key, value] : v.items()) {
    size_t i = 0;
    while (i < count && name_of(i) != key) ++i;
    if (i == count) continue;  // not one of ours: skipped whatever it holds
    seen[i] = true;
    // A repeated key fails only when it names one of the fields; repeated unknown keys are
    // ignored.
    for (const auto& r : repeated_keys) {
      if (r == key) return Error{"duplicate field `" + key + "`"};
    }
    // Fields read before a failure keep the values already written into `out`.
    Status s = read_at(i, value);
    if (!s) return s;
  }
  for (size_t i = 0; i < count; ++i) {
    // Missing fields are checked only after every present one reads, in declaration order; an
    // absent optional field leaves its member untouched.
    if (!seen[i] && !optional_of(i)) return Error{"missing field `" + std::string(name_of(i)) + "`"};
  }
  return {};
}

}  // namespace json_detail

}  // namespace zelvra
