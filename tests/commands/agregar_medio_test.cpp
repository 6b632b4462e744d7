// Adding an outlet: its slug and initials, the row built from the form, the first download with its
// fallbacks, and what the command leaves in the database.
#include "commands/agregar_medio.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_call.h"
#include "main/setup.h"
#include "storage/storage_fixture.h"
#include "storage/storage_read.h"
#include "support/loopback_server.h"
#include "support/recent_feed.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;
using test::recent_feed;
using testing::run_command;
using testing::StorageFixture;

// The time used in fallback slugs, which appears as "medio-1700000000".
constexpr int64_t kNow = 1'700'000'000;

TEST(AgregarMedioNaming, SlugAndInitials) {
  const struct {
    std::string nombre;
    std::string slug;
    std::string siglas;
  } cases[] = {
      {"El Mostrador", "el-mostrador", "EM"},
      {"Radio Bío-Bío", "radio-b-o-b-o", "RB"},
      {"  Ñuble \t Hoy  ", "uble-hoy", "ÑH"},
      {"İstanbul Haber", "i-stanbul-haber", "İH"},  // İ lower-cases to i and a combining dot
      {"ß", "medio-1700000000", "SS"},                // full upper-casing gives two letters
      {"straße Diario", "stra-e-diario", "SD"},
      {"¡¿!?", "medio-1700000000", "¡"},
      {"", "medio-1700000000", "ME"},
      {" \u00A0 ", "medio-1700000000", "ME"},
      {"CNN Chile Uno", "cnn-chile-uno", "CC"},
      {"24 Horas", "24-horas", "2H"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(slug_from_nombre(c.nombre, kNow), c.slug) << c.nombre;
    EXPECT_EQ(siglas_from_nombre(c.nombre), c.siglas) << c.nombre;
  }
}

// The base form carries stray spaces in several fields, so the tests can check which fields are
// trimmed.
NuevoMedioInput form(std::string nombre) {
  NuevoMedioInput in;
  in.nombre = std::move(nombre);
  in.pais = " Chile ";
  in.region = "chile";
  in.idioma = "es ";
  in.formato = " digital";
  in.sesgo = "centro";
  in.factualidad = "alta";
  in.propiedad = "independiente";
  in.propietario = " Dueño ";
  in.sitio_web = " https://www.diario.cl ";
  in.rss_url = "";
  in.tiene_paywall = true;
  in.descripcion = "  Diario regional. ";
  return in;
}

TEST(AgregarMedioForm, OutletBuiltFromTheForm) {
  NuevoMedioInput in = form(" Diario Sur ");
  in.rss_url = "  https://diario.cl/feed  ";
  in.youtube_channel_id = " UCabcdefghijklmnopqrstuv ";
  in.favorito = false;
  const Medio m = medio_from_input(in, kNow);
  EXPECT_EQ(m.slug, "diario-sur");
  EXPECT_EQ(m.nombre, "Diario Sur");
  EXPECT_EQ(m.siglas, "DS");
  EXPECT_EQ(m.pais, "Chile");
  EXPECT_EQ(m.idioma, "es");
  EXPECT_EQ(m.formato, "digital");
  EXPECT_EQ(m.propietario, "Dueño");
  EXPECT_EQ(m.sitio_web, "https://www.diario.cl");
  EXPECT_EQ(m.descripcion, "Diario regional.");
  EXPECT_EQ(m.rss_urls, std::vector<std::string>{"https://diario.cl/feed"});
  EXPECT_EQ(m.youtube_channel_id, "UCabcdefghijklmnopqrstuv");
  // A channel id fills only the YouTube link of the social links, built from the trimmed id.
  EXPECT_EQ(m.redes, (RedesSociales{std::nullopt, std::nullopt,
                                    "https://www.youtube.com/channel/UCabcdefghijklmnopqrstuv", std::nullopt}));
  EXPECT_TRUE(m.tiene_paywall);
  EXPECT_FALSE(m.favorito);
  EXPECT_FALSE(m.suscrito);
  EXPECT_TRUE(m.activo);
  EXPECT_EQ(m.fuente_rating, "Agregado por el usuario");

  // Whitespace-only feed and channel values read as absent.
  in.rss_url = " \t";
  in.youtube_channel_id = "   ";
  const Medio bare = medio_from_input(in, kNow);
  EXPECT_TRUE(bare.rss_urls.empty());
  EXPECT_EQ(bare.youtube_channel_id, std::nullopt);
  EXPECT_EQ(bare.redes, RedesSociales{});
}

TEST(AgregarMedioForm, SubregionKeptOrDerivedFromTheRegionAsSent) {
  const struct {
    std::optional<std::string> subregion;
    std::string region;
    std::string expected;
  } cases[] = {
      {" sur ", "chile", " sur "},  // not trimmed
      {std::nullopt, "chile", "nacional"},
      {"  ", "americas", "latam"},
      {"", "internacional", "europa"},
      {std::nullopt, "Chile", "europa"},
      {std::nullopt, " chile", "europa"},
  };
  for (const auto& c : cases) {
    NuevoMedioInput in = form("Medio");
    in.subregion = c.subregion;
    in.region = c.region;
    EXPECT_EQ(medio_from_input(in, kNow).subregion, c.expected) << c.region;
  }
}

TEST(AgregarMedioForm, ReadsObjectOrArray) {
  Json object = {{"nombre", "A"},          {"pais", "Chile"},      {"region", "chile"},
                 {"idioma", "es"},         {"formato", "digital"}, {"sesgo", "centro"},
                 {"factualidad", "alta"},  {"propiedad", "x"},     {"propietario", "y"},
                 {"sitio_web", "https://a.cl"}, {"rss_url", ""},  {"tiene_paywall", false},
                 {"descripcion", "d"},     {"extra", {1, 2}}};
  auto read = parse_nuevo_medio_input(object);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_TRUE(read->favorito);  // absent reads true
  EXPECT_EQ(read->subregion, std::nullopt);

  object["favorito"] = nullptr;
  EXPECT_EQ(parse_nuevo_medio_input(object).error(), "invalid type: null, expected a boolean");
  object.erase("favorito");
  object.erase("descripcion");
  EXPECT_EQ(parse_nuevo_medio_input(object).error(), "missing field `descripcion`");

  // The positional form needs all 16 fields in order. Here index 3 is the null subregion, 12 the
  // channel id, 14 favorito (false) and 15 the description.
  Json array = {"A", "Chile", "chile", nullptr, "es", "digital", "centro", "alta", "x", "y",
                "https://a.cl", "", "UCabcdefghijklmnopqrstuv", true, false, "d"};
  auto from_array = parse_nuevo_medio_input(array);
  ASSERT_TRUE(from_array.ok()) << from_array.error();
  EXPECT_FALSE(from_array->favorito);
  EXPECT_EQ(from_array->youtube_channel_id, "UCabcdefghijklmnopqrstuv");
  // Erasing index 15 drops the description and leaves 15 elements.
  array.erase(15);
  EXPECT_EQ(parse_nuevo_medio_input(array).error(),
            "invalid length 15, expected struct NuevoMedioInput with 16 elements");
}

// Each test gets a fresh database and two loopback servers; Google News searches go to one server
// by the host name "localhost", and YouTube and outlet feeds go to the other.
class AgregarMedioTest : public ::testing::Test {
 protected:
  AgregarMedioTest() {
    state_.db_path = db_.db();
    state_.endpoints.google_news = google_.base("localhost");
    state_.endpoints.youtube = feeds_.base();
  }

  // The form as the page sends it, for the site https://www.diario.cl.
  Json input(const std::string& nombre, const std::string& rss_url,
             const std::optional<std::string>& channel = std::nullopt) const {
    Json in = {{"nombre", nombre},         {"pais", "Chile"},          {"region", "chile"},
               {"subregion", nullptr},     {"idioma", "es"},           {"formato", "digital"},
               {"sesgo", "centro"},        {"factualidad", "alta"},    {"propiedad", "independiente"},
               {"propietario", "Dueño"},   {"sitio_web", "https://www.diario.cl"},
               {"rss_url", rss_url},       {"tiene_paywall", false},   {"descripcion", "Desc"}};
    // The channel is sent as null when absent, matching what the page sends.
    in["youtube_channel_id"] = channel ? Json(*channel) : Json(nullptr);
    return {{"input", in}};
  }

  // The answer object of a successful call.
  Json add(const Json& args) const {
    auto answer = run_command(state_, "agregar_medio", args);
    EXPECT_TRUE(answer.ok) << answer.payload;
    // A failed call gives a null Json, so the checks that follow fail instead of throwing.
    return answer.ok ? Json::parse(answer.payload) : Json();
  }

  size_t google_requests() const { return google_.requests_to("/rss/search").size(); }

  StorageFixture db_;
  LoopbackServer feeds_;
  LoopbackServer google_;
  AppState state_;
};

TEST_F(AgregarMedioTest, AddedOutletBringsItsArticlesAndStoriesAtOnce) {
  feeds_.route("/diario.xml", [](const test::RecordedRequest&) {
    Answer a = recent_feed({"Senado aprueba la reforma de pensiones en general",
                            "Temporal deja sin luz a miles de hogares en el sur",
                            "Banco Central mantiene la tasa de interés"},
                           "https://diario.cl/n/");
    a.headers = {{"ETag", "\"v1\""}};
    return a;
  });
  auto added = run_command(state_, "agregar_medio", input("Diario Sur", feeds_.url("/diario.xml")));
  ASSERT_TRUE(added.ok) << added.payload;
  // The payload starts with the outlet object, slug first, and ends with the article count, so the
  // key order is checked.
  EXPECT_EQ(added.payload.rfind("{\"medio\":{\"slug\":\"diario-sur\",", 0), 0u) << added.payload;
  EXPECT_TRUE(added.payload.ends_with(",\"articulos_cargados\":3}")) << added.payload;
  const Json answer = Json::parse(added.payload);
  const Json& medio = answer["medio"];
  EXPECT_EQ(medio["slug"], "diario-sur");
  EXPECT_EQ(medio["siglas"], "DS");
  EXPECT_EQ(medio["subregion"], "nacional");
  EXPECT_EQ(medio["rss_urls"], Json::array({feeds_.url("/diario.xml")}));
  EXPECT_EQ(medio["fuente_rating"], "Agregado por el usuario");
  // The answer's count of today's articles is 0, while the snapshot below shows 3 for the same
  // outlet.
  EXPECT_EQ(medio["articulos_hoy"], 0);
  EXPECT_EQ(medio["favorito"], true);
  EXPECT_EQ(google_requests(), 0u);  // its own feed brought articles

  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos WHERE medio_slug = 'diario-sur'"), 3);
  // Every stored article was assigned to a story.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos WHERE historia_id IS NULL"), 0);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM historias"), 3);
  // The feed's validator was kept once its articles were stored.
  EXPECT_EQ(db_.text("SELECT etag FROM feed_cache WHERE url = '" + feeds_.url("/diario.xml") + "'"), "\"v1\"");

  auto snapshot = run_command(state_, "get_snapshot", Json::object());
  ASSERT_TRUE(snapshot.ok) << snapshot.payload;
  const Json snap = Json::parse(snapshot.payload);
  ASSERT_EQ(snap["medios"].size(), 1u);
  EXPECT_EQ(snap["medios"][0]["slug"], "diario-sur");
  EXPECT_EQ(snap["medios"][0]["articulos_hoy"], 3);
  EXPECT_EQ(snap["historias"].size(), 3u);
}

// Traced counts: each fallback case gets 2 Google articles. The YouTube feed adds 1 article
// whenever a channel is given. The Google search still runs when the only source is the channel.
TEST_F(AgregarMedioTest, GoogleNewsOnlyWhenNoOwnFeedBroughtArticles) {
  feeds_.route("/tres.xml", recent_feed({"Uno dos tres cuatro", "Cinco seis siete ocho", "Nueve diez once doce"},
                                        "https://diario.cl/t/"));
  feeds_.route("/vacio.xml", recent_feed({}, "https://diario.cl/v/"));
  feeds_.route("/igual.xml", Answer{.status = 304});
  feeds_.route("/caido.xml", Answer{.status = 500});
  feeds_.route("/feeds/videos.xml", recent_feed({"Entrevista central con el ministro"}, "https://yt.example/v/"));
  google_.route("/rss/search", recent_feed({"Gobierno anuncia plan de seguridad", "Selección convoca jugadores"},
                                           "https://diario.cl/g/"));

  const std::string gn_feed = google_.url("/rss/search?q=site:otro.cl", "localhost");
  const struct {
    std::string name;
    std::string rss_url;
    std::optional<std::string> channel;
    size_t google_asked;
    int cargados;
  } cases[] = {
      {"own feed with articles", feeds_.url("/tres.xml"), std::nullopt, 0, 3},
      {"own feed without entries", feeds_.url("/vacio.xml"), std::nullopt, 1, 2},
      {"own feed unchanged", feeds_.url("/igual.xml"), std::nullopt, 1, 2},
      {"own feed failing", feeds_.url("/caido.xml"), std::nullopt, 1, 2},
      {"own feed is a Google News search", gn_feed, std::nullopt, 1, 2},  // asked once, as its own feed
      {"channel only", "", " UCabcdefghijklmnopqrstuv ", 1, 3},
      {"channel beside a feed with articles", feeds_.url("/tres.xml"), "UCabcdefghijklmnopqrstuv", 0, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t google_before = google_requests();
    const size_t youtube_before = feeds_.requests_to("/feeds/videos.xml").size();
    const Json answer = add(input("Medio " + c.name, c.rss_url, c.channel));
    EXPECT_EQ(answer["articulos_cargados"], c.cargados);
    EXPECT_EQ(google_requests() - google_before, c.google_asked);
    EXPECT_EQ(feeds_.requests_to("/feeds/videos.xml").size() - youtube_before, c.channel ? 1u : 0u);
  }
  const auto searches = google_.requests_to("/rss/search");
  ASSERT_FALSE(searches.empty());
  EXPECT_EQ(searches.front().target, "/rss/search?q=site:diario.cl&hl=es-419&gl=CL&ceid=CL:es-419");
  // The first channel request comes from the case with spaces, so the id is sent trimmed.
  EXPECT_EQ(feeds_.requests_to("/feeds/videos.xml").front().target,
            "/feeds/videos.xml?channel_id=UCabcdefghijklmnopqrstuv");
}

TEST_F(AgregarMedioTest, NothingDownloadedStillAddsTheOutletWithoutRegrouping) {
  feeds_.route("/caido.xml", Answer{.status = 503});
  google_.route("/rss/search", Answer{.status = 404});
  db_.add_medio("otro", "Otro");
  // A story stored beforehand, so the test can see whether regrouping removed it.
  db_.exec("INSERT INTO historias (id, titulo, entradilla, idioma, resumen, categoria, region, subregion, "
           "actualizado_ts, publicado_ts, articulos_count, medios_count, cables_agencia_count, imagen_tema, "
           "timeline_json) VALUES ('h-000000000001', 'T', 'E', 'es', 'R', 'C', 'chile', 'nacional', 1, 1, 1, 1, "
           "0, 'politica', '[]')");

  const Json answer = add(input("Diario Caído", feeds_.url("/caido.xml")));
  EXPECT_EQ(answer["articulos_cargados"], 0);
  // "í" becomes a hyphen in the slug.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM medios WHERE slug = 'diario-ca-do'"), 1);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM historias"), 1);  // the stored story was not regrouped away
}

TEST_F(AgregarMedioTest, RepeatedEntriesCountTwiceAndAreStoredOnce) {
  std::string body = test::recent_rss({"Senado aprueba la reforma"}, "https://diario.cl/n/");
  // Copies the single item and inserts it again before the channel end, so the feed lists the same
  // entry twice.
  const std::string item = body.substr(body.find("<item>"), body.find("</channel>") - body.find("<item>"));
  body.insert(body.find("</channel>"), item);
  feeds_.route("/doble.xml", Answer{.body = body, .content_type = "application/rss+xml"});

  const Json answer = add(input("Diario Doble", feeds_.url("/doble.xml")));
  // Both entries are counted as loaded, while the table keeps one row.
  EXPECT_EQ(answer["articulos_cargados"], 2);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos"), 1);
}

TEST_F(AgregarMedioTest, SameSlugReplacesTheRowAndKeepsItsArticles) {
  db_.add_medio("diario-sur", "Diario Sur", "chile", "prensa", true, true, true);
  // The stored row is marked inactive with another bias, so the test can see which values the new
  // form replaces.
  db_.exec("UPDATE medios SET activo = 0, sesgo = 'derecha'");
  db_.add_articulo("a1", "diario-sur", unix_now() - 3600);
  feeds_.route("/tres.xml", recent_feed({"Uno dos tres cuatro"}, "https://diario.cl/t/"));

  add(input("diario SUR", feeds_.url("/tres.xml")));
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM medios"), 1);
  EXPECT_EQ(db_.text("SELECT nombre || '|' || sesgo || '|' || suscrito || '|' || activo || '|' || favorito "
                     "FROM medios"),
            "diario SUR|centro|0|1|1");
  // The earlier article stays, and the feed adds one more.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos WHERE medio_slug = 'diario-sur'"), 2);
}

TEST_F(AgregarMedioTest, FailuresAreAnswered) {
  auto bad = run_command(state_, "agregar_medio", Json{{"input", {{"nombre", "A"}}}});
  EXPECT_FALSE(bad.ok);
  EXPECT_EQ(bad.payload, "invalid args `input` for command `agregar_medio`: missing field `pais`");
  // A rejected form writes no outlet.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM medios"), 0);

  AppState nowhere = state_;
  // A path whose folder cannot be opened, so the database open fails.
  nowhere.db_path = "/nonexistent/folder/zelvra.db";
  auto closed = run_command(nowhere, "agregar_medio", input("Diario", ""));
  EXPECT_FALSE(closed.ok);
  EXPECT_EQ(closed.payload, "SQLite open error: unable to open database file");
}

}  // namespace
}  // namespace zelvra

namespace zelvra {
namespace {

// Runs the command-line tool against a prepared database that already holds the outlet catalogue,
// adding an outlet from a loopback feed and then removing it.
TEST(ZelvraCmdTool, AddsAndRemovesAnOutletOnASeededDatabase) {
  using testing::run_zelvra_cmd;
  using testing::shell_quote;
  testing::TempDir dir;
  auto prepared = prepare_database(dir.path());
  ASSERT_TRUE(prepared.ok()) << prepared.error();
  const std::string db = shell_quote(prepared->db_path.string());
  // Returns -1 when the database cannot be opened, the query fails, or the first column is not an
  // integer.
  auto count = [path = prepared->db_path](const std::string& sql) -> int64_t {
    auto conn = open_db(path);
    // A failed open becomes a failed statement, so both errors take the same -1 path.
    auto st = conn ? conn->prepare(sql) : Result<Statement>(Error{conn.error()});
    if (!st || !st->step().ok()) return -1;
    auto n = st->integer(0);
    return n ? *n : -1;
  };

  test::LoopbackServer feeds;
  feeds.route("/feed.xml", test::recent_feed({"Senado aprueba la reforma de pensiones en general",
                                              "Temporal deja sin luz a miles de hogares en el sur",
                                              "Banco Central mantiene la tasa de interés"},
                                             "https://diario-loopback.cl/n/"));
  const Json input = {{"input",
                       {{"nombre", "Diario Loopback"}, {"pais", "Chile"}, {"region", "chile"}, {"idioma", "es"},
                        {"formato", "digital"}, {"sesgo", "centro"}, {"factualidad", "alta"},
                        {"propiedad", "independiente"}, {"propietario", "Nadie"},
                        {"sitio_web", feeds.base()}, {"rss_url", feeds.url("/feed.xml")},
                        {"tiene_paywall", false}, {"descripcion", "Prueba"}}}};
  auto added = run_zelvra_cmd("--db " + db + " agregar_medio " + shell_quote(input.dump()));
  ASSERT_EQ(added.status, 0) << added.out;
  EXPECT_EQ(Json::parse(added.out)["articulos_cargados"], 3);

  auto snapshot = run_zelvra_cmd("--db " + db + " get_snapshot");
  ASSERT_EQ(snapshot.status, 0) << snapshot.out;
  const Json medios = Json::parse(snapshot.out)["medios"];
  EXPECT_TRUE(std::any_of(medios.begin(), medios.end(), [](const Json& m) { return m["slug"] == "diario-loopback"; }));
  EXPECT_EQ(count("SELECT COUNT(*) FROM articulos WHERE medio_slug = 'diario-loopback'"), 3);

  auto removed = run_zelvra_cmd("--db " + db + " eliminar_medio '{\"slug\":\"diario-loopback\"}'");
  ASSERT_EQ(removed.status, 0) << removed.out;
  // Removal prints null.
  EXPECT_EQ(removed.out, "null\n");
  EXPECT_EQ(count("SELECT COUNT(*) FROM medios WHERE slug = 'diario-loopback'"), 0);
  // No articles are left in the whole table, so the outlet's three articles were removed with it
  // and the prepared database held none of its own.
  EXPECT_EQ(count("SELECT COUNT(*) FROM articulos"), 0);
  EXPECT_GT(count("SELECT COUNT(*) FROM medios"), 100);  // the catalogue stays
}

}  // namespace
}  // namespace zelvra
