// The page-to-native bridge, exercised from the real main window.
#include <atomic>
#include <string>
#include <vector>

#include "platform/task_runtime.h"
#include "shell/main_thread.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

// Starts the real shell with a command handler that records each command name, and whether the
// setup hook had already run when that command arrived. Both records sit in parallel vectors under
// mutex_, one entry per call.
class BridgeTest : public ShellTest {
 protected:
  // Knows "echo" (answers its arguments at once), "later" (answers from a worker thread) and
  // "fails" (rejects from a worker thread). Records every name it is given.
  void start_with_commands() {
    // The handler returns true when it takes a command and false when it does not. The "nope" and
    // "Echo" cases below show that false reaches the page as "Command <name> not found".
    start(
        [this](std::string_view name, const nlohmann::json& args, Reply reply) {
          {
            std::lock_guard lock(mutex_);
            dispatched_.emplace_back(name);
            // This flag is read at dispatch time so that AnswersReachThePageIntact can check that
            // every command came after the setup hook.
            setup_was_done_.push_back(setup_done_.load());
          }
          // Names are compared exactly, so "Echo" falls through to false.
          if (name == "echo") {
            // resolve takes JSON text, so the answer is dumped first. The page gets {"echo": <its
            // args>} back as parsed JSON.
            reply.resolve(nlohmann::json({{"echo", args}}).dump());
            return true;
          }
          if (name == "later") {
            // The lambda runs off the main thread and its string resolves the reply. If it ran on
            // the main thread, the throw would turn the "later" case into a rejection.
            spawn_answering(reply, [args] {
              if (on_main_thread()) throw std::runtime_error("ran on the main thread");
              sleep_for(std::chrono::milliseconds(20));
              return nlohmann::json({{"from_worker", args}}).dump();
            });
            return true;
          }
          if (name == "fails") {
            // The message mixes non-ASCII letters, quotes, a newline and "</script>" so the test
            // can check that a rejection's text reaches the page byte for byte.
            spawn([] { throw std::runtime_error("falló \"la\" sincronización\n</script>"); },
                  [reply](std::string text) { reply.reject(std::move(text)); });
            return true;
          }
          return false;
        },
        [this] { setup_done_ = true; });
  }

  // The commands the tests sent. The pages themselves ask for the snapshot (and may start a sync)
  // as soon as they load; those calls are theirs, not the test's.
  std::vector<std::string> dispatched() {
    std::lock_guard lock(mutex_);
    std::vector<std::string> sent;
    for (const auto& name : dispatched_) {
      if (name != "get_snapshot" && name != "sync_feeds") sent.push_back(name);
    }
    return sent;
  }

  // Atomic because the setup hook writes it without taking mutex_.
  std::atomic<bool> setup_done_{false};
  // Same index as setup_was_done_; includes the calls the pages make on their own.
  std::vector<std::string> dispatched_;
  std::vector<bool> setup_was_done_;
};

TEST_F(BridgeTest, PagesHaveTheInterfaceAndServeTheirFiles) {
  start_with_commands();
  const auto page = run_script(R"(
    const txt = await fetch('/index.txt');
    return {
      href: location.href,
      shell: typeof window !== 'undefined' && !!window.__ZELVRA__,
      invoke: typeof window.__ZELVRA__.invoke,
      ready: document.readyState,
      txtStatus: txt.status,
      txtType: txt.headers.get('content-type'),
    };)");
  EXPECT_EQ(page.at("href"), "zelvra://localhost/");
  EXPECT_EQ(page.at("shell"), true);
  EXPECT_EQ(page.at("invoke"), "function");
  EXPECT_EQ(page.at("txtStatus"), 200);
  EXPECT_EQ(page.at("txtType"), "text/plain; charset=utf-8");
}

TEST_F(BridgeTest, AnswersReachThePageIntact) {
  start_with_commands();
  const nlohmann::json tricky = {{"texto", "comillas \" barra \\ salto \n </script> ñandú 🛡️"},
                                 {"lista", {1, 2.5, nullptr, true}}};
  struct Case {
    const char* name;
    bool ok;
    nlohmann::json value;
  };
  // Each case sends the same payload, so the expected value shows how each command wraps it or
  // what error text it rejects with.
  const Case cases[] = {
      {"echo", true, {{"echo", tricky}}},
      {"later", true, {{"from_worker", tricky}}},
      {"fails", false, "falló \"la\" sincronización\n</script>"},
      {"nope", false, "Command nope not found"},
      {"Echo", false, "Command Echo not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PageResult r = invoke(c.name, tricky);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.value, c.value);
  }
  // The set-up hook had finished before the first command reached the handler.
  std::lock_guard lock(mutex_);
  // Asserted non-empty so the loop below cannot pass with nothing checked.
  ASSERT_FALSE(setup_was_done_.empty());
  for (bool done : setup_was_done_) EXPECT_TRUE(done);
}

// Posts straight to the message handler, skipping invoke: a wrong key, no key, a module command
// with a wrong key, and a bare string. Each one must answer ok=false and reach neither the handler
// nor the opener.
TEST_F(BridgeTest, MessagesWithoutTheRunKeyAreRefusedUndispatched) {
  start_with_commands();
  const auto answers = run_script(R"(
    const post = (m) => window.webkit.messageHandlers.zelvra.postMessage(m).then(t => JSON.parse(t));
    return [
      await post({ cmd: 'echo', args: {}, key: '00000000000000000000000000000000' }),
      await post({ cmd: 'echo', args: {} }),
      await post({ cmd: 'opener:open', args: { url: 'https://example.com/x' }, key: 'x' }),
      await post('echo'),
    ];)");
  ASSERT_EQ(answers.size(), 4u);
  for (const auto& a : answers) {
    EXPECT_EQ(a.at("ok"), false) << a;
  }
  EXPECT_EQ(answers[0].at("error"), "Invalid invoke key");
  EXPECT_TRUE(dispatched().empty());
  EXPECT_TRUE(launched().empty());
}

// Commands with a "window:" or "opener:" prefix are decided by the shell's grants and never reach
// the test handler. Of these cases, only the https and mailto URLs are opened, and a granted call
// resolves with null.
TEST_F(BridgeTest, ModuleCallsGoThroughTheGrants) {
  start_with_commands();
  struct Case {
    const char* name;
    nlohmann::json args;
    const char* error;  // nullptr: resolves with null
  };
  const Case cases[] = {
      {"window:set_size", {{"width", 10}}, "window:set_size not allowed on window main"},
      {"opener:open_path", {{"path", "/etc"}}, "opener:open_path not allowed on window main"},
      {"opener:open", {{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
      {"opener:open", {{"url", "javascript:alert(1)"}}, "Not allowed to open url javascript:alert(1)"},
      {"opener:open", nlohmann::json::object(), "invalid args `url` for command `opener:open`: expected a string"},
      {"opener:open", {{"url", "https://www.latercera.com/nota"}}, nullptr},
      {"opener:open", {{"url", "mailto:contacto@ejemplo.cl"}}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string(" ") + c.args.dump());
    const PageResult r = invoke(c.name, c.args);
    EXPECT_EQ(r.ok, c.error == nullptr);
    EXPECT_EQ(r.value, c.error ? nlohmann::json(c.error) : nlohmann::json());
  }
  EXPECT_TRUE(dispatched().empty());
  // launched() lists the opened URLs in the order they were opened.
  EXPECT_EQ(launched(), (std::vector<std::string>{"https://www.latercera.com/nota", "mailto:contacto@ejemplo.cl"}));
}

}  // namespace
}  // namespace zelvra::testing
