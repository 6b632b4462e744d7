// The sync run against loopback feeds: which outlets are asked, the fallback order of each outlet,
// how outcomes are counted and reported, and what the run leaves in the database.
#include "fetcher/sync.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <set>

#include "core/clock.h"
#include "commands/dispatcher.h"
#include "main/setup.h"
#include "storage/storage_fixture.h"
#include "support/loopback_server.h"
#include "support/recent_feed.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;

// Returns only the RSS body text. The validator test needs this because its handler builds its own
// Answer around the body to add an ETag header.
std::string rss(const std::vector<std::string>& titles, const std::string& link_prefix) {
  return test::recent_rss(titles, link_prefix);
}

// Returns a complete Answer from test::recent_feed. Most routes use it as they stand.
Answer feed(const std::vector<std::string>& titles, const std::string& link_prefix) {
  return test::recent_feed(titles, link_prefix);
}

// Describes one outlet for add. The defaults give an active, Spanish-language outlet in region
// "chile" with no YouTube channel, so most cases list only slug, name, feeds and site.
struct Outlet {
  std::string slug;
  std::string nombre;
  std::vector<std::string> feeds;
  std::string sitio_web;
  std::optional<std::string> channel = std::nullopt;
  std::string region = "chile";
  bool activo = true;
  std::string idioma = "es";
};

class SyncTest : public ::testing::Test {
 protected:
  // Points every endpoint run_sync uses at a loopback server. Each request the sync makes then
  // lands on a server whose routes and recorded requests the test controls.
  SyncTest() {
    state_.db_path = db_.db();
    state_.endpoints.google_news = google_.base("localhost");
    state_.endpoints.youtube = feeds_.base();
    state_.endpoints.translate = translator_.base();
  }

  // Fills every Medio column that Outlet does not carry with fixed values. The ASSERT inside this
  // void helper fails the test but only returns from add, so the calling test keeps running.
  void add(const Outlet& o) {
    Medio m;
    m.slug = o.slug;
    m.nombre = o.nombre;
    m.siglas = "XX";
    m.pais = "Chile";
    m.region = o.region;
    m.subregion = "nacional";
    m.idioma = o.idioma;
    m.formato = "digital";
    m.sesgo = "centro";
    m.factualidad = "alta";
    m.propiedad = "independiente";
    m.propietario = "Dueño";
    m.sitio_web = o.sitio_web;
    m.rss_urls = o.feeds;
    m.youtube_channel_id = o.channel;
    m.activo = o.activo;
    m.descripcion = "Desc";
    m.fuente_rating = "Fuente";
    auto c = db_.conn();
    ASSERT_TRUE(insert_medio(c, m).ok());
  }

  // Google News search answers, by the site searched for.
  void google_news(std::map<std::string, Answer> by_site) {
    // The match looks for "q=site:<site>&". The trailing ampersand stops a site from matching a
    // longer one that starts with it. Entries are tried in the map's key order and the first match
    // answers. Any other search, such as Ya Listado's own listed search feed or Canal TV's
    // canal.cl, gets a 404.
    google_.route("/rss/search", [by_site = std::move(by_site)](const test::RecordedRequest& r) {
      for (const auto& [site, answer] : by_site) {
        if (r.target.find("q=site:" + site + "&") != std::string::npos) return answer;
      }
      return Answer{.status = 404};
    });
  }

  testing::StorageFixture db_;
  LoopbackServer feeds_;
  LoopbackServer google_;
  LoopbackServer translator_;
  AppState state_;
};

// Nine outlets are added and seven are consulted. propio answers from its own feed with 2
// articles. rescatado's feed gives 503, and its site search rescues it with 3 articles. vacio
// fails both feeds, and its search returns an empty feed. sin-cambios gets 304. canal fails its
// feed and search but gets 1 video. espacios has a 503 feed, a blank channel and no usable site.
// listado's only feed is a 404 search.
TEST_F(SyncTest, EachOutletFallsBackInOrderAndIsCountedOnce) {
  const std::string gn = google_.url("/rss/search?q=site:ya-listado.cl", "localhost");
  add({"propio", "Diario Propio", {feeds_.url("/propio.xml")}, "https://www.propio.cl"});
  add({"rescatado", "Diario Rescatado", {feeds_.url("/caido.xml")}, "https://www.rescatado.cl"});
  add({"vacio", "Diario Vacío", {feeds_.url("/error500.xml"), feeds_.url("/error404.xml")}, "https://vacio.cl"});
  add({"sin-cambios", "Sin Cambios", {feeds_.url("/igual.xml")}, "https://igual.cl"});
  add({"canal", "Canal TV", {feeds_.url("/caido.xml")}, "https://canal.cl", std::string("  UCabcdefghijklmnopqrstuv ")});
  add({"espacios", "Canal Espacios", {feeds_.url("/caido.xml")}, "no es una dirección", std::string("   ")});
  add({"listado", "Ya Listado", {gn}, "https://ya-listado.cl"});
  add({"pausado", "Pausado", {feeds_.url("/pausado.xml")}, "https://pausado.cl", std::nullopt, "chile", false});
  add({"afuera", "De Afuera", {feeds_.url("/afuera.xml")}, "https://afuera.com", std::nullopt, "americas"});

  feeds_.route("/propio.xml", feed({"Senado aprueba la reforma de pensiones en general",
                                    "Temporal deja sin luz a miles de hogares en el sur"}, "https://propio.cl/n/"));
  feeds_.route("/caido.xml", Answer{.status = 503});
  feeds_.route("/error500.xml", Answer{.status = 500});
  feeds_.route("/error404.xml", Answer{.status = 404});
  feeds_.route("/igual.xml", Answer{.status = 304});
  feeds_.route("/feeds/videos.xml", feed({"Entrevista central con el ministro de Hacienda"}, "https://yt.example/v/"));
  google_news({{"rescatado.cl", feed({"Banco Central mantiene la tasa de interés",
                                      "Gobierno anuncia plan de seguridad para el verano",
                                      "Selección chilena convoca a nuevos jugadores"}, "https://rescatado.cl/n/")},
               {"vacio.cl", feed({}, "https://vacio.cl/n/")}});

  auto stats = run_sync(state_, std::vector<std::string>{"chile"});
  ASSERT_TRUE(stats.ok()) << stats.error();

  EXPECT_EQ(stats->medios_consultados, 7u);  // the paused and the foreign outlet are left out
  EXPECT_EQ(stats->medios_ok, 4u);           // propio, rescatado, sin-cambios, canal
  EXPECT_EQ(stats->medios_error, 3u);        // vacio, espacios, listado
  // 6 = 2 from propio + 3 from rescatado + 1 video from canal. The 304 of sin-cambios adds none.
  EXPECT_EQ(stats->articulos_nuevos, 6u);
  EXPECT_EQ(stats->articulos_totales, 6u);
  EXPECT_GE(stats->historias_activas, 1u);

  // Failures only of the outlets that ended without success, in outlet order then feed order.
  // Outlets come in name order within a region.
  std::vector<std::tuple<std::string, std::string, std::string>> errores;
  // Flattens each error into a tuple so the whole list, with its order, compares in one
  // expectation. Canal TV's own failures are absent because that outlet ended with success.
  for (const auto& e : stats->errores) errores.emplace_back(e.medio, e.url, e.error);
  const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
      {"Canal Espacios", feeds_.url("/caido.xml"), "HTTP 503"},
      {"Diario Vacío", feeds_.url("/error500.xml"), "HTTP 500"},
      {"Diario Vacío", feeds_.url("/error404.xml"), "HTTP 404"},
      {"Ya Listado", gn, "HTTP 404"},
  };
  EXPECT_EQ(errores, expected);

  // The channel id is trimmed; an id of spaces makes no request; nothing of the paused or foreign
  // outlet is asked; the outlet already listing a Google News address gets no second search.
  auto yt = feeds_.requests_to("/feeds/videos.xml");
  ASSERT_EQ(yt.size(), 1u);
  // The query carries the channel id with its surrounding spaces removed.
  EXPECT_EQ(yt[0].target, "/feeds/videos.xml?channel_id=UCabcdefghijklmnopqrstuv");
  EXPECT_TRUE(feeds_.requests_to("/pausado.xml").empty());
  EXPECT_TRUE(feeds_.requests_to("/afuera.xml").empty());
  std::set<std::string> searched;
  for (const auto& r : google_.requests_to("/rss/search")) searched.insert(r.target);
  EXPECT_EQ(searched.size(), 4u);  // ya-listado once (its own feed), rescatado, vacio, canal; not espacios
  EXPECT_EQ(searched.count("/rss/search?q=site:rescatado.cl&hl=es-419&gl=CL&ceid=CL:es-419"), 1u);

  // The stored last sync time is the same value the stats report.
  EXPECT_EQ(db_.text("SELECT valor FROM ajustes WHERE clave = 'last_sync_ts'"), std::to_string(stats->timestamp));
  // After the run every stored article belongs to a story.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos WHERE historia_id IS NULL"), 0);
}

// The first run fetches the one Chilean outlet. The loop then runs with an empty region list and
// with "Chile" capitalised. Neither matches the stored region "chile", so no outlet is asked. The
// stored article is still regrouped, and the sync time is written again after being deleted.
TEST_F(SyncTest, RegionsSelectByExactTextAndAnEmptyListStillRegroups) {
  add({"propio", "Diario Propio", {feeds_.url("/propio.xml")}, "https://propio.cl"});
  feeds_.route("/propio.xml", feed({"Senado aprueba la reforma de pensiones en general"}, "https://propio.cl/n/"));

  auto first = run_sync(state_, std::nullopt);  // the settings' regions: chile among them
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->medios_consultados, 1u);
  EXPECT_EQ(first->historias_activas, 1u);

  for (const auto& regions : {std::vector<std::string>{}, std::vector<std::string>{"Chile"}}) {
    db_.exec("DELETE FROM ajustes WHERE clave = 'last_sync_ts'");
    auto run = run_sync(state_, regions);
    ASSERT_TRUE(run.ok()) << run.error();
    EXPECT_EQ(run->medios_consultados, 0u);
    EXPECT_EQ(run->historias_activas, 1u);  // the stored article is grouped again
    EXPECT_EQ(run->articulos_totales, 1u);
    EXPECT_EQ(db_.text("SELECT valor FROM ajustes WHERE clave = 'last_sync_ts'"), std::to_string(run->timestamp));
  }
  // Only the first run requested the feed.
  EXPECT_EQ(feeds_.requests_to("/propio.xml").size(), 1u);
}

TEST_F(SyncTest, ARunInWhichNoOutletAnsweredKeepsTheLastSyncTime) {
  // The server is built and destroyed inside the block, so its port should refuse connections.
  // That gives a feed failing at the network level rather than with an HTTP status.
  int refused_port = 0;
  {
    LoopbackServer gone;
    refused_port = gone.port();
  }
  const std::string refused = "http://127.0.0.1:" + std::to_string(refused_port) + "/rss";
  feeds_.route("/caido.xml", Answer{.status = 503});
  feeds_.route("/propio.xml", feed({"Senado aprueba la reforma de pensiones en general"}, "https://propio.cl/n/"));

  struct Case {
    const char* what;
    std::vector<Outlet> outlets;
    std::optional<std::string> stored;  // last_sync_ts before the run
    uint64_t ok;
    size_t errors;
    bool moves;
  };
  const Case cases[] = {
      {"none answered after an earlier sync",
       {{"caido", "Diario Caído", {feeds_.url("/caido.xml")}, "https://caido.cl"},
        {"cerrado", "Diario Cerrado", {refused}, "https://cerrado.cl"}},
       "1700000000", 0, 2, false},
      {"none answered on a first start",
       {{"cerrado", "Diario Cerrado", {refused}, "https://cerrado.cl"}}, std::nullopt, 0, 1, false},
      {"one of two answered",
       {{"caido", "Diario Caído", {feeds_.url("/caido.xml")}, "https://caido.cl"},
        {"propio", "Diario Propio", {feeds_.url("/propio.xml")}, "https://propio.cl"}},
       "1700000000", 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    db_.exec("DELETE FROM medios");
    db_.exec("DELETE FROM ajustes WHERE clave = 'last_sync_ts'");
    // Seeds an earlier sync time, so the case can check whether the run overwrites it.
    if (c.stored) db_.exec("INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', '" + *c.stored + "')");
    for (const Outlet& o : c.outlets) add(o);

    const int64_t before = unix_now();
    auto stats = run_sync(state_, std::vector<std::string>{"chile"});
    ASSERT_TRUE(stats.ok()) << stats.error();
    EXPECT_EQ(stats->medios_consultados, c.outlets.size());
    EXPECT_EQ(stats->medios_ok, c.ok);
    // Outlets that are consulted but not ok are counted as errors: one of two gives 1.
    EXPECT_EQ(stats->medios_error, c.outlets.size() - c.ok);
    ASSERT_EQ(stats->errores.size(), c.errors);
    for (const auto& e : stats->errores) {
      // Failures are either the 503 feed or the refused connection, which is reported with the
      // "Red: " prefix.
      EXPECT_TRUE(e.error == "HTTP 503" || e.error.starts_with("Red: ")) << e.medio << ": " << e.error;
    }
    // The answer still tells when the run ended; only the stored time depends on the outcome.
    EXPECT_GE(stats->timestamp, before);
    EXPECT_LE(stats->timestamp, unix_now());
    // When the time must not move, the row keeps its seeded text. In the first-start case there is
    // no row, and the expectation relies on db_.text giving "<no row>" for an empty result.
    const std::string expected = c.moves ? std::to_string(stats->timestamp) : c.stored.value_or("<no row>");
    EXPECT_EQ(db_.text("SELECT valor FROM ajustes WHERE clave = 'last_sync_ts'"), expected);
  }
}

// The first run receives ETag "v1". The second run sends it back in If-None-Match and gets 304. It
// still counts the outlet as ok, with no new articles.
TEST_F(SyncTest, ValidatorsAreSentBackOnTheNextRun) {
  add({"propio", "Diario Propio", {feeds_.url("/propio.xml")}, "https://propio.cl"});
  const std::string body = rss({"Senado aprueba la reforma de pensiones en general"}, "https://propio.cl/n/");
  feeds_.route("/propio.xml", [body](const test::RecordedRequest& r) {
    if (r.header("If-None-Match") == "\"v1\"") return Answer{.status = 304};
    return Answer{.status = 200, .body = body, .content_type = "application/rss+xml", .headers = {{"ETag", "\"v1\""}}};
  });
  ASSERT_TRUE(run_sync(state_, std::nullopt).ok());
  auto second = run_sync(state_, std::nullopt);
  ASSERT_TRUE(second.ok()) << second.error();
  EXPECT_EQ(second->medios_ok, 1u);
  EXPECT_EQ(second->articulos_nuevos, 0u);
  // Checks the header on the most recent request, which is the second run's.
  EXPECT_EQ(feeds_.requests_to("/propio.xml").back().header("If-None-Match"), "\"v1\"");
}

// The serialized text must keep this exact key order. The negative timestamp shows the value is
// written as a signed integer.
TEST_F(SyncTest, StatsJsonKeepsItsKeyOrder) {
  SyncStats s;
  s.medios_consultados = 3;
  s.medios_ok = 1;
  s.medios_error = 2;
  s.articulos_nuevos = 4;
  s.articulos_totales = 10;
  s.historias_activas = 5;
  s.duracion_ms = 1234;
  s.timestamp = -7;
  EXPECT_EQ(sync_stats_json(s),
            R"({"medios_consultados":3,"medios_ok":1,"medios_error":2,"articulos_nuevos":4,"articulos_totales":10,)"
            R"("historias_activas":5,"duracion_ms":1234,"timestamp":-7,"errores":[]})");
  // The quotes inside the outlet name must come out escaped in the errores entry.
  s.errores = {{"Diario \"A\"", "https://a.cl/rss", "Red: timeout"}};
  EXPECT_NE(sync_stats_json(s).find(
                R"("errores":[{"medio":"Diario \"A\"","url":"https://a.cl/rss","error":"Red: timeout"}]})"),
            std::string::npos);
}

// An array of region strings and a missing key are both accepted. A bare string and an array of
// numbers are refused with the invalid-args message. dispatch_command returning true only means
// the command was taken; done.get() waits until the reply callback has delivered ok and the
// payload.
TEST_F(SyncTest, CommandAnswersTheStatsOrRefusesBadRegions) {
  add({"propio", "Diario Propio", {feeds_.url("/propio.xml")}, "https://propio.cl"});
  feeds_.route("/propio.xml", feed({"Senado aprueba la reforma de pensiones en general"}, "https://propio.cl/n/"));

  struct Case {
    nlohmann::json args;
    bool ok;
  };
  for (const auto& c : {Case{{{"regions", {"chile"}}}, true}, Case{nlohmann::json::object(), true},
                        Case{{{"regions", "chile"}}, false}, Case{{{"regions", {1, 2}}}, false}}) {
    std::promise<std::pair<bool, std::string>> answer;
    auto done = answer.get_future();
    Reply reply([&answer](bool ok, std::string payload) { answer.set_value({ok, std::move(payload)}); });
    ASSERT_TRUE(dispatch_command(state_, "sync_feeds", c.args, reply));
    auto [ok, payload] = done.get();
    EXPECT_EQ(ok, c.ok) << c.args.dump() << " -> " << payload;
    if (ok) {
      // A successful payload is the stats JSON, and the single outlet was consulted.
      auto parsed = nlohmann::json::parse(payload);
      EXPECT_EQ(parsed["medios_consultados"], 1);
    } else {
      EXPECT_NE(payload.find("invalid args `regions` for command `sync_feeds`"), std::string::npos) << payload;
    }
  }
}

// One English outlet is given two feeds of 20 distinct headlines, and every translation request
// answers "Traducido". With auto_translate on, exactly 25 stories must get a Spanish title once
// run_sync returns.
TEST_F(SyncTest, AutomaticTranslationTakesTheFirst25ForeignStories) {
  db_.exec("INSERT INTO ajustes (clave, valor) VALUES ('auto_translate', 'true')");
  add({"world", "World News", {feeds_.url("/world1.xml"), feeds_.url("/world2.xml")}, "https://world.example",
       std::nullopt, "chile", true, "en"});
  // Forty headlines that share no word, so well over 25 stories come out of them.
  const char* syllables[] = {"ka", "lo", "mi", "nu", "pe", "ri", "so", "tu", "va", "ze"};
  auto word = [&](int idx) {
    // Spells idx as three base-ten digits with one syllable per digit, lowest digit first. For
    // example, 123 gives "nu" + "mi" + "lo" + "rk" = "numilork". Indices 0 to 159 therefore give
    // 160 distinct words.
    return std::string(syllables[idx % 10]) + syllables[(idx / 10) % 10] + syllables[(idx / 100) % 10] + "rk";
  };
  std::vector<std::string> titles;
  for (int i = 0; i < 40; ++i) {
    titles.push_back(word(i * 4) + " " + word(i * 4 + 1) + " " + word(i * 4 + 2) + " " + word(i * 4 + 3));
  }
  // A feed gives at most 22 articles: two feeds of 20.
  feeds_.route("/world1.xml", feed({titles.begin(), titles.begin() + 20}, "https://world.example/a/"));
  feeds_.route("/world2.xml", feed({titles.begin() + 20, titles.end()}, "https://world.example/b/"));
  translator_.route("/translate_a/single", Answer{.status = 200, .body = R"([[["Traducido",null]]])",
                                                  .content_type = "application/json"});

  auto stats = run_sync(state_, std::nullopt);
  ASSERT_TRUE(stats.ok()) << stats.error();
  // More than 25 stories, so the limit of 25 is what stops the translations.
  ASSERT_GT(stats->historias_activas, 25u);
  // The answer waited for every translation.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM historias WHERE titulo_es IS NOT NULL"), 25);
}

}  // namespace
}  // namespace zelvra
