// Running one page command through the dispatcher in a test and waiting for its one answer (task
// commands answer from a worker thread).
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <sys/wait.h>

#include "commands/dispatcher.h"

namespace zelvra::testing {

struct CommandAnswer {
  bool ok = false;
  std::string payload;  // the JSON answer, or the error text
  std::thread::id thread;
};

struct CommandCall {
  bool handled = false;
  bool answered_on_return = false;
  std::optional<CommandAnswer> answer;
};

inline CommandCall call_command(const AppState& state, std::string_view name, const Json& args) {
  auto promise = std::make_shared<std::promise<CommandAnswer>>();
  auto future = promise->get_future();
  Reply reply([promise](bool ok, std::string payload) {
    promise->set_value(CommandAnswer{ok, std::move(payload), std::this_thread::get_id()});
  });
  CommandCall c;
  c.handled = dispatch_command(state, name, args, reply);
  c.answered_on_return = reply.answered();
  if (c.handled) {
    if (future.wait_for(std::chrono::seconds(30)) == std::future_status::ready) c.answer = future.get();
  }
  return c;
}

// The answer of a handled command; an unanswered or unknown command reads as a failure text.
inline CommandAnswer run_command(const AppState& state, std::string_view name, const Json& args) {
  CommandCall c = call_command(state, name, args);
  if (!c.handled) return {false, "<not handled>", {}};
  if (!c.answer) return {false, "<no answer>", {}};
  return *c.answer;
}

// Runs the zelvra-cmd tool of this build with `args` (already quoted for the shell); its exit
// status and everything it printed (standard output and error).
struct ToolRun {
  int status = -1;
  std::string out;
};

inline ToolRun run_zelvra_cmd(const std::string& args) {
  const std::string cmd = std::string(ZELVRA_BINARY_DIR) + "/zelvra-cmd " + args + " 2>&1";
  ToolRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// `text` in single quotes for the shell.
inline std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

}  // namespace zelvra::testing
