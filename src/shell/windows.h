// The registry of open windows, by label. Main thread only: from another thread go through
// call_on_main() (shell/main_thread.h), for example
//
//   bool open = call_on_main([] { return windows().exists("lector"); });
//
// Every window has its own content manager, so a script or message handler given to one window
// never reaches another. A window leaves the registry when it is destroyed; when the last one goes,
// the registry tells its owner (the application then ends its event loop).
//
// A window outlives its page process: when that process ends (a crash, the memory limit, a kill),
// a line goes to standard error and the window loads what it showed again in a new process, with
// its scripts and navigation rules as built. That is its current history entry (a client-side
// route change of the page included) reloaded in place, so the history is as it was and the page's
// back goes where it went before; when an address asked for (build, navigate) had not committed
// yet, or there is no history, that address loads instead. When the process ends a third time
// within a minute the window stops reloading and shows a built-in panel (shell/failure_panel.h)
// whose "Reintentar" reloads the same way and starts afresh (shell/page_recovery.h). A navigation
// asked for while a reload is still to come wins: the reload is dropped.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitUserContentManager WebKitUserContentManager;

namespace zelvra {

// Decides one navigation of a window's top frame or sub-frames: true lets it go on, false cancels.
using NavigationHook = std::function<bool(const std::string& uri)>;

struct WindowOptions {
  std::string label;
  std::string url;
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  // Runs at the start of every top-level document the window loads (never in frames). Empty: none.
  std::string init_script;
  // Unset: every navigation goes on.
  NavigationHook on_navigation;
  // Runs at the start of the reloaded top-level document when the window comes back from the end
  // of its page process (after `init_script`), so the page can tell the user; never in any other
  // document: not after the window gave up, nor in a navigation asked for or started once the
  // reload was under way, nor after the reloaded document has loaded or failed. Empty: none.
  std::string recovered_script;
};

// Lives as long as the page process a window's page runs in: a weak handle to it expires when that
// process ends or the window goes, so an answer meant for that page can tell it has nobody to reach.
struct PageLife {};

// The answer of a script evaluation: ok with the result as JSON text ("null" when it has none), or
// not ok with the error text.
using EvaluationDone = std::function<void(bool ok, std::string result)>;

class Windows {
 public:
  explicit Windows(WebKitWebContext* context);
  ~Windows();
  Windows(const Windows&) = delete;
  Windows& operator=(const Windows&) = delete;

  // Builds and shows a window. Returns the error text when it cannot (label taken, an address
  // that the program's URL parser refuses). A window loads the parser's serialisation of its
  // address, whether built or navigated.
  std::optional<std::string> build(const WindowOptions& options);

  // Each returns false when no window has that label.
  bool exists(std::string_view label) const;
  bool set_title(std::string_view label, const std::string& title);
  // Also false, and nothing loads, when the URL parser refuses the address. Takes the place of a
  // reload still to come after the end of the page process.
  bool navigate(std::string_view label, const std::string& url);
  bool unminimize(std::string_view label);
  bool show(std::string_view label);
  bool focus(std::string_view label);
  bool close(std::string_view label);  // asks the window to close, as its close button does
  bool evaluate(std::string_view label, const std::string& script, EvaluationDone done = {});

  std::size_t count() const { return windows_.size(); }
  WebKitWebView* web_view(std::string_view label) const;

  // The life of the page the window shows now; expired when there is no such window.
  std::weak_ptr<const PageLife> page_life(std::string_view label) const;
  // True while the window shows the failure panel instead of its page.
  bool showing_failure(std::string_view label) const;

  // Called once each time the registry becomes empty.
  void on_last_closed(std::function<void()> callback) { on_last_closed_ = std::move(callback); }

  // For the shell's own main window: builds with the given content manager and a policy that
  // sees every navigation and new-window request, and whether the user started it. It answers
  // whether the navigation goes on, stops, or becomes a download (never for a new window).
  enum class PolicyAnswer { go, stop, download };
  using Policy = std::function<PolicyAnswer(const std::string& uri, bool new_window, bool user_gesture)>;
  struct Extras {
    WebKitUserContentManager* content_manager = nullptr;  // the window takes a reference
    Policy policy;
  };
  std::optional<std::string> build(const WindowOptions& options, const Extras& extras);

  struct Entry;  // one open window; defined in windows.cpp
  // Drops a destroyed window (its destroy handler calls this).
  void forget(Entry* entry);

 private:
  // Runs `action` on the window with that label; false when there is none.
  bool apply(std::string_view label, const std::function<void(Entry&)>& action);


  WebKitWebContext* context_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> windows_;
  std::function<void()> on_last_closed_;
  bool tearing_down_ = false;
};

// The registry of the running application; throws std::logic_error when none runs.
Windows& windows();

}  // namespace zelvra
