// The one-shot answer channel of a page command, and the shape of the command handler.
//
// A Reply is a cheap copyable handle. The first resolve() or reject() wins; later calls are ignored.
// It may be answered from any thread: the deliverer given at construction decides where the answer
// goes (the shell hands it to the main thread; tests capture it). A command whose every handle is
// dropped without an answer is rejected with a fixed text, so no page ever waits forever.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zelvra {

class Reply {
 public:
  // ok: `payload` is the answer as JSON text. Not ok: `payload` is the error text.
  using Deliver = std::function<void(bool ok, std::string payload)>;

  explicit Reply(Deliver deliver);

  void resolve(std::string json) const;
  void reject(std::string text) const;
  bool answered() const;

 private:
  struct Channel;
  std::shared_ptr<Channel> channel_;
};

// Handles a page command without a module prefix. Returns false when it does not know the name
// (the shell then answers "Command {name} not found"); when it returns true it owns `reply`.
using CommandHandler = std::function<bool(std::string_view name, const nlohmann::json& args, Reply reply)>;

}  // namespace zelvra
