// Outlet discovery against loopback sites: the input checks, each way to a YouTube channel, a
// page that is itself a feed, declared feeds, the standard paths, the Google News fallback and the
// texts of every outcome.
#include "fetcher/discovery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "fetcher/discovery_steps.h"
#include "support/loopback_server.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;
using test::RecordedRequest;

// An RSS feed titled `title` with `entries` items; `channel_extra` goes inside the channel.
std::string feed_xml(const std::string& title, int entries, const std::string& channel_extra = "") {
  // Items are numbered from 1, so the first three titles are "Noticia 1" to "Noticia 3", the
  // sample titles the YouTube cases expect. With `entries` at 0 the channel has no items, which
  // later tests use as an empty Google News answer.
  std::string items;
  for (int i = 1; i <= entries; ++i) {
    items += "<item><title>Noticia " + std::to_string(i) + "</title><link>https://x.cl/" + std::to_string(i) +
             "</link></item>";
  }
  // `channel_extra` sits after the channel title and before the items, so tests can add a channel
  // link or language element for discovery to read.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>" + title + "</title>" +
         channel_extra + items + "</channel></rss>";
}

// Served with a feed content type, so the answer is a feed both by type and by body.
Answer feed(const std::string& title, int entries, const std::string& channel_extra = "") {
  return Answer{.body = feed_xml(title, entries, channel_extra), .content_type = "application/rss+xml"};
}

// Served as UTF-8 HTML, the type a home page answers with.
Answer html(std::string body) { return Answer{.body = std::move(body), .content_type = "text/html; charset=utf-8"}; }

// Two loopback servers: `site_` serves the outlet's pages, and `google_` answers Google News
// searches because `endpoints_` points there.
class DiscoveryTest : public ::testing::Test {
 protected:
  DiscoveryTest() { endpoints_.google_news = google_.base("localhost"); }

  // A failed discovery call counts as a test failure, but an empty `DiscoverResult` is still
  // returned so the caller's checks keep running. `r.ok()` is whether the call worked at all, not
  // the `ok` field that says whether a feed was found.
  DiscoverResult discover(const std::string& address) {
    auto r = discover_feed(address, endpoints_);
    EXPECT_TRUE(r.ok()) << r.error();
    return r.ok() ? std::move(*r) : DiscoverResult{};
  }

  // The paths asked of the site, in order, with their queries.
  std::vector<std::string> asked() const {
    std::vector<std::string> targets;
    for (const auto& r : site_.requests()) targets.push_back(r.target);
    return targets;
  }

  // Gives the target of the last search or an empty string if none was made; tests compare it to
  // see which language and country the query used.
  std::string gn_search() const {
    auto searches = google_.requests_to("/rss/search");
    return searches.empty() ? "" : searches.back().target;
  }

  // In the YouTube tests this server also plays the YouTube pages and the channel feed.
  LoopbackServer site_;
  LoopbackServer google_;
  Endpoints endpoints_;
};

// Every malformed input must be refused with its text before any fetch. The empty and
// whitespace-only inputs, including a non-breaking space, count as empty. Names without a dot,
// localhost and IPv6 literals ask for a full domain. A space in the host or a port above 65535 is
// not a valid URL.
TEST_F(DiscoveryTest, InputChecks) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "Ingresa la dirección web, feed RSS o canal de YouTube del medio."},
      {" \t\u00A0 ", "Ingresa la dirección web, feed RSS o canal de YouTube del medio."},
      {"diario", "Ingresa un dominio completo (ej: biobiochile.cl o bbc.com)."},
      {"http://localhost:1/", "Ingresa un dominio completo (ej: biobiochile.cl o bbc.com)."},
      {"https://[::1]/", "Ingresa un dominio completo (ej: biobiochile.cl o bbc.com)."},
      {"exa mple.cl", "La dirección no parece una URL válida (ej: https://www.biobiochile.cl)."},
      {"https://diario.cl:99999/", "La dirección no parece una URL válida (ej: https://www.biobiochile.cl)."},
      {"HTTPS://diario.cl", "Ingresa un dominio completo (ej: biobiochile.cl o bbc.com)."},  // scheme added again
  };
  for (const auto& [input, error] : cases) {
    auto r = discover_feed(input, endpoints_);
    ASSERT_FALSE(r.ok()) << input;
    EXPECT_EQ(r.error(), error) << input;
  }
  EXPECT_TRUE(site_.requests().empty());
}

TEST(DiscoveryBase, KeepsANonDefaultPort) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://diario.cl:8080/x", "http://diario.cl:8080"},
      {"https://diario.cl:443/x", "https://diario.cl"},
      {"http://diario.cl:80", "http://diario.cl"},
      {"https://Diario.CL/a/b?c", "https://diario.cl"},
  };
  for (const auto& [address, base] : cases) {
    auto url = Url::parse(address);
    ASSERT_TRUE(url) << address;
    EXPECT_EQ(discovery::base_address(*url, *url->host()), base) << address;
  }
}

class YouTubeDiscoveryTest : public DiscoveryTest {
 protected:
  YouTubeDiscoveryTest() {
    endpoints_.youtube = site_.base();
    endpoints_.youtube_domains = {"127.0.0.1"};
    site_.route("/feeds/videos.xml", [](const RecordedRequest& r) {
      // The id is matched as the end of the request target, that is, the value of the feed's
      // query.
      if (r.target.ends_with("=UCcanalUno0123456789abcd")) return feed("Canal Uno", 15);
      if (r.target.ends_with("=UCsinTitulo0123456789abc")) return feed("", 4);
      return Answer{.status = 404};
    });
    // This page carries the id only inside a script value, with spaces around the colon. Its title
    // ends in " - YouTube", which the expected name "Canal Página" shows is removed. The page
    // title is used because this channel's feed title is empty.
    site_.route("/@canal", html("<html><head><title>Canal Página - YouTube</title></head><body><script>"
                                "var d = {\"externalId\" : \"UCsinTitulo0123456789abc\"};</script></body></html>"));
    // A page with no channel id anywhere, for the not-found text.
    site_.route("/@sin-id", html("<html><title>Otro canal - YouTube</title></html>"));
    site_.route("/@caido", Answer{.status = 500});
  }
};

// The id is taken from a channel_id query or a /channel/ path segment without reading the page;
// otherwise the page is fetched and searched. The query value is used as given, so "no+es+un+id"
// goes straight to the feed and gets a 404. The short "/channel/UCcorto" is not taken as an id and
// sends discovery to the page instead.
TEST_F(YouTubeDiscoveryTest, EachWayToTheChannelId) {
  const std::string feed_check = "Feed oficial de YouTube verificado (";
  const struct {
    std::string path;
    std::optional<std::string> id;  // none: the YouTube failure
    std::vector<std::string> checks;
    std::string name;
    bool page_read;
  } cases[] = {
      {"/watch?v=1&channel_id=UCcanalUno0123456789abcd", "UCcanalUno0123456789abcd",
       {feed_check + "15 videos recientes)"}, "Canal Uno", false},
      {"/channel/UCcanalUno0123456789abcd/videos", "UCcanalUno0123456789abcd",
       {feed_check + "15 videos recientes)"}, "Canal Uno", false},
      {"/@canal", "UCsinTitulo0123456789abc", {feed_check + "4 videos recientes)"}, "Canal Página", true},
      {"/channel/UCcorto", std::nullopt,
       {"Página de YouTube respondió HTTP 404",
        "No se encontró el ID del canal (UC...) en esa dirección de YouTube."},
       "", true},
      {"/?channel_id=no+es+un+id", std::nullopt, {"Feed del canal YouTube falló: HTTP 404"}, "", false},
      {"/@sin-id", std::nullopt, {"No se encontró el ID del canal (UC...) en esa dirección de YouTube."}, "", true},
      {"/@caido", std::nullopt,
       {"Página de YouTube respondió HTTP 500",
        "No se encontró el ID del canal (UC...) en esa dirección de YouTube."},
       "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Counting requests first lets `page_asked` look only at this case's requests, since `site_`
    // keeps its log across cases.
    const size_t before = site_.requests().size();
    const std::string address = site_.url(c.path);
    DiscoverResult r = discover(address);
    EXPECT_EQ(r.checks, c.checks);
    // For YouTube the site address is the one entered. Format tv, language es and Chile's region
    // are suggested whether the channel was found or not.
    EXPECT_EQ(r.sitio_web, address);
    EXPECT_EQ(r.rss_url, "");
    EXPECT_EQ(r.youtube_channel_id, c.id);
    EXPECT_EQ(r.suggested_name, c.name);
    EXPECT_EQ(r.suggested_formato, "tv");
    EXPECT_EQ(r.suggested_idioma, "es");
    EXPECT_EQ(r.suggested_region + "/" + r.suggested_subregion + "/" + r.suggested_pais, "chile/nacional/Chile");
    const auto requests = site_.requests();
    // Any request other than the feed means the channel page was fetched.
    const bool page_asked = std::any_of(requests.begin() + static_cast<std::ptrdiff_t>(before), requests.end(),
                                        [](const RecordedRequest& q) { return q.path != "/feeds/videos.xml"; });
    EXPECT_EQ(page_asked, c.page_read);
    if (c.id) {
      EXPECT_TRUE(r.ok);
      EXPECT_EQ(r.method, "youtube");
      EXPECT_EQ(r.suggested_description, "Canal oficial de YouTube agregado por el usuario.");
      // The count in the message is `sample_count`, 15 or 4 here.
      EXPECT_EQ(r.message, "Canal de YouTube verificado con " + std::to_string(r.sample_count) + " videos recientes.");
      EXPECT_EQ(r.sample_titles, (std::vector<std::string>{"Noticia 1", "Noticia 2", "Noticia 3"}));
    } else {
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.method, "unavailable");
      EXPECT_EQ(r.suggested_description, "");
      EXPECT_EQ(r.sample_count, 0u);
      EXPECT_EQ(r.message,
                "No pudimos leer un canal de YouTube desde ese enlace. Pega la portada del canal (ej: "
                "https://www.youtube.com/@biobiochile).");
    }
  }
  // The id from the query is asked as it was decoded, escaped again.
  EXPECT_EQ(site_.requests_to("/feeds/videos.xml")[3].target, "/feeds/videos.xml?channel_id=no+es+un+id");
}

// The entered address answers with a feed, so nothing else is fetched. The name is the feed title
// cut at " | ", so "Diario Uno | Portada" gives "Diario Uno". The language "EN-gb" becomes "en",
// which also sets the country to Internacional.
TEST_F(DiscoveryTest, APageThatIsItselfAFeed) {
  site_.route("/rss", feed("Diario Uno | Portada", 12,
                           "<link>http://127.0.0.1:8080/inicio</link><language>EN-gb</language>"));
  DiscoverResult r = discover(site_.url("/rss"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.method, "rss_direct");
  EXPECT_EQ(r.message, "Feed RSS oficial verificado (12 publicaciones recientes).");
  EXPECT_EQ(r.checks, std::vector<std::string>{"La URL ingresada es un feed RSS/Atom válido (12 publicaciones)."});
  EXPECT_EQ(r.rss_url, site_.url("/rss"));
  EXPECT_EQ(r.sitio_web, "http://127.0.0.1:8080");  // from the feed's own link, port kept
  EXPECT_EQ(r.suggested_name, "Diario Uno");
  EXPECT_EQ(r.suggested_description, "");
  EXPECT_EQ(r.suggested_idioma, "en");
  EXPECT_EQ(r.suggested_pais, "Internacional");
  EXPECT_EQ(r.sample_count, 12u);
  EXPECT_EQ(asked(), std::vector<std::string>{"/rss"});
}

// The home page is reached through a redirect, and relative hrefs resolve against /site/portada,
// so "feed.xml" becomes /site/feed.xml. The check reports two candidates, and the request log
// shows /site/feed.xml as the only feed fetched before discovery stopped with its 8 entries.
TEST_F(DiscoveryTest, DeclaredFeedsResolvedAfterTheRedirect) {
  site_.route("/viejo", test::redirect_to("/site/portada"));
  site_.route("/site/portada",
              html("<html lang=\"pt-BR\"><head><title>Título de la portada</title>"
                   "<meta name=\"description\" content=\"  Noticias &amp; más \">"
                   "<meta property=\"og:description\" content=\"No se usa\">"
                   "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/post/Comments/feed\">"
                   "<LINK REL=\"Alternate\" TYPE=\"application/atom+xml\" HREF=\"feed.xml\">"
                   "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/site/feed.xml\">"
                   "<link rel=\"alternate\" type=\"text/html\" href=\"/otro\">"
                   "<link rel=\"stylesheet\" type=\"text/xml\" href=\"/estilo\">"
                   "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/post/comments\">"
                   "</head></html>"));
  site_.route("/site/feed.xml", feed("Diario Dos - Noticias", 8, "<language>es</language>"));
  DiscoverResult r = discover(site_.url("/viejo"));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.method, "rss_auto");
  EXPECT_EQ(r.message, "RSS oficial detectado automáticamente (8 titulares recientes).");
  EXPECT_EQ(r.checks, (std::vector<std::string>{
                          "Portada declara 2 posible(s) enlace(s) RSS/Atom.",
                          "RSS oficial verificado en " + site_.url("/site/feed.xml") + " (8 titulares).",
                      }));
  EXPECT_EQ(r.rss_url, site_.url("/site/feed.xml"));
  EXPECT_EQ(r.sitio_web, site_.base());
  EXPECT_EQ(r.suggested_name, "Título de la portada");  // the page title came first
  // The first non-empty description meta wins over the og:description after it, with the entity
  // decoded and the surrounding spaces trimmed.
  EXPECT_EQ(r.suggested_description, "Noticias & más");
  EXPECT_EQ(r.suggested_idioma, "es");  // the feed's language over the page's
  EXPECT_EQ(asked(), (std::vector<std::string>{"/viejo", "/site/portada", "/site/feed.xml"}));
}

TEST_F(DiscoveryTest, StandardPathsInOrderAndAtMostSevenProbes) {
  const std::string page_declaring = "<link rel=alternate type=application/rss+xml href=";
  const struct {
    std::string name;
    std::string declared;  // link tags of the page
    std::vector<std::string> probes;
  } cases[] = {
      {"none declared", "", {"/feed/", "/rss", "/rss.xml", "/feed.xml", "/atom.xml", "/index.xml"}},
      {"two declared",
       page_declaring + "/a.xml>" + page_declaring + "/b.xml>",
       {"/a.xml", "/b.xml", "/feed/", "/rss", "/rss.xml", "/feed.xml", "/atom.xml"}},
      {"a standard path declared",
       page_declaring + "/rss.xml>" + page_declaring + "/feed/>",
       {"/rss.xml", "/feed/", "/rss", "/feed.xml", "/atom.xml", "/index.xml"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh server per case keeps each case's request log apart; `google_` is shared but always
    // answers 404 here.
    LoopbackServer site;
    site.route("/", html("<html><head>" + c.declared + "</head></html>"));
    google_.route("/rss/search", Answer{.status = 404});
    auto r = discover_feed(site.url("/"), endpoints_);
    ASSERT_TRUE(r.ok());
    std::vector<std::string> probes;
    for (const auto& q : site.requests()) {
      // The home page request is left out, so only feed probes are compared.
      if (q.target != "/") probes.push_back(q.target);
    }
    EXPECT_EQ(probes, c.probes);
    EXPECT_EQ(r->method, "unavailable");
    EXPECT_EQ(r->checks.size(), 3u);
  }
}

// With no declared feed and no standard path answering, discovery searches Google News for "site:"
// plus the host. The page's lang "en" selects the English query, and og:site_name gives the name.
// The second half shows that an empty search result leaves the outcome unavailable without a
// warning but keeps the name read from the page.
TEST_F(DiscoveryTest, GoogleNewsWhenNothingElseWorks) {
  site_.route("/", html("<html lang='en'><head><meta property='og:site_name' content='The Daily'></head></html>"));
  google_.route("/rss/search", feed("site:127.0.0.1 - Google News", 40));
  DiscoverResult r = discover(site_.base());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.method, "google_news");
  EXPECT_EQ(r.message, "Compatible vía Google News (40 noticias encontradas), aunque el sitio no publica RSS propio.");
  EXPECT_EQ(r.warning,
            "Este medio no ofrece un feed RSS directo accesible. Zelvra usará el índice de Google News para traer sus "
            "titulares; puede ser un poco más lento o tener menos extractos que un RSS oficial.");
  EXPECT_EQ(r.checks, (std::vector<std::string>{
                          "Portada cargó bien, pero no declara ningún enlace RSS en su código HTML.",
                          "Ninguna ruta RSS estándar (/feed/, /rss, /rss.xml, /atom.xml) respondió con noticias.",
                          "Respaldo Google News (site:127.0.0.1) encontró 40 noticias indexadas.",
                      }));
  // The language and country parameters follow the page language; the refused-page test shows the
  // es-419 and CL query used when no language is known.
  const std::string search = "/rss/search?q=site:127.0.0.1&hl=en-US&gl=US&ceid=US:en";
  EXPECT_EQ(gn_search(), search);
  // The feed address is the search itself on the Google News base, so the outlet is read through
  // that search.
  EXPECT_EQ(r.rss_url, google_.url(search, "localhost"));
  EXPECT_EQ(r.suggested_name, "The Daily");
  EXPECT_EQ(r.suggested_idioma, "en");
  EXPECT_EQ(r.sitio_web, site_.base());
  EXPECT_EQ(r.sample_count, 40u);

  // The same site when Google News has nothing either.
  google_.route("/rss/search", feed("vacío", 0));
  r = discover(site_.base() + "/");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.method, "unavailable");
  EXPECT_EQ(r.checks.back(), "Respaldo Google News (site:127.0.0.1) no devolvió noticias indexadas.");
  EXPECT_EQ(r.message,
            "127.0.0.1 no publica un feed RSS/Atom público y tampoco aparece indexado en Google News, por lo que Zelvra "
            "no puede descargar sus noticias automáticamente. Si el medio tiene una dirección RSS específica o un canal "
            "de YouTube, pega ese enlace directamente.");
  EXPECT_EQ(r.warning, std::nullopt);
  EXPECT_EQ(r.rss_url, "");
  EXPECT_EQ(r.sample_count, 0u);
  EXPECT_EQ(r.suggested_name, "The Daily");
}

TEST_F(DiscoveryTest, ARefusedPageStillGetsItsPathsProbed) {
  site_.route("/", Answer{.status = 403});
  site_.route("/atom.xml", feed("", 3));
  DiscoverResult r = discover(site_.url("/"));
  EXPECT_EQ(r.method, "rss_auto");
  EXPECT_EQ(r.checks.front(), "El sitio web bloqueó o rechazó la consulta directa (HTTP 403).");
  EXPECT_EQ(r.suggested_name, "127");  // nothing better than the host
  EXPECT_EQ(r.suggested_idioma, "es");

  // With every path and Google News failing, the message speaks of not connecting, unlike the
  // not-indexed text used when the page loaded.
  site_.route("/atom.xml", Answer{.status = 404});
  google_.route("/rss/search", Answer{.status = 500});
  r = discover(site_.url("/"));
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.checks.size(), 3u);
  EXPECT_EQ(r.message,
            "No podemos conectarnos a 127.0.0.1 ni encontrar noticias suyas en Google News. Verifica que la dirección "
            "esté bien escrita, o pega directamente la URL del feed RSS o el canal de YouTube del medio.");
  EXPECT_EQ(gn_search(), "/rss/search?q=site:127.0.0.1&hl=es-419&gl=CL&ceid=CL:es-419");

  // A site where nothing listens.
  endpoints_.google_news = "http://127.0.0.1:1";
  r = discover("http://127.0.0.1:1/");
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.checks.size(), 3u);
  EXPECT_EQ(r.checks[0].rfind("No se pudo conectar directamente con la portada (", 0), 0u) << r.checks[0];
  EXPECT_TRUE(r.checks[0].ends_with(").")) << r.checks[0];
  EXPECT_EQ(r.message.rfind("No podemos conectarnos a 127.0.0.1 ni", 0), 0u);
  EXPECT_EQ(r.sitio_web, "http://127.0.0.1:1");
}

// og:site_name is used only from 2 to 55 bytes, and a later one replaces an earlier one. A 1-byte
// "A" falls to the title cut at " | ". A 56-byte name falls past the 1-byte title "X" to the host
// label. Description whitespace runs collapse to one space.
TEST_F(DiscoveryTest, SiteNameAndDescriptionFromTheHead) {
  const std::string n55(55, 'n');
  const std::string n56(56, 'n');
  std::string long_description;
  // Each "ñ" is two bytes, so this is 400 bytes. The 360-byte cut keeps 180 whole letters, since
  // 360 is even.
  for (int i = 0; i < 200; ++i) long_description += "ñ";
  const struct {
    std::string head;
    std::string name;
    std::string description;
  } cases[] = {
      {"<meta property=og:site_name content=A><title>Diario | Inicio</title>", "Diario", ""},
      {"<meta property=og:site_name content=AB>", "AB", ""},
      {"<meta property=og:site_name content=" + n55 + ">", n55, ""},
      {"<meta property=og:site_name content=" + n56 + "><title>X</title>", "127", ""},
      {"<meta property=og:site_name content=Uno><meta property=og:site_name content=Dos>", "Dos", ""},
      // Attributes in capitals, quoted either way, with spaces around "=", or named by a longer name.
      {"<META PROPERTY = 'og:site_name' CONTENT=\"Diario Tres\">", "Diario Tres", ""},
      {"<meta name=OG:SITE_NAME content='Cuatro'>", "Cuatro", ""},
      {"<meta data-property=og:site_name content=Cinco>", "Cinco", ""},
      {"<meta\nname\t=\tDescription\ncontent\u00a0=\u00a0'Con  espacios'>", "127", "Con espacios"},
      {"<meta name=description content=''><meta property=og:description content=Segunda>"
       "<meta name=description content=Tercera>",
       "127", "Segunda"},
      {"<meta name=description content='" + long_description + "'>", "127", long_description.substr(0, 360)},
  };
  // Google News answers 404 in every case, so the name and description come only from the head or
  // the host.
  google_.route("/rss/search", Answer{.status = 404});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.head);
    // Each case replaces the home page on the same `site_`.
    site_.route("/", html("<html><head>" + c.head + "</head></html>"));
    DiscoverResult r = discover(site_.url("/"));
    EXPECT_EQ(r.suggested_name, c.name);
    EXPECT_EQ(r.suggested_description, c.description);
  }
}

// Only the first `kDiscoveryHeadBytes` of the page are searched, and the cut moves back to a UTF-8
// boundary. The tag ends with the two-byte "ñ" and ">".
TEST_F(DiscoveryTest, TheHeadEndsAt120000BytesOnACharacterBoundary) {
  const std::string tag = "<link rel=alternate type=application/rss+xml href=/f.xml title=ñ>";
  site_.route("/f.xml", feed("F", 2));
  google_.route("/rss/search", Answer{.status = 404});
  for (const bool fits : {true, false}) {
    // The tag's last byte is byte 120,000; or two bytes later, with the cut inside the "ñ".
    const size_t filler = kDiscoveryHeadBytes - tag.size() + (fits ? 0 : 2);
    site_.route("/", html(std::string(filler, ' ') + tag));
    DiscoverResult r = discover(site_.url("/"));
    EXPECT_EQ(r.method, fits ? "rss_auto" : "unavailable") << fits;
    EXPECT_EQ(r.checks.front(), fits ? "Portada declara 1 posible(s) enlace(s) RSS/Atom."
                                     : "Portada cargó bien, pero no declara ningún enlace RSS en su código HTML.");
  }
}

// The JSON always has these 17 keys in this order. An unset warning or channel id is written as
// null, an unset description as "", and quotes in values are escaped.
TEST(DiscoveryResultJson, SeventeenKeysInOrder) {
  DiscoverResult r;
  r.ok = true;
  r.method = "rss_auto";
  r.message = "m";
  r.checks = {"a", "b"};
  r.sitio_web = "https://d.cl";
  r.rss_url = "https://d.cl/feed/";
  r.suggested_name = "D \"uno\"";
  r.suggested_idioma = "es";
  r.suggested_formato = "digital";
  r.suggested_region = "chile";
  r.suggested_subregion = "nacional";
  r.suggested_pais = "Chile";
  r.sample_count = 2;
  r.sample_titles = {"t1", "t2"};
  EXPECT_EQ(discover_result_json(r),
            R"({"ok":true,"method":"rss_auto","message":"m","warning":null,"checks":["a","b"],)"
            R"("sitio_web":"https://d.cl","rss_url":"https://d.cl/feed/","youtube_channel_id":null,)"
            R"("suggested_name":"D \"uno\"","suggested_description":"","suggested_idioma":"es",)"
            R"("suggested_formato":"digital","suggested_region":"chile","suggested_subregion":"nacional",)"
            R"("suggested_pais":"Chile","sample_count":2,"sample_titles":["t1","t2"]})");
}

}  // namespace
}  // namespace zelvra
