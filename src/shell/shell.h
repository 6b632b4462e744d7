// The desktop shell: builds the application from the program's contributions and the fixed
// configuration, opens the main window on the embedded pages, and runs the event loop.
//
//   ShellBuilder builder;                    // makes this run's bridge key
//   builder.link_opener(LinkOpener());       // the one plugin
//   builder.on_setup(setup);                 // runs once on the main thread before any command
//   builder.command_handler(handler);        // every command name without a module prefix
//   auto app = builder.build(config);        // throws ShellError
//   app->run();                              // returns when the last window has closed
//
// The main window (label and sizes from the configuration) loads zelvra://localhost/. Only it gets
// the bridge, and only on the app's own pages; its navigation policy is in navigation_policy.h.
// Other windows are built through windows() (shell/windows.h). Downloads the app's own pages start
// in the main window are saved into the download folder without a dialog; every other download is
// cancelled (shell/downloads.h).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/reply.h"
#include "shell/app_config.h"
#include "shell/link_opener.h"
#include "shell/page_scheme.h"
#include "shell/windows.h"

namespace zelvra {

class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Application;

// How the page processes paint. `cpu`: with the engine's CPU painting (its environment setting
// WEBKIT_SKIA_ENABLE_CPU_RENDERING, which page processes inherit; a value the user set is kept).
// `gpu`: the engine's default, GPU painting. `automatic`: `cpu` where this machine's GL is a
// software one (shell/gl_renderer.h), `gpu` elsewhere and when the look at the GL driver has not
// answered within kGlLookLimit. Figures behind the choice: bench/README.md.
enum class Rendering { automatic, gpu, cpu };

class ShellBuilder {
 public:
  ShellBuilder();

  ShellBuilder& link_opener(LinkOpener opener);
  ShellBuilder& on_setup(std::function<void()> hook);
  ShellBuilder& command_handler(CommandHandler handler);

  // Where website data and cookies live. Default: the program's data folder.
  ShellBuilder& data_dir(std::filesystem::path dir);
  // Where downloads are saved. Default: the user's download folder.
  ShellBuilder& download_dir(std::filesystem::path dir);
  // Where pages come from. Default: the embedded page table.
  ShellBuilder& page_source(PageSource source);
  // Default: automatic.
  ShellBuilder& rendering(Rendering choice);

  // Needs a display. Throws ShellError when the window system cannot be started.
  std::unique_ptr<Application> build(const AppConfig& config);

 private:
  friend class Application;
  std::string key_;
  std::optional<LinkOpener> opener_;
  std::function<void()> setup_;
  CommandHandler handler_;
  std::optional<std::filesystem::path> data_dir_;
  std::optional<std::filesystem::path> download_dir_;
  PageSource pages_;
  Rendering rendering_ = Rendering::automatic;
};

class Application {
 public:
  // Use ShellBuilder::build().
  Application(ShellBuilder builder, const AppConfig& config);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the set-up hook, then opens the main window. Throws ShellError.
  void start();
  // Runs the event loop until the last window has closed.
  void run_loop();
  void run() {
    start();
    run_loop();
  }

  Windows& windows();
  const std::string& main_label() const { return main_label_; }
  // Whether the page processes paint with the CPU; known once start() has run.
  bool paints_with_cpu() const { return cpu_painting_; }

 private:
  bool main_page_is_app() const;
  Windows::PolicyAnswer decide_main_navigation(const std::string& uri, bool new_window, bool user_gesture) const;
  bool allows_download(WebKitWebView* view, const std::string& uri) const;

  struct Parts;  // GTK and WebKit objects, created by start()
  ShellBuilder builder_;
  WindowOptions main_options_;
  std::string main_label_;
  bool cpu_painting_ = false;
  std::unique_ptr<Parts> parts_;
};

}  // namespace zelvra
