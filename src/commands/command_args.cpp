/*
 * Implements the argument readers. Each looks its key up through find, which yields nothing when
 * the payload is not an object. It then converts the value with read_json_value and wraps any
 * failure with invalid, which puts the key and command name in front of the detail. The required
 * forms share one template and fail on an absent key; the optional forms answer none instead.
 */
#include "commands/command_args.h"

namespace zelvra {

const Json* CommandArgs::find(std::string_view key) const {
  if (!payload_.is_object()) return nullptr;
  auto it = payload_.find(key);
  // The pointer leads into payload_, so it is only valid while the payload the reader was built on
  // lives.
  return it == payload_.end() ? nullptr : &*it;
}

Error CommandArgs::invalid(std::string_view key, std::string_view detail) const {
  return Error{"invalid args `" + std::string(key) + "` for command `" + std::string(command_) +
               "`: " + std::string(detail)};
}

Error CommandArgs::missing(std::string_view key) const {
  // The detail repeats the command and key, giving text like "invalid args `slug` for command
  // `eliminar_medio`: command eliminar_medio missing required key slug".
  return invalid(key, "command " + std::string(command_) + " missing required key " + std::string(key));
}

template <typename T>
Result<T> CommandArgs::required(std::string_view key) const {
  const Json* v = find(key);
  if (v == nullptr) return missing(key);
  // `out` starts value-initialized: zero for bool and int64_t, empty for strings.
  T out{};
  if (Status s = read_json_value(*v, out); !s) return invalid(key, s.error());
  return out;
}

Result<std::string> CommandArgs::text(std::string_view key) const { return required<std::string>(key); }
Result<bool> CommandArgs::flag(std::string_view key) const { return required<bool>(key); }
Result<int64_t> CommandArgs::integer(std::string_view key) const { return required<int64_t>(key); }

Result<std::optional<std::string>> CommandArgs::optional_text(std::string_view key) const {
  const Json* v = find(key);
  // An absent key is not an error here; a present null is left to read_json_value.
  if (v == nullptr) return std::optional<std::string>{};
  std::optional<std::string> out;
  if (Status s = read_json_value(*v, out); !s) return invalid(key, s.error());
  return out;
}

Result<std::optional<std::vector<std::string>>> CommandArgs::optional_text_list(std::string_view key) const {
  const Json* v = find(key);
  // Null is caught here before the reader, so a null list reads as none without depending on how
  // the vector reader treats null.
  if (v == nullptr || v->is_null()) return std::optional<std::vector<std::string>>{};
  std::vector<std::string> out;
  if (Status s = read_json_value(*v, out); !s) return invalid(key, s.error());
  return std::optional<std::vector<std::string>>(std::move(out));
}

}  // namespace zelvra
