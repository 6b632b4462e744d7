/*
 * Assembles and runs the desktop application. ShellBuilder gathers the program's contributions,
 * and build() starts GTK and moves the builder into an Application. start() then creates the web
 * context, the window registry, the download saver, the main loop, the page scheme and the bridge,
 * and opens the main window. The rendering choice is settled before any page process exists.
 * Navigation, downloads, page serving and the bridge each check the view against the main window's
 * label, and most also require it to show one of the app's pages.
 */
#include "shell/shell.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/folders.h"
#include "shell/bridge_channel.h"
#include "shell/bridge_key.h"
#include "shell/bridge_script.h"
#include "shell/downloads.h"
#include "shell/gl_renderer.h"
#include "shell/main_thread.h"
#include "shell/navigation_policy.h"
#include "shell/web_context.h"

namespace zelvra {
namespace {

// The engine's switch to CPU painting, read by each page process when it starts.
constexpr const char* kCpuPaintingVariable = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";

// The per-user data folder, as the set-up resolves it.
std::filesystem::path data_folder() {
  // Only reached when data_dir() was not set; a folder that cannot be resolved stops start() with
  // the resolver's message.
  auto dir = resolve_data_dir(process_env());
  if (!dir) throw ShellError(dir.error());
  return *dir;
}

// The front page is the bare origin plus "/", and any other page is appended: "index.html" gives
// kAppOrigin + "/", and "guia/index.html" gives kAppOrigin + "/guia/index.html".
std::string main_window_address(std::string_view page) {
  std::string url = std::string(kAppOrigin) + "/";
  if (page != "index.html") url += page;
  return url;
}

void set_default_icons() {
  GList* icons = nullptr;
  for (int size : {32, 128, 256}) {
    const auto png = icon_png(size);
    // A size with no PNG, or one that fails to decode, is skipped, so the list may hold fewer than
    // three icons.
    if (png.empty()) continue;
    GObjectPtr<GdkPixbufLoader> loader = adopt_object(gdk_pixbuf_loader_new());
    if (!gdk_pixbuf_loader_write(loader.get(), png.data(), png.size(), nullptr) ||
        !gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      continue;
    }
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) {
      // The pixbuf belongs to the loader, which is released at the end of this iteration, so the
      // list takes its own reference.
      icons = g_list_append(icons, g_object_ref(pixbuf));
    }
  }
  // When no size decoded, the default icons are left as they were; the list and its references are
  // released either way.
  if (icons) gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

}  // namespace

struct Application::Parts {
  GObjectPtr<WebKitWebContext> context;
  std::unique_ptr<DownloadSaver> downloads;
  std::unique_ptr<BridgeChannel> bridge;
  std::unique_ptr<Windows> windows;
  GMainLoop* loop = nullptr;

  // The download saver and the windows go before the bridge, and the context is released last, as
  // the first-declared member.
  ~Parts() {
    downloads.reset();
    windows.reset();  // the windows go before the bridge and the context they use
    bridge.reset();
    if (loop) g_main_loop_unref(loop);
  }
};

// Each builder makes its own bridge key, which is shared by the router and the page script.
ShellBuilder::ShellBuilder() : key_(make_bridge_key()) {}

ShellBuilder& ShellBuilder::link_opener(LinkOpener opener) {
  opener_ = std::move(opener);
  return *this;
}

ShellBuilder& ShellBuilder::on_setup(std::function<void()> hook) {
  setup_ = std::move(hook);
  return *this;
}

ShellBuilder& ShellBuilder::command_handler(CommandHandler handler) {
  handler_ = std::move(handler);
  return *this;
}

ShellBuilder& ShellBuilder::data_dir(std::filesystem::path dir) {
  data_dir_ = std::move(dir);
  return *this;
}

ShellBuilder& ShellBuilder::download_dir(std::filesystem::path dir) {
  download_dir_ = std::move(dir);
  return *this;
}

ShellBuilder& ShellBuilder::page_source(PageSource source) {
  pages_ = std::move(source);
  return *this;
}

ShellBuilder& ShellBuilder::rendering(Rendering choice) {
  rendering_ = choice;
  return *this;
}

std::unique_ptr<Application> ShellBuilder::build(const AppConfig& config) {
  if (!gtk_init_check(nullptr, nullptr)) throw ShellError("no se pudo abrir la pantalla (GTK)");
  // Recorded only after GTK has started; the builder is moved into the application, so it is left
  // empty.
  mark_main_thread();
  return std::make_unique<Application>(std::move(*this), config);
}

Application::Application(ShellBuilder builder, const AppConfig& config)
    : builder_(std::move(builder)),
      main_label_(config.main_window.label) {
  main_options_.label = main_label_;
  main_options_.url = main_window_address(config.main_window.page);
  main_options_.title = std::string(config.main_window.title);
  main_options_.width = config.main_window.width;
  main_options_.height = config.main_window.height;
  main_options_.min_width = config.main_window.min_width;
  main_options_.min_height = config.main_window.min_height;
  main_options_.recovered_script = kRecoveredPageScript;
  // Without page_source(), pages come from the embedded table.
  if (!builder_.pages_) builder_.pages_ = [](std::string_view path) { return find_page(path); };
}

Application::~Application() = default;

Windows& Application::windows() {
  if (!parts_ || !parts_->windows) throw ShellError("the application has not started");
  return *parts_->windows;
}

// False before start(), once the main window is gone, and while its view has no address yet.
bool Application::main_page_is_app() const {
  WebKitWebView* view = parts_ && parts_->windows ? parts_->windows->web_view(main_label_) : nullptr;
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  return uri && is_app_page(uri);
}

Windows::PolicyAnswer Application::decide_main_navigation(const std::string& uri, bool new_window,
                                                          bool user_gesture) const {
  using Answer = Windows::PolicyAnswer;
  switch (main_window_navigation(uri, new_window, user_gesture)) {
    case NavigationVerdict::allow:
      return Answer::go;
    case NavigationVerdict::open_externally:
      // The opener's error is dropped here; the navigation stops either way.
      if (builder_.opener_) builder_.opener_->open(uri);  // a refused address is simply not opened
      return Answer::stop;
    case NavigationVerdict::download:
      // A download is only honoured while the main window shows one of the app's pages.
      return main_page_is_app() ? Answer::download : Answer::stop;
    case NavigationVerdict::refuse:
      return Answer::stop;
  }
  // Reached only by a verdict outside the listed ones.
  return Answer::stop;
}

bool Application::allows_download(WebKitWebView* view, const std::string& uri) const {
  const WebKitWebView* main = parts_ && parts_->windows ? parts_->windows->web_view(main_label_) : nullptr;
  // Only the main window's view counts, only while it shows an app page, and only for app content
  // or app pages.
  return view && view == main && main_page_is_app() && (is_app_content(uri) || is_app_page(uri));
}

void Application::start() {
  if (parts_) throw ShellError("the application has already started");
  // Looking at the GL driver may take a while: it runs beside the set-up, and is waited for no
  // longer than its limit from now; without its answer the engine keeps its default painting.
  std::optional<GlRendererLook> renderer;
  const auto renderer_deadline = std::chrono::steady_clock::now() + kGlLookLimit;
  // The look at the GL driver runs beside the set-up, and only when rendering is automatic.
  if (builder_.rendering_ == Rendering::automatic) renderer.emplace(gl_devices(), egl_driver_name);
  // Commands are served on this thread, so none can arrive before the set-up has finished.
  if (builder_.setup_) builder_.setup_();
  bool cpu = builder_.rendering_ == Rendering::cpu;
  // The deadline was taken before the set-up ran, so time spent in the set-up counts against
  // kGlLookLimit.
  if (renderer) cpu = renderer->wait_until(renderer_deadline) == GlRenderer::software;
  // Before the first page process starts: they take the setting from our environment.
  if (cpu) setenv(kCpuPaintingVariable, "1", 0);
  const char* painting = std::getenv(kCpuPaintingVariable);
  // This reads back what the page processes will see: a user's "0" means GPU even when CPU was
  // chosen, and any other set value means CPU.
  cpu_painting_ = painting && std::string_view(painting) != "0";

  parts_ = std::make_unique<Parts>();
  const std::filesystem::path data = builder_.data_dir_ ? *builder_.data_dir_ : data_folder();
  parts_->context = make_web_context(data);
  parts_->windows = std::make_unique<Windows>(parts_->context.get());
  parts_->downloads = std::make_unique<DownloadSaver>(
      parts_->context.get(), builder_.download_dir_ ? *builder_.download_dir_ : default_download_folder(),
      [this](WebKitWebView* view, const std::string& uri) { return allows_download(view, uri); });
  parts_->loop = g_main_loop_new(nullptr, FALSE);
  parts_->windows->on_last_closed([loop = parts_->loop] { g_main_loop_quit(loop); });

  // App pages are served only to the main window's view.
  serve_app_pages(parts_->context.get(), builder_.pages_, [this](WebKitWebView* view) {
    return view && parts_ && parts_->windows && view == parts_->windows->web_view(main_label_);
  });

  auto router = std::make_unique<BridgeRouter>(builder_.key_, main_label_, builder_.handler_);
  std::string page_script = bridge_page_script(builder_.key_);
  if (builder_.opener_) {
    router->add_operation("opener:open", [this](const nlohmann::json& args, Reply reply) {
      // The arguments must be an object with a string "url": {"url": 5}, [] and {} are all
      // rejected.
      const auto url = args.is_object() ? args.find("url") : args.end();
      if (!args.is_object() || url == args.end() || !url->is_string()) {
        reply.reject("invalid args `url` for command `opener:open`: expected a string");
        return;
      }
      // open() gives an error message on failure, which becomes the rejection.
      if (auto error = builder_.opener_->open(url->get<std::string>())) {
        reply.reject(std::move(*error));
      } else {
        reply.resolve("null");
      }
    });
    page_script += LinkOpener::page_script();
  }
  // The bridge reaches the page only while the main window shows an app page; the page life goes
  // empty once that window is gone.
  parts_->bridge = std::make_unique<BridgeChannel>(
      std::move(router), page_script, [this] { return main_page_is_app(); },
      [this] { return parts_ && parts_->windows ? parts_->windows->page_life(main_label_) : std::weak_ptr<const PageLife>(); });

  set_default_icons();
  Windows::Extras extras;
  // Sharing the bridge's content manager also makes the main window see requests for new windows.
  extras.content_manager = parts_->bridge->content_manager();
  extras.policy = [this](const std::string& uri, bool new_window, bool user_gesture) {
    return decide_main_navigation(uri, new_window, user_gesture);
  };
  // parts_ is already set by now, so a start() that failed cannot be tried again.
  if (auto error = parts_->windows->build(main_options_, extras)) throw ShellError(*error);
}

void Application::run_loop() {
  if (!parts_ || !parts_->windows) throw ShellError("the application has not started");
  // With no window open, nothing would ever call the last-closed hook, so the loop is not run.
  if (parts_->windows->count() == 0) return;
  g_main_loop_run(parts_->loop);
}

}  // namespace zelvra
