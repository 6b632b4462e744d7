// A sync started by the pages themselves, through the real shell and dispatcher, against loopback
// feeds: the home page starts it on an empty database and then shows the stories it made.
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
    m.rss_urls = {feeds_.url("/portada.xml")};
    m.favorito = true;
    m.activo = true;
    m.descripcion = "Un diario.";
    m.fuente_rating = "Catálogo";
    ASSERT_TRUE(insert_medio(*conn, m).ok());
  }
  start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
    return dispatch_command(state_, name, args, std::move(reply));
  });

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

  auto conn = open_db(state_.db_path);
  ASSERT_TRUE(conn.ok());
  auto st = conn->prepare("SELECT COUNT(*) FROM ajustes WHERE clave = 'last_sync_ts'");
  ASSERT_TRUE(st.ok());
  ASSERT_TRUE(st->step().ok());
  EXPECT_EQ(*st->integer(0), 1);
}

}  // namespace
}  // namespace zelvra::testing
