// A sync started by the pages themselves, through the real shell and dispatcher, against loopback
// feeds: the home page starts it on an empty database and then shows the stories it made, or, when
// no outlet can be reached, says so and keeps the time of the last real update.
#include <ctime>
#include <string>

#include "loopback_news.h"
#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"
#include "main/setup.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

class SyncPageTest : public ShellTest {
 protected:
  // Creates the database with one active favourite outlet reading `feed_url`, plus `extra_sql`,
  // and starts the shell on it.
  void start_with_outlet(const std::string& feed_url, const std::string& extra_sql = "") {
    state_.db_path = temp_ / "zelvra.db";
    use_loopback_services(state_, feeds_);
    {
      auto conn = open_db(state_.db_path);
      ASSERT_TRUE(conn.ok());
      ASSERT_TRUE(apply_schema(*conn).ok());
      Medio m;
      m.slug = "el-diario";
      m.nombre = "El Diario";
      m.siglas = "ED";
      m.pais = "Chile";
      m.region = "chile";
      m.subregion = "nacional";
      m.idioma = "es";
      m.formato = "prensa";
      m.sesgo = "centro";
      m.factualidad = "alta";
      m.propiedad = "independiente";
      m.propietario = "Dueño";
      m.sitio_web = "https://diario.example";
      m.rss_urls = {feed_url};
      m.favorito = true;
      m.activo = true;
      m.descripcion = "Un diario.";
      m.fuente_rating = "Catálogo";
      ASSERT_TRUE(insert_medio(*conn, m).ok());
      if (!extra_sql.empty()) {
        ASSERT_TRUE(conn->exec(extra_sql.c_str()).ok());
      }
    }
    start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
      return dispatch_command(state_, name, args, std::move(reply));
    });
  }

  // The stored last sync time; "none" when there is no row.
  std::string stored_last_sync() {
    auto conn = open_db(state_.db_path);
    EXPECT_TRUE(conn.ok());
    if (!conn.ok()) return "<open>";
    auto st = conn->prepare("SELECT valor FROM ajustes WHERE clave = 'last_sync_ts'");
    EXPECT_TRUE(st.ok());
    if (!st.ok()) return "<prepare>";
    auto row = st->step();
    if (!row.ok() || !*row) return "none";
    auto v = st->optional_text(0);
    return v.ok() ? v->value_or("null") : "<read>";
  }

  test::LoopbackServer feeds_;
  AppState state_;
};

TEST_F(SyncPageTest, HomePageSyncsAnEmptyDatabaseAndShowsTheNewStories) {
  const std::time_t now = std::time(nullptr);
  feeds_.route("/portada.xml",
               test::Answer{.status = 200,
                            .body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel>"
                                    "<title>Diario</title>" +
                                    rss_item("Temporal de viento deja sin luz a miles de hogares en Valdivia",
                                             "https://diario.example/1", now - 1200) +
                                    rss_item("Cámara despacha el proyecto de ley de presupuesto al Senado",
                                             "https://diario.example/2", now - 2400) +
                                    "</channel></rss>",
                            .content_type = "application/rss+xml"});

  start_with_outlet(feeds_.url("/portada.xml"));

  const auto shown = run_script(R"(
    const wanted = ['Temporal de viento deja sin luz', 'Cámara despacha el proyecto'];
    const deadline = Date.now() + 60000;
    while (Date.now() < deadline) {
      const text = document.body ? document.body.innerText : '';
      if (wanted.every((w) => text.includes(w))) return true;
      await new Promise((r) => setTimeout(r, 200));
    }
    return document.body ? document.body.innerText.slice(0, 2000) : 'no body';)");
  EXPECT_EQ(shown, true);
  EXPECT_EQ(feeds_.requests_to("/portada.xml").size(), 1u);

  EXPECT_NE(stored_last_sync(), "none");
}

TEST_F(SyncPageTest, AStartUpSyncThatReachesNoOutletSaysSoAndKeepsTheLastUpdateTime) {
  int refused_port = 0;
  {
    test::LoopbackServer gone;
    refused_port = gone.port();
  }
  // No story is stored and the last update was an hour ago, so the start-up sync runs.
  const std::string earlier = std::to_string(std::time(nullptr) - 3600);
  start_with_outlet("http://127.0.0.1:" + std::to_string(refused_port) + "/portada.xml",
                    "INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', '" + earlier + "');");

  // The failure toast lasts a few seconds: catch it while it shows, then look at the settled page.
  const auto seen = run_script(R"(
    const deadline = Date.now() + 60000;
    let toast = null;
    while (Date.now() < deadline && toast === null) {
      const t = document.querySelector('[role="status"]');
      if (t && t.innerText.includes('Error al sincronizar')) toast = t.innerText;
      else await new Promise((r) => setTimeout(r, 100));
    }
    const empty = 'Aún no hay noticias cargadas para esta selección.';
    while (Date.now() < deadline && !document.body.innerText.includes(empty)) {
      await new Promise((r) => setTimeout(r, 100));
    }
    const date = document.querySelector('.topbar-date');
    return {toast, empty: document.body.innerText.includes(empty), date: date ? date.textContent : null};)");
  ASSERT_TRUE(seen["toast"].is_string()) << seen.dump();
  EXPECT_TRUE(seen["toast"].get<std::string>().starts_with(
      "Error al sincronizar: ningún medio respondió · El Diario (Red: "))
      << seen.dump();
  EXPECT_EQ(seen["empty"], true) << seen.dump();
  ASSERT_TRUE(seen["date"].is_string()) << seen.dump();
  EXPECT_TRUE(seen["date"].get<std::string>().starts_with("Actualizado hace 1 h · ")) << seen.dump();
  EXPECT_EQ(stored_last_sync(), earlier);
}

}  // namespace
}  // namespace zelvra::testing
