// The program's entry: hands the shell the link opener, the set-up hook and the command handler
// (with the reader window for the commands that open it), builds the fixed configuration on a
// thread with an 8 MiB stack, and runs the event loop until the last window closes.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "storage/app_state.h"
#include "commands/dispatcher.h"
#include "main/setup.h"
#include "platform/reply.h"
#include "reader/reader_window.h"
#include "shell/app_config.h"
#include "shell/shell.h"

namespace {

constexpr std::size_t kConfigStack = 8u * 1024u * 1024u;

[[noreturn]] void fatal(const std::string& message, int status) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(status);
}

struct ConfigJob {
  const zelvra::AppConfig* config = nullptr;
  bool failed = false;
};

void* build_config(void* data) {
  auto* job = static_cast<ConfigJob*>(data);
  try {
    job->config = &zelvra::app_context();
  } catch (...) {
    job->failed = true;
  }
  return nullptr;
}

class ThreadAttributes {
 public:
  ThreadAttributes() { pthread_attr_init(&attr_); }
  ~ThreadAttributes() { pthread_attr_destroy(&attr_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_;
};

// Builds the configuration on a thread of its own with an 8 MiB stack and waits for it.
const zelvra::AppConfig& configuration() {
  ThreadAttributes attributes;
  int rc = pthread_attr_setstacksize(attributes.get(), kConfigStack);
  ConfigJob job;
  pthread_t thread{};
  if (rc == 0) rc = pthread_create(&thread, attributes.get(), build_config, &job);
  if (rc != 0) fatal(std::string("unable to create thread with 8MiB stack: ") + std::strerror(rc), 1);
  pthread_join(thread, nullptr);
  if (job.failed || !job.config) fatal("The generated application configuration failed during creation", 101);
  return *job.config;
}

}  // namespace

int main() {
  try {
    // Written once by the set-up hook, before the shell takes the first command; read-only after.
    auto state = std::make_shared<zelvra::AppState>();
    // Lives until the process ends: task commands may still hold it while the loop winds down.
    static zelvra::ShellReaderOpener reader(state->endpoints);
    zelvra::ShellBuilder builder;
    builder.link_opener(zelvra::LinkOpener());
    builder.on_setup([state] { *state = zelvra::setup_app(); });
    builder.command_handler([state](std::string_view name, const nlohmann::json& args, zelvra::Reply reply) {
      return zelvra::dispatch_command(*state, name, args, std::move(reply), &reader);
    });
    const zelvra::AppConfig& config = configuration();
    auto app = builder.build(config);
    app->run();
  } catch (const std::exception& e) {
    fatal(std::string("Error ejecutando Zelvra: ") + e.what(), 1);
  }
  // Tasks still running end with the process.
  std::fflush(nullptr);
  std::_Exit(0);
}
