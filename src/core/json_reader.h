// Reading JSON into records, with the error details the command layer passes on to the pages.
//
// Detail texts: "invalid type: {what was given}, expected {what was wanted}", "invalid value: ...",
// "missing field `{}`", "duplicate field `{}`", "invalid length {}, expected struct {} with {}
// elements" and "invalid length {}, expected fewer elements in array". What was given is described
// by its kind ("string", "integer `5`", "floating point `5.5`", "boolean `true`", "null",
// "sequence", "map"); the content of a string is never quoted, since it may be a secret typed into
// the wrong field.
//
// A record is read from an object (keys matched exactly, unknown keys skipped, an optional field
// absent reads as none, the first missing required field in declaration order reported) or from an
// array holding the fields in declaration order.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/result.h"

namespace zelvra {

using Json = nlohmann::json;

// A JSON text parsed strictly: exactly one value, optionally surrounded by white space. Keys that
// the outermost object gives more than once are listed in `repeated_keys` (the value holds the last).
struct ParsedJson {
  Json value;
  std::vector<std::string> repeated_keys;
};
std::optional<ParsedJson> parse_json_text(std::string_view text);

// "string", "integer `5`", ... as described above.
std::string describe_json_kind(const Json& v);
Error invalid_type(const Json& v, std::string_view expected);

// Value readers. Each leaves `out` alone on failure.
Status read_json_value(const Json& v, int64_t& out);
Status read_json_value(const Json& v, uint64_t& out);
Status read_json_value(const Json& v, bool& out);
Status read_json_value(const Json& v, std::string& out);
Status read_json_value(const Json& v, std::optional<std::string>& out);  // null reads as none
Status read_json_value(const Json& v, std::vector<std::string>& out);
Status read_json_value(const Json& v, std::vector<uint64_t>& out);

namespace json_detail {
template <typename T>
struct IsOptional : std::false_type {};
template <typename U>
struct IsOptional<std::optional<U>> : std::true_type {};

Status read_fields(const Json& v, std::string_view struct_name, size_t count,
                   const std::function<std::string_view(size_t)>& name_of,
                   const std::function<bool(size_t)>& optional_of,
                   const std::function<Status(size_t, const Json&)>& read_at,
                   const std::vector<std::string>& repeated_keys);
}  // namespace json_detail

template <typename S>
struct JsonField {
  std::string_view name;
  bool optional;  // absent from an object reads as the member's empty value
  std::function<Status(const Json&, S&)> read;
};

// A field bound to a member; std::optional members are optional fields.
template <typename S, typename T>
JsonField<S> json_field(std::string_view name, T S::*member) {
  return {name, json_detail::IsOptional<T>::value, [member](const Json& v, S& s) { return read_json_value(v, s.*member); }};
}


// Reads `v` into `out` field by field; the first failure ends the reading with its detail.
template <typename S>
Status read_json_struct(const Json& v, std::string_view struct_name, const std::vector<JsonField<S>>& fields,
                        S& out, const std::vector<std::string>& repeated_keys = {}) {
  return json_detail::read_fields(
      v, struct_name, fields.size(), [&](size_t i) { return fields[i].name; },
      [&](size_t i) { return fields[i].optional; },
      [&](size_t i, const Json& value) { return fields[i].read(value, out); }, repeated_keys);
}

}  // namespace zelvra
