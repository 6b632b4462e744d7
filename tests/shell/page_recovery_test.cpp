// A window whose page process ends comes back: the rule that stops a reload loop, the choice of
// drawing without GL, and the real shell losing the main window's page process (killed, or ended
// through WebKit) at a route other than the front page, again and again until the failure panel;
// the history as it was after the reload, a navigation asked for meanwhile winning over it, and
// the page's notice only where the page came back.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "shell/failure_panel.h"
#include "shell/gl_renderer.h"
#include "shell/page_recovery.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

using std::chrono::seconds;

TEST(PageRecoveryRule, ReloadsUntilTheThirdEndWithinAMinute) {
  struct Case {
    const char* name;
    std::vector<int> ends;  // seconds after the first end
    PageRecovery::Action last;
  };
  const Case cases[] = {
      {"one end", {0}, PageRecovery::Action::reload},
      {"two ends", {0, 5}, PageRecovery::Action::reload},
      {"three within a minute", {0, 5, 59}, PageRecovery::Action::give_up},
      {"three over more than a minute", {0, 5, 60}, PageRecovery::Action::reload},
      {"old ends forgotten", {0, 100, 130}, PageRecovery::Action::reload},
      {"a burst after a quiet spell", {0, 100, 101, 102}, PageRecovery::Action::give_up},
  };
  for (const auto& c : cases) {
    PageRecovery recovery;
    const auto start = PageRecovery::Clock::time_point{} + std::chrono::hours(1);
    std::optional<PageRecovery::Action> last;
    for (int at : c.ends) last = recovery.after_end(start + seconds(at));
    EXPECT_EQ(last, c.last) << c.name;
  }
}

TEST(PageRecoveryRule, RetryStartsAfresh) {
  PageRecovery recovery;
  const auto t = PageRecovery::Clock::time_point{} + std::chrono::hours(1);
  recovery.after_end(t);
  recovery.after_end(t + seconds(1));
  ASSERT_EQ(recovery.after_end(t + seconds(2)), PageRecovery::Action::give_up);
  recovery.reset();
  EXPECT_EQ(recovery.after_end(t + seconds(3)), PageRecovery::Action::reload);
  EXPECT_EQ(recovery.after_end(t + seconds(4)), PageRecovery::Action::reload);
  EXPECT_EQ(recovery.after_end(t + seconds(5)), PageRecovery::Action::give_up);
}

TEST(GlRendererChoice, SoftwareWithoutADeviceOrWithMesasSoftwareDrivers) {
  struct Case {
    bool device;
    std::optional<std::string_view> driver;
    GlRenderer expected;
  };
  const Case cases[] = {
      {false, std::nullopt, GlRenderer::software},
      {false, "iris", GlRenderer::software},  // no device: whatever EGL says, nothing draws in hardware
      {true, "swrast", GlRenderer::software},
      {true, "kms_swrast", GlRenderer::software},
      {true, "iris", GlRenderer::hardware},
      {true, "radeonsi", GlRenderer::hardware},
      {true, "virtio_gpu", GlRenderer::hardware},
      {true, std::nullopt, GlRenderer::hardware},  // a driver that does not tell (not Mesa)
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_gl_renderer(c.device, c.driver), c.expected)
        << c.device << " " << (c.driver ? *c.driver : "(none)");
  }
}

// Finds the first button with `label` under `widget`.
GtkWidget* find_button(GtkWidget* widget, const char* label) {
  if (GTK_IS_BUTTON(widget)) {
    const char* text = gtk_button_get_label(GTK_BUTTON(widget));
    if (text && std::string_view(text) == label) return widget;
  }
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  GtkWidget* found = nullptr;
  for (GList* l = children; l && !found; l = l->next) found = find_button(GTK_WIDGET(l->data), label);
  g_list_free(children);
  return found;
}

class PageRecoveryTest : public ShellTest {
 protected:
  // "ping" answers at once; "esperar" keeps its reply until the test answers it.
  void start_main() {
    start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
      if (name == "ping") {
        reply.resolve("\"pong\"");
        return true;
      }
      if (name == "esperar") {
        std::lock_guard lock(mutex_);
        held_.push_back(std::move(reply));
        (void)args;
        return true;
      }
      return false;
    });
  }

  std::size_t held() {
    std::lock_guard lock(mutex_);
    return held_.size();
  }

  // Opens a route through the header's own link, once the page has taken over its links (a click
  // before that would load a new document and end the script), and waits for it.
  std::string follow_header_link(const std::string& href) {
    const nlohmann::json call = {{"href", href}};
    return run_script("const call = " + call.dump() + R"(;
      const selector = `a[href="${call.href}"]`;
      const live = () => {
        const link = document.querySelector(selector);
        return link && Object.keys(link).some((k) => k.startsWith('__reactProps'));
      };
      for (let i = 0; i < 800 && !live(); i++) await new Promise((r) => setTimeout(r, 25));
      document.querySelector(selector).click();
      for (let i = 0; i < 400 && location.pathname !== call.href; i++) await new Promise((r) => setTimeout(r, 25));
      return location.pathname;)").get<std::string>();
  }

  void go_to_stories() { ASSERT_EQ(follow_header_link("/historias/"), "/historias/"); }

  // Where the main window is, whether the page's notice of the reload shows, and a command round trip.
  nlohmann::json main_state() {
    return run_script(R"(
      let aviso = null;
      for (let i = 0; i < 200 && !aviso; i++) {
        aviso = document.querySelector('.toast-text')?.textContent ?? null;
        if (!aviso) await new Promise((r) => setTimeout(r, 25));
      }
      let ping;
      try { ping = await window.__ZELVRA__.invoke('ping', {}); } catch (e) { ping = 'error: ' + e; }
      return { path: location.pathname, aviso, ping };)");
  }

  // The main window's page view and the number of history entries before its current one.
  WebKitWebView* main_view() { return app_->windows().web_view("main"); }
  std::size_t entries_before() {
    GList* back = webkit_back_forward_list_get_back_list(webkit_web_view_get_back_forward_list(main_view()));
    const std::size_t n = g_list_length(back);
    g_list_free(back);
    return n;
  }

  // Presses the header's back arrow once the page has taken it over, and waits until the window has
  // gone back one entry and shows it; returns where it is then.
  std::string press_back() {
    const std::size_t before = entries_before();
    run_script(R"(
      const live = () => {
        const button = document.querySelector('.back-btn');
        return button && Object.keys(button).some((k) => k.startsWith('__reactProps'));
      };
      for (let i = 0; i < 800 && !live(); i++) await new Promise((r) => setTimeout(r, 25));
      setTimeout(() => document.querySelector('.back-btn').click(), 0);
      return null;)");
    if (!pump_until([&] { return entries_before() + 1 == before; }, seconds(30))) return "(no se movió)";
    if (!wait_for_load("main")) return "(no cargó)";
    return run_script(R"(
      for (let i = 0; i < 400 && document.readyState !== 'complete'; i++) await new Promise((r) => setTimeout(r, 25));
      return location.pathname;)").get<std::string>();
  }

  // Waits until the main window has loaded `uri` and nothing else is loading.
  bool wait_for_main_at(const std::string& uri) {
    return pump_until([&] {
      const char* now = webkit_web_view_get_uri(main_view());
      return now && now == uri && !webkit_web_view_is_loading(main_view());
    });
  }

  // Where the main window is and whether its document got the mark of a page that came back.
  nlohmann::json main_mark() {
    return run_script("return { path: location.pathname, marca: '__zelvraRecuperada' in window };");
  }

  std::vector<Reply> held_;
};

constexpr const char* kNotice = "La vista se volvió a cargar tras un fallo del motor de páginas.";

TEST_F(PageRecoveryTest, MainWindowComesBackAtItsRouteAndSaysSo) {
  start_main();
  go_to_stories();
  const auto first = app_->windows().page_life("main");

  ASSERT_TRUE(end_page_process("main", /*kill=*/true));  // as a crash of the rasteriser would
  EXPECT_TRUE(first.expired());
  EXPECT_FALSE(app_->windows().showing_failure("main"));
  EXPECT_STREQ(webkit_web_view_get_uri(app_->windows().web_view("main")), "zelvra://localhost/historias/");
  EXPECT_EQ(main_state(), nlohmann::json({{"path", "/historias/"}, {"aviso", kNotice}, {"ping", "pong"}}));

  // The header's links work again, and a later ordinary load says nothing.
  EXPECT_EQ(follow_header_link("/punto-ciego/"), "/punto-ciego/");
  ASSERT_TRUE(after_next_load("main", [&] { webkit_web_view_reload(app_->windows().web_view("main")); }));
  const auto quiet = run_script(R"(
    await new Promise((r) => setTimeout(r, 500));
    return { path: location.pathname, aviso: document.querySelector('.toast-text')?.textContent ?? null };)");
  EXPECT_EQ(quiet, nlohmann::json({{"path", "/punto-ciego/"}, {"aviso", nullptr}}));
}

TEST_F(PageRecoveryTest, AnswersMeantForTheLostPageNeverReachTheNewOne) {
  start_main();
  run_script("window.__ZELVRA__.invoke('esperar', {n: 1}).then((v) => { window.__answer = v; }); return null;");
  ASSERT_TRUE(pump_until([&] { return held() == 1; }));

  ASSERT_TRUE(end_page_process("main"));
  run_script("window.__ZELVRA__.invoke('esperar', {n: 2}).then((v) => { window.__answer = v; }); return null;");
  ASSERT_TRUE(pump_until([&] { return held() == 2; }));

  held_[0].resolve("\"para la página perdida\"");
  const auto before = run_script("await new Promise((r) => setTimeout(r, 400)); return window.__answer ?? null;");
  EXPECT_EQ(before, nullptr);

  held_[1].resolve("\"para esta página\"");
  const auto after = run_script(R"(
    for (let i = 0; i < 200 && window.__answer === undefined; i++) await new Promise((r) => setTimeout(r, 25));
    return window.__answer ?? null;)");
  EXPECT_EQ(after, "para esta página");
}

TEST_F(PageRecoveryTest, ThirdEndWithinAMinuteShowsThePanelAndRetryBringsThePageBack) {
  start_main();
  go_to_stories();
  ASSERT_TRUE(end_page_process("main"));
  ASSERT_FALSE(app_->windows().showing_failure("main"));
  ASSERT_TRUE(end_page_process("main"));
  ASSERT_FALSE(app_->windows().showing_failure("main"));
  ASSERT_TRUE(end_page_process("main"));
  ASSERT_TRUE(app_->windows().showing_failure("main"));

  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(app_->windows().web_view("main")));
  GtkWidget* retry = find_button(top, kRetryLabel);
  ASSERT_NE(retry, nullptr);
  EXPECT_TRUE(gtk_widget_is_visible(retry));
  ASSERT_TRUE(after_next_load("main", [&] {
    gtk_button_clicked(GTK_BUTTON(retry));
    EXPECT_FALSE(app_->windows().showing_failure("main"));
  }));
  EXPECT_EQ(main_state(), nlohmann::json({{"path", "/historias/"}, {"aviso", kNotice}, {"ping", "pong"}}));

  // A fresh cycle: the next end reloads again.
  ASSERT_TRUE(end_page_process("main"));
  EXPECT_FALSE(app_->windows().showing_failure("main"));
  EXPECT_EQ(main_state().at("ping"), "pong");
}

// Metodología, then Guía, both through the header's links; then the page process is killed once
// (a reload), or three times and "Reintentar" is pressed. Either way the history is what it was:
// one press of the back arrow goes to Metodología.
class BackAfterReloadTest : public PageRecoveryTest, public ::testing::WithParamInterface<int> {};

TEST_P(BackAfterReloadTest, OnePressGoesToThePageBefore) {
  const int ends = GetParam();
  start_main();
  ASSERT_EQ(follow_header_link("/metodologia/"), "/metodologia/");
  ASSERT_EQ(follow_header_link("/guia/"), "/guia/");
  const auto length = run_script("return history.length;");
  const std::size_t before = entries_before();

  for (int i = 0; i < ends; ++i) ASSERT_TRUE(end_page_process("main", /*kill=*/true));
  if (app_->windows().showing_failure("main")) {
    GtkWidget* retry = find_button(gtk_widget_get_toplevel(GTK_WIDGET(main_view())), kRetryLabel);
    ASSERT_NE(retry, nullptr);
    ASSERT_TRUE(after_next_load("main", [&] { gtk_button_clicked(GTK_BUTTON(retry)); }));
  }
  ASSERT_FALSE(app_->windows().showing_failure("main"));
  EXPECT_EQ(main_state(), nlohmann::json({{"path", "/guia/"}, {"aviso", kNotice}, {"ping", "pong"}}));
  EXPECT_EQ(run_script("return history.length;"), length);
  EXPECT_EQ(entries_before(), before);

  EXPECT_EQ(press_back(), "/metodologia/");
  EXPECT_EQ(main_state().at("ping"), "pong");
}

INSTANTIATE_TEST_SUITE_P(Ends, BackAfterReloadTest, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("OneReload") : std::string("PanelAndRetry");
                         });

// Sends the main window to `uri` from a main-loop turn of its own, as a command on another thread
// does through the main thread, before any reload waiting for an idle main loop.
void navigate_soon(Windows& all, std::string uri) {
  struct Call {
    Windows* all;
    std::string uri;
  };
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        call->all->navigate("main", call->uri);
        return G_SOURCE_REMOVE;
      },
      std::make_unique<Call>(Call{&all, std::move(uri)}).release(),
      [](gpointer data) { std::unique_ptr<Call> owned(static_cast<Call*>(data)); });
}

// The program asks for another page (navigate) around a reload: before the reload has run, or
// once the reloaded document has committed but not finished. The page asked for is the one shown,
// without the mark.
enum class Asked { before_the_reload, once_committed };

class NavigationAroundReloadTest : public PageRecoveryTest, public ::testing::WithParamInterface<Asked> {};

TEST_P(NavigationAroundReloadTest, WinsAndGetsNoNotice) {
  const std::string target = "zelvra://localhost/guia/";
  start_main();
  go_to_stories();
  struct Hook {
    Windows* all;
    const std::string* target;
    bool fired = false;
    void fire() {
      fired = true;
      navigate_soon(*all, *target);
    }
  } hook{&app_->windows(), &target};
  const gulong handler =
      GetParam() == Asked::before_the_reload
          ? g_signal_connect_swapped(main_view(), "web-process-terminated", G_CALLBACK(+[](Hook* h) { h->fire(); }),
                                     &hook)
          : g_signal_connect(main_view(), "load-changed",
                             G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, Hook* h) {
                               if (event == WEBKIT_LOAD_COMMITTED && !h->fired) h->fire();
                             }),
                             &hook);
  webkit_web_view_terminate_web_process(main_view());
  ASSERT_TRUE(pump_until([&] { return hook.fired; }));
  ASSERT_TRUE(wait_for_main_at(target));
  g_signal_handler_disconnect(main_view(), handler);
  EXPECT_FALSE(app_->windows().showing_failure("main"));
  EXPECT_EQ(main_mark(), nlohmann::json({{"path", "/guia/"}, {"marca", false}}));
  // Nothing loads the old page over it afterwards.
  pump_until([] { return false; }, seconds(1));
  EXPECT_STREQ(webkit_web_view_get_uri(main_view()), target.c_str());
}

INSTANTIATE_TEST_SUITE_P(Asked, NavigationAroundReloadTest,
                         ::testing::Values(Asked::before_the_reload, Asked::once_committed),
                         [](const ::testing::TestParamInfo<Asked>& info) {
                           return std::string(info.param == Asked::before_the_reload ? "BeforeTheReload"
                                                                                     : "OnceCommitted");
                         });

// The page process ends while a page the program asked for is on its way: that page is the one
// that comes back (not the one before it). An address the window refused is no such page: the
// page shown then comes back.
TEST_F(PageRecoveryTest, APageAskedForThatHadNotCommittedComesBack) {
  start_main();
  go_to_stories();

  // Refused: an outside address that no click asked for. The page's answer comes after the refusal.
  ASSERT_TRUE(app_->windows().navigate("main", "https://www.emol.com/"));
  ASSERT_EQ(run_script("return location.pathname;"), "/historias/");
  ASSERT_TRUE(end_page_process("main"));
  EXPECT_EQ(main_state(), nlohmann::json({{"path", "/historias/"}, {"aviso", kNotice}, {"ping", "pong"}}));

  // Ended as soon as the load has started, before anything of it committed.
  bool ended = false;
  const gulong handler = g_signal_connect(main_view(), "load-changed",
                                          G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, bool* ended) {
                                            if (event != WEBKIT_LOAD_STARTED || *ended) return;
                                            *ended = true;
                                            webkit_web_view_terminate_web_process(view);
                                          }),
                                          &ended);
  ASSERT_TRUE(app_->windows().navigate("main", "zelvra://localhost/guia/"));
  ASSERT_TRUE(pump_until([&] { return ended; }));
  g_signal_handler_disconnect(main_view(), handler);
  ASSERT_TRUE(wait_for_main_at("zelvra://localhost/guia/"));
  EXPECT_EQ(main_state(), nlohmann::json({{"path", "/guia/"}, {"aviso", kNotice}, {"ping", "pong"}}));
}

// Once the window has given up, no later document is marked as having come back, whatever loads
// next: here the third end comes while the reloaded page is still loading, so the mark meant for
// it is still waiting when the window gives up.
TEST_F(PageRecoveryTest, NoNoticeAfterTheWindowGaveUp) {
  start_main();
  go_to_stories();
  ASSERT_TRUE(end_page_process("main"));
  const gulong handler = g_signal_connect(main_view(), "load-changed",
                                          G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer) {
                                            if (event == WEBKIT_LOAD_COMMITTED) webkit_web_view_terminate_web_process(view);
                                          }),
                                          nullptr);
  webkit_web_view_terminate_web_process(main_view());
  ASSERT_TRUE(pump_until([&] { return app_->windows().showing_failure("main"); }));
  g_signal_handler_disconnect(main_view(), handler);

  // The page behind the panel loads on its own.
  ASSERT_TRUE(loads_after("main", [&] { webkit_web_view_reload(main_view()); }));
  EXPECT_STREQ(webkit_web_view_get_uri(main_view()), "zelvra://localhost/historias/");
  EXPECT_EQ(main_mark(), nlohmann::json({{"path", "/historias/"}, {"marca", false}}));

  // The program asks for another page: it shows, with no notice.
  ASSERT_TRUE(app_->windows().navigate("main", "zelvra://localhost/guia/"));
  ASSERT_TRUE(wait_for_main_at("zelvra://localhost/guia/"));
  EXPECT_FALSE(app_->windows().showing_failure("main"));
  EXPECT_EQ(main_mark(), nlohmann::json({{"path", "/guia/"}, {"marca", false}}));
}

}  // namespace
}  // namespace zelvra::testing
