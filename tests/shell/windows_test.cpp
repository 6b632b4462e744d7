// Windows of the real shell: the registry, the main window's navigation rules and the link opener's
// page script, and the end of the event loop.
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

// A loopback web server on the main loop, standing in for an outlet's site.
class LoopbackSite {
 public:
  // Binds the server to a local IPv4 port of port 0, so the system picks a free one. A null path
  // sends every request to `on_request`. Failure to listen throws with the GLib error's message.
  LoopbackSite() : server_(adopt_object(soup_server_new(nullptr, nullptr))) {
    soup_server_add_handler(server_.get(), nullptr, on_request, nullptr, nullptr);
    GErrorOut error;
    if (!soup_server_listen_local(server_.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, error.out())) {
      throw std::runtime_error(error.message());
    }
    // The first listening URI becomes the address as text. Tests append paths such as `uno`
    // straight onto it.
    GSList* uris = soup_server_get_uris(server_.get());
    GCharPtr text(g_uri_to_string(static_cast<GUri*>(uris->data)));
    address_ = text.get();
    // The text was copied into `address_` first. The list and every URI in it can then be
    // released.
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  const std::string& address() const { return address_; }

 private:
  // Answers every path with the same small HTML page titled "Diario". The page is static memory,
  // so it is handed over without copying, and `sizeof - 1` leaves out the terminating NUL.
  static void on_request(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer) {
    static const char kPage[] = "<!doctype html><html><head><title>Diario</title></head><body>nota</body></html>";
    soup_server_message_set_status(msg, 200, nullptr);
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_STATIC, kPage, sizeof kPage - 1);
  }
  // Owns the server. Destroying the site drops it, along with its port.
  GObjectPtr<SoupServer> server_;
  std::string address_;
};

// Options of a reader-like window on `url`.
WindowOptions reader_options(const std::string& url) {
  // Every test addresses this window by the label "lector".
  WindowOptions options;
  options.label = "lector";
  options.url = url;
  options.title = "Lector";
  options.width = 640;
  options.height = 480;
  options.min_width = 320;
  options.min_height = 240;
  return options;
}

using WindowsTest = ShellTest;

// With no options, `start` opens only the main window from the configuration, on the app's own
// scheme.
TEST_F(WindowsTest, MainWindowFromTheConfiguration) {
  start();
  Windows& all = app_->windows();
  EXPECT_EQ(all.count(), 1u);
  ASSERT_TRUE(all.exists("main"));
  // The web view's toplevel widget is the GTK window that carries the title.
  auto* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(all.web_view("main"))));
  EXPECT_STREQ(gtk_window_get_title(window), "Zelvra — Cobertura, Sesgo y Factualidad");
  EXPECT_STREQ(webkit_web_view_get_uri(all.web_view("main")), "zelvra://localhost/");
}

// A second window runs the page script given in `init_script`. It gets neither the `__ZELVRA__`
// object nor the `zelvra` message handler.
TEST_F(WindowsTest, SecondWindowGetsItsScriptButNoBridge) {
  start();
  LoopbackSite site;
  WindowOptions options = reader_options(site.address());
  options.init_script = "window.__marca = 'inyectado';";
  // `build` returns nothing on success and an error text on failure, as the refused address below
  // shows.
  ASSERT_EQ(app_->windows().build(options), std::nullopt);
  ASSERT_TRUE(wait_for_load("lector"));
  // The label argument runs the script in the reader window instead of the main one.
  const auto probe = run_script(R"(
    const handlers = window.webkit && window.webkit.messageHandlers;
    return {
      title: document.title,
      marca: window.__marca || null,
      shell: typeof window.__ZELVRA__,
      handler: typeof (handlers && handlers.zelvra),
    };)",
                                "lector");
  EXPECT_EQ(probe.at("title"), "Diario");
  EXPECT_EQ(probe.at("marca"), "inyectado");
  EXPECT_EQ(probe.at("shell"), "undefined");
  EXPECT_EQ(probe.at("handler"), "undefined");

  // The registry's own evaluation, as the reader's translation bar uses it.
  std::optional<std::pair<bool, std::string>> evaluated;
  // The callback gets a success flag and the result as JSON text, which is why the expected string
  // keeps its quotes.
  ASSERT_TRUE(app_->windows().evaluate("lector", "document.title + ' · ' + window.__marca",
                                       [&](bool ok, std::string result) { evaluated.emplace(ok, result); }));
  ASSERT_TRUE(pump_until([&] { return evaluated.has_value(); }));
  EXPECT_EQ(*evaluated, std::make_pair(true, std::string(R"("Diario · inyectado")")));
  // An unknown label is refused at once with false.
  EXPECT_FALSE(app_->windows().evaluate("nadie", "1"));

  // One window per label.
  EXPECT_NE(app_->windows().build(options), std::nullopt);
  EXPECT_EQ(app_->windows().count(), 2u);
}

// The hook sees every address its window is about to load, starting with the first one. Returning
// false cancels that navigation.
TEST_F(WindowsTest, NavigationHookDecidesForItsWindow) {
  start();
  LoopbackSite site;
  std::vector<std::string> seen;
  WindowOptions options = reader_options(site.address() + "uno");
  options.on_navigation = [&](const std::string& uri) {
    seen.push_back(uri);
    return uri.find("bloqueado") == std::string::npos;
  };
  ASSERT_EQ(app_->windows().build(options), std::nullopt);
  ASSERT_TRUE(wait_for_load("lector"));
  const auto where = [&] { return run_script("return location.href;", "lector").get<std::string>(); };
  // The hook refuses this one. After two calls the reader is still on `uno`.
  app_->windows().navigate("lector", site.address() + "bloqueado");
  ASSERT_TRUE(pump_until([&] { return seen.size() == 2; }));
  ASSERT_TRUE(wait_for_load("lector"));
  EXPECT_EQ(where(), site.address() + "uno");
  // An allowed navigation goes through and is the hook's third call.
  ASSERT_TRUE(loads_after("lector", [&] { app_->windows().navigate("lector", site.address() + "dos"); }));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(where(), site.address() + "dos");
  EXPECT_EQ(seen, (std::vector<std::string>{site.address() + "uno", site.address() + "bloqueado",
                                             site.address() + "dos"}));

  // An address the URL parser refuses goes nowhere, navigated or built.
  EXPECT_FALSE(app_->windows().navigate("lector", "http://dia rio.test/"));
  // The same refused address, now as a new window's start page, fails the build with this text and
  // registers nothing.
  WindowOptions refused = reader_options("http://dia rio.test/");
  refused.label = "otro";
  EXPECT_EQ(app_->windows().build(refused), "invalid address: http://dia rio.test/");
  EXPECT_FALSE(app_->windows().exists("otro"));
  // Runs the loop for a full second so any late navigation would reach the hook or the page before
  // the counts are checked.
  pump_until([] { return false; }, std::chrono::seconds(1));
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(where(), site.address() + "dos");
}

// Outside links go to the launcher, which the harness records through `launched()`. The main
// window keeps its page, and no window is added.
TEST_F(WindowsTest, ExternalLinksLeaveThroughTheOpener) {
  start();
  // A target="_blank" link goes to the opener and the page stays; a navigation of the page itself
  // to an outside address does the same; other schemes go nowhere.
  run_script(R"(
    const click = (href, target) => {
      const a = document.createElement('a');
      a.href = href;
      if (target) a.target = target;
      a.textContent = 'x';
      document.body.appendChild(a);
      a.click();
      a.remove();
    };
    click('https://www.biobiochile.cl/noticia', '_blank');
    click('tel:56222222222', '_blank');
    click('file:///etc/passwd', '_blank');
    return null;)");
  // Of the three `_blank` links, only the https and tel ones reach the opener. The exact list is
  // checked at the end.
  ASSERT_TRUE(pump_until([&] { return launched().size() >= 2; }));
  run_script("location.href = 'https://www.emol.com/'; return null;");
  ASSERT_TRUE(pump_until([&] { return launched().size() >= 3; }));
  // An ftp address is refused outright. The relative `/guia/` that follows stays inside the app's
  // scheme.
  run_script("location.href = 'ftp://ejemplo.cl/archivo'; return null;");
  run_script("location.href = '/guia/'; return null;");
  // Waiting for `/guia/` also gives the earlier ftp navigation its turn. The launcher list checked
  // below then includes any effect it had.
  ASSERT_TRUE(pump_until([&] {
    const char* uri = webkit_web_view_get_uri(app_->windows().web_view("main"));
    return uri && std::string(uri) == "zelvra://localhost/guia/";
  }));
  ASSERT_TRUE(wait_for_load("main"));
  EXPECT_EQ(run_script("return location.href;"), "zelvra://localhost/guia/");
  EXPECT_EQ(launched(), (std::vector<std::string>{"https://www.biobiochile.cl/noticia", "tel:56222222222",
                                                  "https://www.emol.com/"}));
  EXPECT_EQ(app_->windows().count(), 1u);
}

// The event loop keeps running while any window is open. It returns once the last one closes.
TEST_F(WindowsTest, LoopEndsWhenTheLastWindowCloses) {
  start();
  LoopbackSite site;
  ASSERT_EQ(app_->windows().build(reader_options(site.address())), std::nullopt);

  // Closing the main window leaves the loop running for the reader; closing that ends it.
  Windows& all = app_->windows();
  all.close("main");
  ASSERT_TRUE(pump_until([&] { return !all.exists("main"); }));
  // The reader's close is queued as a one-shot idle callback, so it runs only once `run_loop` is
  // spinning.
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) -> gboolean {
        auto* w = static_cast<Windows*>(data);
        w->close("lector");
        return G_SOURCE_REMOVE;
      },
      &all, nullptr);
  app_->run_loop();  // returns only once the reader window is gone
  EXPECT_EQ(all.count(), 0u);
  EXPECT_FALSE(all.exists("lector"));
}

}  // namespace
}  // namespace zelvra::testing
