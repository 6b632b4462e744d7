// Adding an outlet the way a reader does: the sources page's wizard checks a site served on the
// loopback interface, saves it, and the outlet then shows in the directory and on its own page with
// the stories made from its articles. Everything goes through the real shell and dispatcher.
#include <webkit2/webkit2.h>

#include <ctime>
#include <string>
#include <string_view>

#include "loopback_news.h"
#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

// Small page helpers put in front of every script: waiting, finding buttons by their text and
// typing into inputs that the page's framework controls.
constexpr const char* kHelpers = R"(
  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const until = async (fn, ms = 20000) => {
    const end = Date.now() + ms;
    while (Date.now() < end) {
      const v = fn();
      if (v) return v;
      await sleep(100);
    }
    return null;
  };
  const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);
  const type = (el, v) => {
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, v);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const toast = () => (document.querySelector('.toast .toast-text') || {}).textContent || '';
  const body = () => (document.body ? document.body.innerText : '');
)";

class FuentesWizardTest : public ShellTest {
 protected:
  nlohmann::json page(const std::string& body) { return run_script(std::string(kHelpers) + body); }

  // Loads `route` of the embedded pages in the main window and waits until it has loaded. A script
  // never waits across a document change: its answer would be lost with the old document.
  bool open_route(const std::string& route) {
    run_script("location.href = " + nlohmann::json(route).dump() + "; return true;");
    return pump_until([&] {
      WebKitWebView* view = app_->windows().web_view(app_->main_label());
      const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
      return uri && std::string_view(uri).ends_with(route) && !webkit_web_view_is_loading(view);
    });
  }

  test::LoopbackServer site_;
  AppState state_;
};

TEST_F(FuentesWizardTest, AddsAnOutletFromALoopbackSiteAndListsItWithItsArticles) {
  const std::time_t now = std::time(nullptr);
  site_.route("/", test::Answer{.status = 200,
                                .body = "<!doctype html><html lang=\"es\"><head><title>Portada</title>"
                                        "<meta property=\"og:site_name\" content=\"Diario Loopback\">"
                                        "<meta name=\"description\" content=\"Noticias de la costa.\">"
                                        "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">"
                                        "</head><body><h1>Diario Loopback</h1></body></html>",
                                .content_type = "text/html; charset=utf-8"});
  site_.route("/feed.xml",
              rss_answer("<title>Diario Loopback</title><link>" + site_.base() + "</link>",
                         rss_item("Pescadores de la caleta reciben nuevas embarcaciones", site_.url("/nota/1"),
                                  now - 1200) +
                             rss_item("Municipio inaugura el paseo costero tras dos años de obras",
                                      site_.url("/nota/2"), now - 2400)));

  state_.db_path = temp_ / "zelvra.db";
  use_loopback_services(state_, site_);
  {
    auto conn = open_db(state_.db_path);
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(apply_schema(*conn).ok());
  }
  start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
    return dispatch_command(state_, name, args, std::move(reply));
  });

  // The check, from the directory's add panel.
  ASSERT_TRUE(open_route("/fuentes/"));
  const nlohmann::json address = site_.base();
  const auto checked = page("const address = " + address.dump() + R"(;
    // Until the page has hydrated a click does nothing: click until the panel opens.
    const input = await until(() => {
      const field = document.querySelector('input[aria-label="Sitio web, feed RSS o canal de YouTube"]');
      if (!field) (button('+ Agregar medio propio') || { click() {} }).click();
      return field;
    });
    if (!input) return { error: 'no address field' };
    type(input, address);
    const verify = await until(() => { const b = button('🔍 Verificar sitio'); return b && !b.disabled && b; });
    if (!verify) return { error: 'the check button stays disabled', value: input.value };
    verify.click();
    const box = await until(() => document.querySelector('.discover-box'));
    if (!box) return { error: 'no result box', text: body().slice(0, 2000) };
    return {
      box: box.className,
      head: box.querySelector('.discover-head').textContent,
      message: box.querySelector('.discover-msg').textContent,
      name: (document.querySelector('.add-form input') || {}).value || null,
    };)");
  ASSERT_FALSE(checked.contains("error")) << checked.dump();
  EXPECT_EQ(checked.at("box"), "discover-box discover-ok") << checked.dump();
  EXPECT_EQ(checked.at("head"), "✅ Medio compatible · RSS oficial detectado");
  EXPECT_EQ(checked.at("name"), "Diario Loopback");

  // The save, with the form as the check filled it.
  const auto saved = page(R"(
    button('✓ Guardar y cargar sus noticias').click();
    const text = await until(() => toast());
    return { toast: text, panelClosed: !!button('+ Agregar medio propio') };)");
  EXPECT_EQ(saved.at("toast"), "✅ \"Diario Loopback\" guardado con 2 noticias listas para leer.");
  EXPECT_EQ(saved.at("panelClosed"), true);

  // The directory lists it, marked as the reader's own, with its articles of today.
  const auto listed = page(R"(
    const row = await until(() => [...document.querySelectorAll('.source-row')].find(
      (r) => r.querySelector('.source-name').textContent === 'Diario Loopback'));
    if (!row) return { error: 'not listed', text: body().slice(0, 2000) };
    return {
      href: row.querySelector('.source-name').getAttribute('href'),
      sub: row.querySelector('.source-sub').textContent,
      own: row.innerText.includes('★ Medio propio'),
      deletable: !!button('🗑 Eliminar'),
    };)");
  ASSERT_FALSE(listed.contains("error")) << listed.dump();
  EXPECT_EQ(listed.at("href"), "/fuente/?slug=diario-loopback");
  EXPECT_NE(listed.at("sub").get<std::string>().find("· 2 publicaciones"), std::string::npos) << listed.dump();
  EXPECT_EQ(listed.at("own"), true);
  EXPECT_EQ(listed.at("deletable"), true);

  // Its own page shows the stories made from those articles.
  ASSERT_TRUE(open_route("/fuente/?slug=diario-loopback"));
  const auto shown = page(R"(
    const wanted = ['Pescadores de la caleta reciben', 'Municipio inaugura el paseo costero'];
    const ok = await until(() => location.pathname === '/fuente/' && wanted.every((w) => body().includes(w)));
    const heading = [...document.querySelectorAll('h2')].find((h) => h.textContent.startsWith('Historias cubiertas'));
    return { ok: !!ok, heading: heading ? heading.textContent : null, text: ok ? '' : body().slice(0, 2000) };)");
  EXPECT_EQ(shown.at("ok"), true) << shown.dump();
  EXPECT_EQ(shown.at("heading"), "Historias cubiertas recientemente (2)");

  EXPECT_EQ(site_.requests_to("/").size(), 1u);
  EXPECT_GE(site_.requests_to("/feed.xml").size(), 2u);  // the check's probe and the first download

  auto conn = open_db(state_.db_path);
  ASSERT_TRUE(conn.ok());
  auto st = conn->prepare(
      "SELECT fuente_rating, rss_urls_json, youtube_channel_id IS NULL, favorito, "
      "(SELECT COUNT(*) FROM articulos WHERE medio_slug = slug) FROM medios WHERE slug = 'diario-loopback'");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->step().ok());
  EXPECT_EQ(*st->text(0), "Agregado por el usuario");
  EXPECT_EQ(*st->text(1), "[\"" + site_.url("/feed.xml") + "\"]");
  EXPECT_EQ(*st->integer(2), 1);
  EXPECT_EQ(*st->integer(3), 1);
  EXPECT_EQ(*st->integer(4), 2);
}

}  // namespace
}  // namespace zelvra::testing
