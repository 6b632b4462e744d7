// Reading the arguments of a page command from its JSON object.
//
// Every reader takes the value under its key. A failure gives the full answer text
// "invalid args `{key}` for command `{command}`: {detail}", where the detail is
// "command {command} missing required key {key}" for a required key that is absent, or the JSON
// reader's own detail for a value of the wrong form. Optional forms read an absent key or null as
// none. Keys nobody reads are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json_reader.h"
#include "core/result.h"

namespace zelvra {

class CommandArgs {
 public:
  // `payload` must outlive the reader.
  CommandArgs(std::string_view command, const Json& payload) : command_(command), payload_(payload) {}

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<bool> flag(std::string_view key) const;
  Result<int64_t> integer(std::string_view key) const;
  Result<std::optional<std::vector<std::string>>> optional_text_list(std::string_view key) const;

  // A record read by `reader` (which gives the JSON reader's detail on failure).
  template <typename T, typename Reader>
  Result<T> record(std::string_view key, Reader reader) const {
    const Json* v = find(key);
    if (v == nullptr) return missing(key);
    Result<T> r = reader(*v);
    if (!r) return invalid(key, r.error());
    return r;
  }

  std::string_view command() const { return command_; }

  // The value under `key`, or nothing when the payload is not an object or lacks the key.
  const Json* find(std::string_view key) const;
  Error invalid(std::string_view key, std::string_view detail) const;
  Error missing(std::string_view key) const;

 private:
  template <typename T>
  Result<T> required(std::string_view key) const;

  std::string_view command_;
  const Json& payload_;
};

}  // namespace zelvra
