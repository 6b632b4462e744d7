#include "fetcher/feed_download.h"

#include <algorithm>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fetcher/google_news_gate.h"
#include "main/db.h"
#include "main/schema.h"
#include "main/temp_dir.h"
#include "net/endpoints.h"
#include "support/loopback_server.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;
using test::RecordedRequest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Kind = FeedResponse::Kind;

const char* const kRss =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title></channel></rss>";

std::set<std::string> header_names(const RecordedRequest& r) {
  std::set<std::string> names;
  for (const auto& [name, value] : r.headers) names.insert(name);
  return names;
}

TEST(FeedDownload, ConditionalHeadersFollowTheStoredValidators) {
  LoopbackServer server;
  server.route("/feed.xml", Answer{.body = kRss});
  const auto client = make_client(5);
  ASSERT_EQ(kFeedUserAgent.size(), 91u);
  struct Case {
    const char* name;
    StoredValidators stored;
    bool youtube;
    std::optional<std::string> if_none_match;
    std::optional<std::string> if_modified_since;
  };
  const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
  const Case cases[] = {
      {"nothing stored", {}, false, std::nullopt, std::nullopt},
      {"both stored", {"\"v1\"", date}, false, "\"v1\"", date},
      {"empty ETag not sent", {"", date}, false, std::nullopt, date},
      {"empty Last-Modified not sent", {"W/\"x\"", ""}, false, "W/\"x\"", std::nullopt},
      {"YouTube feeds never send them", {"\"v1\"", date}, true, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto before = server.requests().size();
    const auto r = download_feed(client, server.url("/feed.xml"), c.stored, c.youtube);
    ASSERT_EQ(r.kind, Kind::content) << c.name << ": " << r.error;
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), before + 1) << c.name;
    const auto& req = seen.back();
    EXPECT_EQ(req.header("User-Agent"), std::string(kFeedUserAgent)) << c.name;
    EXPECT_EQ(req.header("If-None-Match"), c.if_none_match) << c.name;
    EXPECT_EQ(req.header("If-Modified-Since"), c.if_modified_since) << c.name;
    std::set<std::string> expected = {"Host", "User-Agent"};
    if (c.if_none_match) expected.insert("If-None-Match");
    if (c.if_modified_since) expected.insert("If-Modified-Since");
    EXPECT_EQ(header_names(req), expected) << c.name;
  }
}

TEST(FeedDownload, ValidatorsSentBackGetNotModified) {
  LoopbackServer server;
  const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
  server.route("/feed.xml", [&](const RecordedRequest& req) {
    if (req.header("If-None-Match") == "\"v1\"") return Answer{.status = 304};
    return Answer{.body = kRss, .headers = {{"ETag", "\"v1\""}, {"Last-Modified", date}}};
  });
  const auto client = make_client(5);

  const auto first = download_feed(client, server.url("/feed.xml"), {}, false);
  ASSERT_EQ(first.kind, Kind::content) << first.error;
  EXPECT_EQ(first.status, 200);
  EXPECT_EQ(first.body, kRss);
  EXPECT_EQ(first.etag, "\"v1\"");
  EXPECT_EQ(first.last_modified, date);

  const auto second = download_feed(client, server.url("/feed.xml"), {first.etag, first.last_modified}, false);
  EXPECT_EQ(second.kind, Kind::not_modified);
  EXPECT_EQ(second.status, 304);
  EXPECT_TRUE(second.error.empty());
}

TEST(FeedDownload, ValidatorValuesOutsideVisibleAsciiCountAsAbsent) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> used;
  };
  const Case cases[] = {
      {"\"abc-123\"", "\"abc-123\""},
      {"", ""},
      {"W/\"a\tb\"", "W/\"a\tb\""},
      {"caf\xC3\xA9", std::nullopt},
      {"a\x7F", std::nullopt},
      {"a\x1F", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(usable_validator(c.value), c.used) << c.value.value_or("(none)");
  }

  LoopbackServer server;
  server.route("/feed.xml", Answer{.body = kRss, .headers = {{"ETag", "\"\xC3\xB1\""}, {"Last-Modified", "x"}}});
  const auto r = download_feed(make_client(5), server.url("/feed.xml"), {}, false);
  ASSERT_EQ(r.kind, Kind::content) << r.error;
  EXPECT_EQ(r.etag, std::nullopt);
  EXPECT_EQ(r.last_modified, "x");
}

TEST(FeedDownload, AnswersAndFailuresGetTheirTexts) {
  LoopbackServer server;
  server.route("/ok", Answer{.body = kRss});
  server.route("/empty", Answer{.status = 204});
  server.route("/gone", Answer{.status = 404, .body = "no"});
  server.route("/busy", Answer{.status = 503});
  server.route("/teapot", Answer{.status = 418});
  server.route("/stall", Answer{.stall = true});
  server.route("/huge", Answer{.body = std::string(5000, 'x')});
  server.route("/huge-404", Answer{.status = 404, .body = std::string(5000, 'x')});
  server.route("/to-file", test::redirect_to("file:///etc/hostname"));
  const std::string five = server.redirect_chain("five", 5, "/ok");
  const std::string six = server.redirect_chain("six", 6, "/ok");

  HttpLimits limits;
  limits.timeout = std::chrono::milliseconds(800);
  limits.max_body_bytes = 1000;
  const HttpClient client(limits);

  struct Case {
    std::string url;
    Kind kind;
    int32_t status;
    std::string error_start;
  };
  const Case cases[] = {
      {server.url("/ok"), Kind::content, 200, ""},
      {server.url("/empty"), Kind::content, 204, ""},
      {five, Kind::content, 200, ""},
      {server.url("/gone"), Kind::http_error, 404, "HTTP 404"},
      {server.url("/busy"), Kind::http_error, 503, "HTTP 503"},
      {server.url("/teapot"), Kind::http_error, 418, "HTTP 418"},
      {server.url("/huge-404"), Kind::http_error, 404, "HTTP 404"},
      {server.url("/huge"), Kind::failed, 200, "Lectura: "},
      {six, Kind::failed, 0, "Red: "},
      {server.url("/stall"), Kind::failed, 0, "Red: "},
      {server.url("/to-file"), Kind::failed, 0, "Red: "},
      {"file:///etc/hostname", Kind::failed, 0, "Red: "},
      {"http://127.0.0.1:1/feed.xml", Kind::failed, 0, "Red: "},
  };
  for (const auto& c : cases) {
    const auto r = download_feed(client, c.url, {}, false);
    EXPECT_EQ(r.kind, c.kind) << c.url << ": " << r.error;
    EXPECT_EQ(r.status, c.status) << c.url;
    if (c.error_start.empty()) {
      EXPECT_TRUE(r.error.empty()) << c.url << ": " << r.error;
    } else {
      EXPECT_THAT(r.error, StartsWith(c.error_start)) << c.url;
    }
    if (c.kind == Kind::http_error) {
      EXPECT_EQ(r.error, c.error_start) << c.url;
    }
  }
  server.release_stalls();
}

TEST(FeedCacheRead, StoredValidatorsOrNothing) {
  testing::TempDir dir;
  const auto db = dir / "zelvra.db";
  {
    auto conn = open_db(db);
    ASSERT_TRUE(conn) << conn.error();
    ASSERT_TRUE(apply_schema(*conn));
    ASSERT_TRUE(conn->exec(
        "INSERT INTO feed_cache (url, etag, last_modified, last_fetch_ts, last_status, last_error) VALUES "
        "('https://a.cl/rss', '\"e1\"', NULL, 1, 200, NULL), "
        "('https://b.cl/rss', NULL, 'Mon, 01 Jan 2024 00:00:00 GMT', 1, 200, NULL), "
        "('https://c.cl/rss', X'2265FF22', 'x', 1, 200, NULL)"));
  }
  struct Case {
    std::filesystem::path db;
    const char* url;
    std::optional<std::string> etag;
    std::optional<std::string> last_modified;
  };
  const Case cases[] = {
      {db, "https://a.cl/rss", "\"e1\"", std::nullopt},
      {db, "https://b.cl/rss", std::nullopt, "Mon, 01 Jan 2024 00:00:00 GMT"},
      {db, "https://a.cl/rss/", std::nullopt, std::nullopt},     // the key is the address exactly
      {db, "https://c.cl/rss", std::nullopt, std::nullopt},      // a value that is not text
      {dir / "missing" / "zelvra.db", "https://a.cl/rss", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto stored = read_feed_validators(c.db, c.url);
    EXPECT_EQ(stored.etag, c.etag) << c.url;
    EXPECT_EQ(stored.last_modified, c.last_modified) << c.url;
  }
}

TEST(GoogleNewsGate, ThreeDownloadsRunTwoThenOne) {
  LoopbackServer server;
  server.route("/rss/search", Answer{.body = kRss, .delay = std::chrono::milliseconds(400)});
  // The Google News endpoint of this table is the same server under another host name.
  Endpoints endpoints;
  endpoints.google_news = server.base("localhost");
  const std::string url = endpoints.google_news + "/rss/search?q=site:example.cl";
  const auto client = make_client(10);

  std::vector<Kind> kinds(3, Kind::failed);
  {
    std::vector<std::jthread> downloads;
    for (int i = 0; i < 3; ++i) {
      downloads.emplace_back([&, i] {
        const auto permit = enter_google_news_gate(url, endpoint_host(endpoints.google_news));
        kinds[i] = download_feed(client, url, {}, false).kind;
      });
    }
  }
  for (const auto k : kinds) EXPECT_EQ(k, Kind::content);
  auto seen = server.requests_to("/rss/search");
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(server.max_in_flight(), 2);
  std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.started < b.started; });
  EXPECT_GE(seen[2].started, std::min(seen[0].finished, seen[1].finished));
}

TEST(GoogleNewsGate, OtherAddressesPassWithoutAPermit) {
  const std::string host = "news.google.com";
  EXPECT_FALSE(enter_google_news_gate("https://www.example.cl/rss", host).has_value());
  // The test is a byte-exact substring: the host in another case is another host.
  EXPECT_FALSE(enter_google_news_gate("https://NEWS.GOOGLE.COM/rss/search?q=a", host).has_value());
  EXPECT_TRUE(enter_google_news_gate("https://news.google.com/rss/search?q=a", host).has_value());
}

}  // namespace
}  // namespace zelvra
