/*
 * Parses the posted text and checks the run key before any dispatch. It then sends names
 * containing ':' through the grant table and operation map, and all other names to the command
 * handler.
 */
#include "shell/bridge_router.h"

#include <openssl/crypto.h>

#include "platform/task_runtime.h"
#include "shell/app_config.h"

namespace zelvra {
namespace {

// Lengths are compared first because CRYPTO_memcmp needs equal sizes; its time does not depend on
// where the bytes differ.
bool same_key(const std::string& expected, const std::string& given) {
  return expected.size() == given.size() && CRYPTO_memcmp(expected.data(), given.data(), given.size()) == 0;
}

}  // namespace

BridgeRouter::BridgeRouter(std::string key, std::string window_label, CommandHandler handler)
    : key_(std::move(key)), window_label_(std::move(window_label)), handler_(std::move(handler)) {}

void BridgeRouter::add_operation(std::string name, ShellOperation operation) {
  operations_[std::move(name)] = std::move(operation);
}

void BridgeRouter::route(std::string_view message, Reply reply) const {
  try {
    // With exceptions off, malformed JSON yields a discarded value, which is not an object and is
    // therefore rejected.
    const nlohmann::json call = nlohmann::json::parse(message, nullptr, false);
    if (!call.is_object()) {
      reply.reject("Invalid bridge message");
      return;
    }
    const auto key = call.find("key");
    if (key == call.end() || !key->is_string() || !same_key(key_, key->get_ref<const std::string&>())) {
      reply.reject("Invalid invoke key");
      return;
    }
    const auto cmd = call.find("cmd");
    if (cmd == call.end() || !cmd->is_string()) {
      reply.reject("Invalid bridge message");
      return;
    }
    const std::string& name = cmd->get_ref<const std::string&>();
    const auto args_it = call.find("args");
    // A missing "args" becomes an empty object; a present one is passed on as it is, of any JSON
    // type.
    const nlohmann::json args = args_it == call.end() ? nlohmann::json::object() : *args_it;

    // Any colon marks a module operation such as "opener:open", so such names never reach the
    // command handler.
    if (name.find(':') != std::string::npos) {
      route_operation(name, args, reply);
      return;
    }
    if (!handler_ || !handler_(name, args, reply)) reply.reject("Command " + name + " not found");
  } catch (...) {
    reply.reject(current_exception_text());
  }
}

void BridgeRouter::route_operation(const std::string& name, const nlohmann::json& args, const Reply& reply) const {
  // The grant is checked before the lookup, so an implemented operation outside the grants is
  // still refused.
  if (!is_granted(window_label_, name)) {
    reply.reject(name + " not allowed on window " + window_label_);
    return;
  }
  const auto op = operations_.find(name);
  if (op == operations_.end()) {
    reply.reject(name + " is not available in this shell");
    return;
  }
  op->second(args, reply);
}

}  // namespace zelvra
