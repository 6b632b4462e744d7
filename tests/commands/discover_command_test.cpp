// Discovery as the sources page and the command-line tool reach it.
#include "commands/discover_command.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_call.h"
#include "support/loopback_server.h"
#include "support/recent_feed.h"
#include "support/temp_dir.h"

namespace zelvra {
namespace {

using testing::run_command;

TEST(DiscoverOutletCommand, AnswersTheResultOrTheInputError) {
  test::LoopbackServer site;
  // The page declares its feed with a relative href, which discovery resolves against the page
  // URL.
  site.route("/site/", test::Answer{.body = "<html><head><link rel=\"alternate\" type=\"application/rss+xml\" "
                                            "href=\"noticias.xml\"></head></html>",
                                    .content_type = "text/html"});
  site.route("/site/noticias.xml", test::recent_feed({"Uno", "Dos", "Tres", "Cuatro"}, "https://d.cl/"));
  AppState state{"/nonexistent/zelvra.db"};  // discovery never opens the database

  // The spaces around the url do not prevent discovery, and all four feed items count toward
  // sample_count.
  auto found = run_command(state, "discover_outlet", Json{{"url", "  " + site.url("/site/") + " "}});
  ASSERT_TRUE(found.ok) << found.payload;
  const Json r = Json::parse(found.payload);
  EXPECT_EQ(r["method"], "rss_auto");
  EXPECT_EQ(r["rss_url"], site.url("/site/noticias.xml"));
  EXPECT_EQ(r["sample_count"], 4);

  // A single word with no domain part is refused with the input message rather than with a fetch
  // failure.
  auto refused = run_command(state, "discover_outlet", Json{{"url", "diario"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "Ingresa un dominio completo (ej: biobiochile.cl o bbc.com).");
}

// The same discovery through the command-line tool. The JSON arguments are shell-quoted, and the
// printed output is parsed as the result.
TEST(ZelvraCmdTool, DiscoversADeclaredFeed) {
  test::LoopbackServer site;
  site.route("/site/", test::Answer{.body = "<html><head><title>Diario Prueba</title><link rel=\"alternate\" "
                                            "type=\"application/rss+xml\" href=\"/site/feed.xml\"></head></html>",
                                    .content_type = "text/html"});
  site.route("/site/feed.xml", test::recent_feed({"Uno", "Dos", "Tres"}, "https://d.cl/"));
  testing::TempDir dir;
  const Json args = {{"url", site.url("/site/")}};
  auto run = testing::run_zelvra_cmd("--db " + testing::shell_quote((dir / "zelvra.db").string()) +
                                     " discover_outlet " + testing::shell_quote(args.dump()));
  ASSERT_EQ(run.status, 0) << run.out;
  const Json r = Json::parse(run.out);
  EXPECT_EQ(r["method"], "rss_auto");
  EXPECT_EQ(r["rss_url"], site.url("/site/feed.xml"));
  EXPECT_EQ(r["sample_count"], 3);
  // The page title becomes suggested_name, and sitio_web is the server's base URL rather than the
  // page path.
  EXPECT_EQ(r["suggested_name"], "Diario Prueba");
  EXPECT_EQ(r["sitio_web"], site.base());
}

}  // namespace
}  // namespace zelvra
