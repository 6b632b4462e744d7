// A sync started by the pages themselves, through the real shell and dispatcher, against loopback
// feeds: the home page starts it on an empty database and then shows the stories it made, or, when
// no outlet can be reached, says so and keeps the time of the last real update. A page loaded again
// while its sync goes on shows that sync as running, starts no second one and takes its outcome.
#include <atomic>
#include <ctime>
#include <memory>
#include <string>

#include "loopback_news.h"
#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"
#include "fetcher/sync_flight.h"
#include "main/setup.h"
#include "shell_harness.h"
#include "support/gate.h"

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
  test::Gate gate_;  // after the server: opens before the server waits for its handlers
  AppState state_;
};

TEST_F(SyncPageTest, HomePageSyncsAnEmptyDatabaseAndShowsTheNewStories) {
  const std::time_t now = std::time(nullptr);
  feeds_.route("/portada.xml",
               rss_answer("<title>Diario</title>",
                          rss_item("Temporal de viento deja sin luz a miles de hogares en Valdivia",
                                   "https://diario.example/1", now - 1200) +
                              rss_item("Cámara despacha el proyecto de ley de presupuesto al Senado",
                                       "https://diario.example/2", now - 2400)));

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

// Which sync is under way when the main window's page process is killed and the shell loads the
// page again: the start-up sync of an empty database, or one the user started with "Actualizar" on
// fresh data (where the page loaded again has no reason of its own to sync). Its feed waits until
// the test lets it answer.
enum class Started { at_start_up, by_the_user };

class SyncAcrossReloadTest : public SyncPageTest, public ::testing::WithParamInterface<Started> {};

TEST_P(SyncAcrossReloadTest, ThePageShowsItRunningTakesItsOutcomeAndNoSecondSyncRuns) {
  const bool by_user = GetParam() == Started::by_the_user;
  const std::time_t now = std::time(nullptr);
  const std::string two =
      rss_item("Temporal de viento deja sin luz a miles de hogares en Valdivia", "https://diario.example/1", now - 1200) +
      rss_item("Cámara despacha el proyecto de ley de presupuesto al Senado", "https://diario.example/2", now - 2400);
  const std::string third = rss_item("Banco Central mantiene la tasa de interés por tercera vez", "https://diario.example/3", now - 600);
  const auto rss = [](const std::string& items) { return rss_answer("<title>Diario</title>", items); };
  // Where the user starts the sync, the start-up sync before it answers at once with two headlines.
  auto asked = std::make_shared<std::atomic<int>>(0);
  feeds_.route("/lento.xml", [held = gate_.waiter(), asked, by_user, first = rss(two), later = rss(two + third)](
                                 const test::RecordedRequest&) {
    if (++*asked == 1 && by_user) return first;
    held();
    return later;
  });
  const std::size_t syncs = by_user ? 2 : 1;

  start_with_outlet(feeds_.url("/lento.xml"));
  if (by_user) {
    const auto pressed = run_script(R"(
      const button = () => document.querySelector('.sync-btn');
      const ready = () => document.body.innerText.includes('Temporal de viento deja sin luz') && button() &&
        !button().disabled && Object.keys(button()).some((k) => k.startsWith('__reactProps'));
      for (let i = 0; i < 2400 && !ready(); i++) await new Promise((r) => setTimeout(r, 25));
      if (!ready()) return false;
      button().click();
      return true;)");
    ASSERT_EQ(pressed, true);
  }
  ASSERT_TRUE(pump_until([&] { return feeds_.requests_to("/lento.xml").size() == syncs; }));

  ASSERT_TRUE(end_page_process("main", /*kill=*/true));

  // The page loaded again shows the sync as running, with the button out of use.
  const auto running = run_script(R"(
    const button = () => document.querySelector('.sync-btn');
    for (let i = 0; i < 2400 && !(button() && button().textContent.includes('Sincronizando')); i++) {
      await new Promise((r) => setTimeout(r, 25));
    }
    return { text: button() ? button().textContent.trim() : null, disabled: button() ? button().disabled : null };)");
  EXPECT_EQ(running, nlohmann::json({{"text", "↻ Sincronizando…"}, {"disabled", true}})) << running.dump();

  // Asking for a sync now, as "Actualizar" does, joins the run under way.
  run_script(R"(
    window.__pedido = null;
    window.__ZELVRA__.invoke('sync_feeds', { regions: null }).then(
      (v) => { window.__pedido = { ok: v }; }, (e) => { window.__pedido = { err: String(e) }; });
    return null;)");
  // The page's own wait and that request.
  ASSERT_TRUE(pump_until([&] { return SYNC_FLIGHT.joined(state_.db_path) == 2; }));
  EXPECT_EQ(feeds_.requests_to("/lento.xml").size(), syncs);

  gate_.open();
  const auto done = run_script(R"(
    const wanted = ['Temporal de viento deja sin luz', 'Cámara despacha el proyecto', 'Banco Central mantiene la tasa'];
    const ready = () => {
      const button = document.querySelector('.sync-btn');
      return window.__pedido && wanted.every((w) => document.body.innerText.includes(w)) &&
        button && !button.disabled && button.textContent.includes('Actualizar');
    };
    for (let i = 0; i < 2400 && !ready(); i++) await new Promise((r) => setTimeout(r, 25));
    return {
      pedido: window.__pedido,
      shown: wanted.every((w) => document.body.innerText.includes(w)),
      button: document.querySelector('.sync-btn').textContent.trim(),
      date: document.querySelector('.topbar-date').textContent,
    };)");
  ASSERT_TRUE(done["pedido"].contains("ok")) << done.dump();
  EXPECT_EQ(done["shown"], true) << done.dump();
  EXPECT_EQ(done["button"], "↻ Actualizar") << done.dump();
  EXPECT_TRUE(done["date"].get<std::string>().starts_with("Actualizado hace instantes · ")) << done.dump();
  const auto stats = done["pedido"]["ok"];
  EXPECT_EQ(stats["medios_ok"], 1) << done.dump();
  EXPECT_EQ(stats["articulos_nuevos"], by_user ? 1 : 3) << done.dump();
  const std::string synced = std::to_string(stats["timestamp"].get<int64_t>());
  EXPECT_EQ(stored_last_sync(), synced);

  // The page took the sync as its own: the settings page shows its diagnosis, and saving the
  // settings keeps the sync's time.
  const auto saved = run_script(R"(
    const link = () => document.querySelector('a[href="/ajustes/"]');
    const live = () => link() && Object.keys(link()).some((k) => k.startsWith('__reactProps'));
    for (let i = 0; i < 800 && !live(); i++) await new Promise((r) => setTimeout(r, 25));
    link().click();
    const save = () => [...document.querySelectorAll('button')].find((b) => b.textContent.includes('Guardar ajustes'));
    for (let i = 0; i < 800 && !save(); i++) await new Promise((r) => setTimeout(r, 25));
    const diagnosis = [...document.querySelectorAll('h2')].some((h) => h.textContent.includes('Diagnóstico de última sincronización'));
    save().click();
    const toast = () => document.querySelector('.toast-text')?.textContent ?? '';
    for (let i = 0; i < 800 && !toast().includes('Ajustes guardados'); i++) await new Promise((r) => setTimeout(r, 25));
    return { diagnosis, toast: toast() };)");
  EXPECT_EQ(saved, nlohmann::json({{"diagnosis", true}, {"toast", "Ajustes guardados."}})) << saved.dump();
  EXPECT_EQ(stored_last_sync(), synced);

  // No sync beside the one under way: the feed was asked once for each.
  EXPECT_EQ(feeds_.requests_to("/lento.xml").size(), syncs);
  EXPECT_FALSE(SYNC_FLIGHT.running(state_.db_path));
}

INSTANTIATE_TEST_SUITE_P(Syncs, SyncAcrossReloadTest, ::testing::Values(Started::at_start_up, Started::by_the_user),
                         [](const ::testing::TestParamInfo<Started>& info) {
                           return info.param == Started::at_start_up ? "AtStartUp" : "ByTheUser";
                         });

}  // namespace
}  // namespace zelvra::testing
