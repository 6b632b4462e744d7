// The reader window in the real shell: what opening an article records, when the window is reused
// or rebuilt, its titles, the sign-in window, and what a page shown in it can reach.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <functional>

#include "reader_fixture.h"

namespace zelvra::testing {
namespace {

constexpr const char* kPage =
    "<!doctype html><html lang=\"es\"><head><title>Nota</title></head>"
    "<body><article><p>Texto de la nota principal del diario.</p></article></body></html>";

GtkWindow* toplevel(Application& app, const char* label) {
  WebKitWebView* view = app.windows().web_view(label);
  return view ? GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))) : nullptr;
}

class ReaderWindowTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    sql("INSERT INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad, "
        "propiedad, propietario, sitio_web, rss_urls_json, redes_json, tiene_paywall, suscrito, favorito, activo, "
        "descripcion, fuente_rating) VALUES ('el-diario', 'El Diario', 'ED', 'Chile', 'chile', 'nacional', 'es', "
        "'prensa', 'izquierda', 'alta', 'independiente', 'Dueño', 'http://diario.test', '[]', '{}', 0, 0, 0, 1, "
        "'Un diario.', 'Catálogo')");
    // Recent articles, so the home page's own sync does not purge them.
    sql("INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts) VALUES "
        "('00000000000000a1', 'el-diario', 'Uno', 'B', 'http://diario.test/uno', unixepoch(), unixepoch()), "
        "('00000000000000a2', 'el-diario', 'Dos', 'B', 'http://diario.test/dos', unixepoch(), unixepoch())");
    start_reader();
    for (const char* path : {"/uno", "/dos", "/tres", "/login"}) site_->page(path, kPage);
  }

  // Marks the open reader window, to tell it apart from a rebuilt one.
  void mark_reader() { g_object_set_data(G_OBJECT(toplevel(*app_, kReader)), "marca", GINT_TO_POINTER(1)); }
  bool reader_is_marked() {
    GtkWindow* w = toplevel(*app_, kReader);
    return w && g_object_get_data(G_OBJECT(w), "marca") != nullptr;
  }
};

TEST_F(ReaderWindowTest, OpeningAnArticleRecordsTheReadingThenShowsThePage) {
  const PageResult r = open_article("http://diario.test/uno", "Uno", "el-diario", false);
  ASSERT_TRUE(r.ok) << r.value;
  EXPECT_TRUE(r.value.is_null());
  ASSERT_TRUE(reader_at("http://diario.test/uno"));
  EXPECT_EQ(text_of("SELECT medio_slug || '|' || sesgo || '|' || articulo_url FROM lecturas"),
            "el-diario|izquierda|http://diario.test/uno");
  EXPECT_EQ(text_of("SELECT CAST(leido AS TEXT) FROM articulos WHERE id = '00000000000000a1'"), "1");

  GtkWindow* window = toplevel(*app_, kReader);
  ASSERT_NE(window, nullptr);
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(window, &width, &height);
  EXPECT_EQ(width, 1120);
  EXPECT_EQ(height, 780);
  EXPECT_EQ(reader_title(), "Lector Zelvra · 🛡️ · Uno");

  // Without the outlet: the page opens, nothing is recorded or marked read.
  ASSERT_TRUE(open_article("http://diario.test/dos", "Dos", nullptr, false).ok);
  ASSERT_TRUE(reader_at("http://diario.test/dos"));
  EXPECT_EQ(text_of("SELECT CAST(COUNT(*) AS TEXT) FROM lecturas"), "1");
  EXPECT_EQ(text_of("SELECT CAST(leido AS TEXT) FROM articulos WHERE id = '00000000000000a2'"), "0");
}

TEST_F(ReaderWindowTest, ReusedForTheSameOptionsRebuiltForOthersNeverTwo) {
  ASSERT_TRUE(open_article("http://diario.test/uno", "Uno", nullptr, false).ok);
  ASSERT_TRUE(reader_at("http://diario.test/uno"));
  mark_reader();

  // Same options: the same window, with the new title and page.
  const std::string long_title(70, 'x');
  ASSERT_TRUE(open_article("http://diario.test/dos", long_title, nullptr, false).ok);
  ASSERT_TRUE(reader_at("http://diario.test/dos"));
  EXPECT_TRUE(reader_is_marked());
  EXPECT_EQ(reader_title(), "Lector Zelvra · 🛡️ · " + std::string(64, 'x'));
  EXPECT_EQ(app_->windows().count(), 2u);

  // Translated: other options, so a new window.
  ASSERT_TRUE(open_article("http://diario.test/tres", "Tres", nullptr, true).ok);
  ASSERT_TRUE(reader_at("http://diario.test/tres"));
  EXPECT_FALSE(reader_is_marked());
  EXPECT_EQ(reader_title(), "Lector Zelvra (Traducido ES) · Tres");
  EXPECT_EQ(app_->windows().count(), 2u);

  // A sign-in window replaces the reader; a second one, for another outlet, reuses it.
  ASSERT_TRUE(open_login("http://diario.test/login", "El Diario").ok);
  ASSERT_TRUE(reader_at("http://diario.test/login"));
  EXPECT_EQ(reader_title(), "Iniciar sesión en El Diario (sesión guardada localmente)");
  mark_reader();
  ASSERT_TRUE(open_login("http://radio.test/login", "Radio Uno").ok);
  ASSERT_TRUE(reader_at("http://radio.test/login"));
  EXPECT_TRUE(reader_is_marked());
  EXPECT_EQ(reader_title(), "Iniciar sesión en Radio Uno (sesión guardada localmente)");
  EXPECT_EQ(app_->windows().count(), 2u);

  // Closed by the user: the next opening with the same options builds a new window.
  app_->windows().close(kReader);
  ASSERT_TRUE(pump_until([&] { return !app_->windows().exists(kReader); }));
  ASSERT_TRUE(open_login("http://radio.test/login", "Radio Uno").ok);
  ASSERT_TRUE(reader_at("http://radio.test/login"));
  EXPECT_FALSE(reader_is_marked());
}

TEST_F(ReaderWindowTest, OnlyHttpAndHttpsAddresses) {
  struct Case {
    std::string url;
    std::string error;  // empty: opens, showing `shown`
    std::string shown;
  };
  const Case cases[] = {
      {"ftp://diario.test/uno", "Solo se permiten enlaces http/https", ""},
      {"zelvra://localhost/", "Solo se permiten enlaces http/https", ""},
      {"javascript:alert(1)", "Solo se permiten enlaces http/https", ""},
      {"file:///etc/passwd", "Solo se permiten enlaces http/https", ""},
      {"diario.test/uno", "URL inválida: relative URL without a base", ""},
      {"http://dia rio.test/", "URL inválida: invalid URL", ""},
      {"HTTP://DIARIO.TEST/uno", "", "http://diario.test/uno"},
  };
  for (const auto& c : cases) {
    const std::string key_before = READER_CONFIG_KEY.get();
    const PageResult r = open_article(c.url, "Nota", nullptr, false);
    if (c.error.empty()) {
      ASSERT_TRUE(r.ok) << c.url << ": " << r.value;
      ASSERT_TRUE(reader_at(c.shown)) << c.url;
    } else {
      EXPECT_FALSE(r.ok) << c.url;
      EXPECT_EQ(r.value, c.error) << c.url;
      EXPECT_EQ(READER_CONFIG_KEY.get(), key_before) << c.url;
      EXPECT_FALSE(app_->windows().exists(kReader)) << c.url;
    }
  }
}

TEST_F(ReaderWindowTest, EveryAddressTheParserAcceptsOpensAsParsedBuiltOrReused) {
  // Percent escapes that are not UTF-8 (older Latin-1 sites) and a stray "%" stand as written;
  // what the parser does change (host case, a space) is what the window shows and asks for.
  struct Case {
    std::string url;
    std::string shown;    // the parsed address
    std::string request;  // what the site receives
    std::string title;    // of the page served there
  };
  const Case cases[] = {
      {"http://diario.test/noticia.php?t=Espa%F1a", "http://diario.test/noticia.php?t=Espa%F1a",
       "diario.test/noticia.php?t=Espa%F1a", "Noticia"},
      {"http://diario.test/ipc-0.5%-marzo", "http://diario.test/ipc-0.5%-marzo", "diario.test/ipc-0.5%-marzo", "IPC"},
      {"http://diario.test/buscar?q=100%", "http://diario.test/buscar?q=100%", "diario.test/buscar?q=100%", "Buscar"},
      {"http://Diario.TEST/buscar?q=100% cierto", "http://diario.test/buscar?q=100%%20cierto",
       "diario.test/buscar?q=100%%20cierto", "Buscar"},
  };
  for (const auto& c : cases) {
    const std::string path = c.request.substr(c.request.find('/'), c.request.find('?') - c.request.find('/'));
    site_->page(path, "<!doctype html><html><head><title>" + c.title + "</title></head><body>x</body></html>");
  }
  const auto shows = [&](const std::string& where, const std::string& title) {
    if (!reader_at(where)) return false;
    return in_reader("return [location.href, document.title];") == nlohmann::json({where, title});
  };
  const auto requested = [&](const std::string& request) {
    const auto all = site_->requests();
    return std::find(all.begin(), all.end(), request) != all.end();
  };
  using Open = std::function<PageResult(const std::string&)>;
  const std::pair<const char*, Open> openers[] = {
      {"open_reader", [&](const std::string& url) { return open_article(url, "Nota", "el-diario", false); }},
      {"open_outlet_login", [&](const std::string& url) { return open_login(url, "El Diario"); }},
  };
  for (const auto& [command, open] : openers) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command) + " " + c.url);
      // Built: no reader window is open.
      if (app_->windows().exists(kReader)) {
        app_->windows().close(kReader);
        ASSERT_TRUE(pump_until([&] { return !app_->windows().exists(kReader); }));
      }
      const PageResult built = open(c.url);
      ASSERT_TRUE(built.ok) << built.value;
      ASSERT_TRUE(shows(c.shown, c.title));
      EXPECT_TRUE(requested(c.request));

      // Reused: the open window goes elsewhere, then back to the address.
      mark_reader();
      ASSERT_TRUE(open("http://diario.test/uno").ok);
      ASSERT_TRUE(shows("http://diario.test/uno", "Nota"));
      const PageResult reused = open(c.url);
      ASSERT_TRUE(reused.ok) << reused.value;
      ASSERT_TRUE(shows(c.shown, c.title));
      EXPECT_TRUE(reader_is_marked());
    }
  }
  // Every article opening was recorded with the address as the page gave it.
  EXPECT_EQ(text_of("SELECT CAST(COUNT(*) AS TEXT) FROM lecturas WHERE articulo_url = "
                    "'http://Diario.TEST/buscar?q=100% cierto'"),
            "2");
}

TEST_F(ReaderWindowTest, SignInWindowInjectsNothing) {
  site_->page("/login", "<!doctype html><html lang=\"en\"><head><title>Sign in</title></head><body><main>"
                        "<p>Please sign in to keep reading.</p>"
                        "<iframe id=\"ad\" src=\"http://ads.test/x?doubleclick.net\"></iframe></main></body></html>");
  ASSERT_TRUE(open_login("http://diario.test/login", "El Diario").ok);
  ASSERT_TRUE(reader_at("http://diario.test/login"));
  const auto probe = in_reader(R"(
    await new Promise((r) => setTimeout(r, 300));
    return {
      bar: !!document.getElementById('zelvra-tr-bar'),
      init: typeof window.__zelvraTrInit,
      apply: typeof window.__zelvraApplyTr,
      style: !!document.getElementById('zelvra-adblock-css'),
      ad: !!document.getElementById('ad'),
    };)");
  EXPECT_EQ(probe, nlohmann::json({{"bar", false}, {"init", "undefined"}, {"apply", "undefined"}, {"style", false},
                                   {"ad", true}}));
}

// What the reader injected into the page it shows, after a moment for the scripts to run.
constexpr const char* kInjected = R"(
    await new Promise((r) => setTimeout(r, 300));
    return {
      path: location.pathname,
      bar: !!document.getElementById('zelvra-tr-bar'),
      style: !!document.getElementById('zelvra-adblock-css'),
      recovered: typeof window.__zelvraRecuperada,
    };)";

TEST_F(ReaderWindowTest, ReaderAndSignInWindowsComeBackWhenTheirPageProcessEnds) {
  // A page in English, where the translation bar shows.
  site_->page("/news", "<!doctype html><html lang=\"en\"><head><title>News</title></head>"
                       "<body><article><p>The main story of the day in the paper.</p></article></body></html>");
  ASSERT_TRUE(open_article("http://diario.test/news", "Uno", "el-diario", false).ok);
  ASSERT_TRUE(reader_at("http://diario.test/news"));
  const nlohmann::json article = {{"path", "/news"}, {"bar", true}, {"style", true}, {"recovered", "undefined"}};
  ASSERT_EQ(in_reader(kInjected), article);
  ASSERT_TRUE(end_page_process(kReader));
  EXPECT_FALSE(app_->windows().showing_failure(kReader));
  ASSERT_TRUE(reader_at("http://diario.test/news"));
  EXPECT_EQ(in_reader(kInjected), article);  // ad blocking and the translation bar as before
  EXPECT_EQ(reader_title(), "Lector Zelvra · 🛡️ · Uno");

  ASSERT_TRUE(open_login("http://diario.test/login", "El Diario").ok);
  ASSERT_TRUE(reader_at("http://diario.test/login"));
  ASSERT_TRUE(end_page_process(kReader));
  ASSERT_TRUE(reader_at("http://diario.test/login"));
  EXPECT_EQ(in_reader(kInjected),
            nlohmann::json({{"path", "/login"}, {"bar", false}, {"style", false}, {"recovered", "undefined"}}));
}

TEST_F(ReaderWindowTest, PageInTheReaderReachesNeitherCommandsNorAppPages) {
  ASSERT_TRUE(open_article("http://diario.test/uno", "Uno", nullptr, false).ok);
  ASSERT_TRUE(reader_at("http://diario.test/uno"));
  const auto probe = in_reader(R"(
    const handlers = window.webkit && window.webkit.messageHandlers;
    let fetched = 'no';
    try {
      const r = await fetch('zelvra://localhost/');
      fetched = 'status ' + r.status + ' ' + (await r.text()).slice(0, 40);
    } catch (e) {
      fetched = 'no';
    }
    return {
      shell: typeof window.__ZELVRA__,
      handler: typeof (handlers && handlers.zelvra),
      fetched,
    };)");
  EXPECT_EQ(probe, nlohmann::json({{"shell", "undefined"}, {"handler", "undefined"}, {"fetched", "no"}}));

  // Navigating the reader to the app's pages, in a frame or at the top, goes nowhere.
  in_reader(R"(
    const frame = document.createElement('iframe');
    frame.id = 'app';
    frame.src = 'zelvra://localhost/';
    document.body.appendChild(frame);
    location.href = 'zelvra://localhost/';
    return null;)");
  pump_until([] { return false; }, std::chrono::seconds(1));
  ASSERT_TRUE(reader_at("http://diario.test/uno"));
  const auto after = in_reader(R"(
    const frame = document.getElementById('app');
    let inside = 'unreadable';
    try { inside = frame.contentDocument ? frame.contentDocument.body.innerText : 'none'; } catch (e) {}
    return { shell: typeof window.__ZELVRA__, inside: inside.slice(0, 40) };)");
  EXPECT_EQ(after.at("shell"), "undefined");
  EXPECT_EQ(after.at("inside").get<std::string>().find("Zelvra"), std::string::npos) << after;
}

}  // namespace
}  // namespace zelvra::testing
