/*
 * Implements the ShellTest fixture. SetUp skips without a display or built pages, then points HOME
 * and the XDG folders into a fresh temporary folder. start builds the Application with a recording
 * link opener and waits for the main window. Every wait pumps the default GLib main context
 * through pump_until instead of running a loop. Scripts go through WebKit's async call with an
 * outcome shared with the callback, and load waits follow the view's load-changed signal. TearDown
 * drops the application before deleting the folder.
 */
#include "shell_harness.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "commands/dispatcher.h"
#include "shell/gobject_ptr.h"
#include "shell/page_table.h"
#include "storage/db.h"
#include "storage/schema.h"

namespace zelvra::testing {
namespace {

struct ScriptOutcome {
  bool finished = false;
  bool ok = false;
  std::string text;  // JSON of the result, or the error message
};

// The outcome is shared with the waiting test, which may have given up on it: a script whose
// document is replaced before it ends never answers.
void on_script_done(GObject* source, GAsyncResult* result, gpointer data) {
  // data is a heap-allocated shared_ptr made in run_script. Taking it into a unique_ptr frees it
  // on every path, and the outcome stays alive even if run_script already threw on timeout.
  const std::unique_ptr<std::shared_ptr<ScriptOutcome>> held(static_cast<std::shared_ptr<ScriptOutcome>*>(data));
  ScriptOutcome* outcome = held->get();
  GErrorOut error;
  GObjectPtr<JSCValue> value(
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, error.out()));
  if (value) {
    GCharPtr json(jsc_value_to_json(value.get(), 0));
    outcome->ok = true;
    // A null JSON string is written as "null", so the later parse in run_script still succeeds.
    outcome->text = json ? json.get() : "null";
  } else {
    outcome->text = error.message();
  }
  outcome->finished = true;
}

}  // namespace

// Checks `done` first, so a condition that already holds returns true at once. Each pass drains
// every ready event without blocking and sleeps 2 ms only when nothing was ready. The deadline is
// checked only between drains, so one long drain can run past it.
bool pump_until(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    bool worked = false;
    while (g_main_context_iteration(nullptr, FALSE)) worked = true;
    if (!worked) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void ShellTest::SetUp() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
    GTEST_SKIP() << "no display: run the window tests under xvfb-run";
  }
  if (embedded_page_table().empty()) GTEST_SKIP() << "the pages were not built (npm run build)";
  // Set before anything starts, so the accessibility bridge and Mesa's shader cache stay out of
  // the run.
  setenv("NO_AT_BRIDGE", "1", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  // mkdtemp rewrites the X's in place, so it needs a writable array; afterwards pattern holds the
  // created folder's name.
  char pattern[] = "/tmp/zelvra-shell-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  temp_ = pattern;
  // Nothing of the real home is ever touched.
  for (const char* var : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    // Each variable gets its own subfolder named after it, e.g. temp_/XDG_CACHE_HOME.
    const auto dir = temp_ / var;
    std::filesystem::create_directories(dir);
    setenv(var, dir.c_str(), 1);
  }
}

void ShellTest::TearDown() {
  // The application goes first so its windows release their files before the folder is removed.
  // temp_ is empty when SetUp skipped before mkdtemp, and the error_code overload keeps cleanup
  // from throwing.
  app_.reset();
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_, ec);
  }
}

void ShellTest::start_on_seeded_database(AppState& state, const std::string& seed_sql) {
  state.db_path = temp_ / "zelvra.db";
  {
    auto conn = open_db(state.db_path);
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(apply_schema(*conn).ok());
    ASSERT_TRUE(conn->exec(seed_sql.c_str()).ok());
  }
  // Captures state by reference, so state must outlive app_.
  start([&state](std::string_view name, const nlohmann::json& args, Reply reply) {
    return dispatch_command(state, name, args, std::move(reply));
  });
}

void ShellTest::start(CommandHandler handler, std::function<void()> setup) {
  ShellBuilder builder;
  // Records the address instead of opening it and reports no error. The mutex_ guard matches the
  // one launched() takes.
  builder.link_opener(LinkOpener([this](const std::string& uri) -> std::optional<std::string> {
    std::lock_guard lock(mutex_);
    launched_.push_back(uri);
    return std::nullopt;
  }));
  builder.on_setup(std::move(setup));
  builder.command_handler(std::move(handler));
  builder.data_dir(temp_ / "data");
  builder.download_dir(downloads());
  app_ = builder.build(app_context());
  app_->start();
  ASSERT_TRUE(wait_for_load(app_->main_label()));
}

bool ShellTest::wait_for_load(const std::string& label) {
  return pump_until([&] {
    WebKitWebView* view = app_->windows().web_view(label);
    // Requiring an address keeps a view that has not started anything, and so reports nothing
    // loading, from counting as loaded.
    return view && !webkit_web_view_is_loading(view) && webkit_web_view_get_uri(view);
  });
}

namespace {

// A load counts once it has committed and then finished: only then is the document that scripts
// reach the new one. A finish without a commit (a load that ended before it, or a page swap on its
// way) leaves the old document in place.
struct LoadSeen {
  bool committed = false;
  bool finished = false;
};

void note_load(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* seen = static_cast<LoadSeen*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) seen->committed = true;
  // A finish before any commit is ignored, so the old document is never mistaken for the new one.
  if (event == WEBKIT_LOAD_FINISHED && seen->committed) seen->finished = true;
}

// Sends SIGKILL to every page process this test process started; false when there was none.
bool kill_page_processes() {
  bool killed = false;
  std::error_code ec;
  // /proc entries that are not processes have no status file, so nothing matches and they are
  // passed over.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream status(entry.path() / "status");
    std::string line;
    bool page_process = false;
    pid_t parent = 0;
    while (std::getline(status, line)) {
      // The kernel cuts process names to 15 characters, which is why the name is matched in its
      // cut form.
      if (line.starts_with("Name:")) page_process = line.find("WebKitWebProces") != std::string::npos;
      if (line.starts_with("PPid:")) parent = static_cast<pid_t>(std::atol(line.c_str() + 5));
    }
    // Only direct children of this test process count.
    if (page_process && parent == getpid()) {
      // The OR keeps one successful kill enough to return true.
      killed = ::kill(static_cast<pid_t>(std::atol(entry.path().filename().c_str())), SIGKILL) == 0 || killed;
    }
  }
  return killed;
}

}  // namespace

bool ShellTest::wait_after(const std::string& label, const std::function<void()>& action, bool or_failure) {
  WebKitWebView* view = app_->windows().web_view(label);
  if (!view) return false;
  LoadSeen seen;
  // Connected before the action runs, so a load it starts at once is still seen. It is
  // disconnected before returning because seen lives on this stack frame.
  const gulong handler = g_signal_connect(view, "load-changed", G_CALLBACK(note_load), &seen);
  action();
  const bool done =
      pump_until([&] { return seen.finished || (or_failure && app_->windows().showing_failure(label)); });
  g_signal_handler_disconnect(view, handler);
  return done;
}

bool ShellTest::after_next_load(const std::string& label, const std::function<void()>& action) {
  return wait_after(label, action, /*or_failure=*/true);
}

bool ShellTest::loads_after(const std::string& label, const std::function<void()>& action) {
  return wait_after(label, action, /*or_failure=*/false);
}

bool ShellTest::end_page_process(const std::string& label, bool kill) {
  WebKitWebView* view = app_->windows().web_view(label);
  if (!view) return false;
  bool ended = true;
  // ended stays true for WebKit's own termination. With kill and no page process found it turns
  // false, so the call fails even if the view reloads.
  const bool back = after_next_load(label, [&] {
    if (kill) {
      ended = kill_page_processes();
    } else {
      webkit_web_view_terminate_web_process(view);
    }
  });
  return ended && back;
}

nlohmann::json ShellTest::run_script(const std::string& body, const std::string& label) {
  WebKitWebView* view = app_->windows().web_view(label);
  if (!view) throw std::runtime_error("no window " + label);
  const auto outcome = std::make_shared<ScriptOutcome>();
  webkit_web_view_call_async_javascript_function(view, body.c_str(), static_cast<gssize>(body.size()), nullptr,
                                                 nullptr, nullptr, nullptr, on_script_done,
                                                 std::make_unique<std::shared_ptr<ScriptOutcome>>(outcome).release());
  // On timeout it throws, and the outcome stays alive through the callback's copy in case the
  // callback ever fires.
  if (!pump_until([&] { return outcome->finished; }, std::chrono::seconds(90))) {
    throw std::runtime_error("script did not finish: " + body);
  }
  if (!outcome->ok) throw std::runtime_error("script failed: " + outcome->text);
  return nlohmann::json::parse(outcome->text);
}

PageResult ShellTest::invoke(const std::string& name, const nlohmann::json& args) {
  const nlohmann::json call = {{"name", name}, {"args", args}};
  // The call is embedded as a JSON literal, so name and args reach the page as values without any
  // hand escaping. A rejection is caught and returned as data with ok false instead of making
  // run_script throw.
  const std::string body = "const call = " + call.dump() +
                           ";\n"
                           "try { return { ok: true, value: await window.__ZELVRA__.invoke(call.name, call.args) }; }\n"
                           "catch (e) { return { ok: false, value: e }; }";
  const nlohmann::json r = run_script(body);
  // "value" is absent when invoke resolves to undefined, because JSON drops undefined properties;
  // that case becomes a null json.
  return PageResult{r.at("ok").get<bool>(), r.contains("value") ? r.at("value") : nlohmann::json()};
}

std::vector<std::string> ShellTest::launched() const {
  // Returns a copy taken under the lock, so the caller never reads launched_ while the opener
  // appends to it.
  std::lock_guard lock(mutex_);
  return launched_;
}

}  // namespace zelvra::testing
