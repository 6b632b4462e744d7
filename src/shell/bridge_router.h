// Routes one bridge message from a page to whoever answers it.
//
// A message is the JSON object {cmd, args, key} posted by the page-side script. The router
//   - refuses it without dispatching anything when it is malformed or its key is not this run's;
//   - sends "module:operation" names through the grant table of the configuration for its window,
//     then to the shell operation of that name (only the link opener's "opener:open" exists); a
//     name outside the grants, or a granted one the shell does not implement, is refused;
//   - hands every other name, with its arguments, to the command handler, and answers
//     "Command {name} not found" when the handler does not know it.
// Every message is answered exactly once through its Reply. No exception leaves route().
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/reply.h"

namespace zelvra {

// A shell module operation such as the link opener's.
using ShellOperation = std::function<void(const nlohmann::json& args, Reply reply)>;

class BridgeRouter {
 public:
  BridgeRouter(std::string key, std::string window_label, CommandHandler handler);

  void add_operation(std::string name, ShellOperation operation);

  // `message` is the posted object as JSON text.
  void route(std::string_view message, Reply reply) const;

 private:
  void route_operation(const std::string& name, const nlohmann::json& args, const Reply& reply) const;

  std::string key_;
  std::string window_label_;
  CommandHandler handler_;
  std::map<std::string, ShellOperation, std::less<>> operations_;
};

}  // namespace zelvra
