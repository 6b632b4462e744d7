/*
 * Exercises feed fetching over HTTP against a loopback server that records every request. It
 * covers download_feed with its conditional headers, validator filtering and result kinds, and the
 * reading of stored validators from the feed_cache table. It also covers fetch_feed, which
 * downloads, parses and records the answer in that table. fetch_feed hands new validators back as
 * pending_validators instead of storing them, and only commit_feed_validators writes them, so a
 * caller that could not keep the articles gets the whole feed again next time. A final group
 * checks that downloads from the Google News endpoint run at most two at a time.
 */
#include "fetcher/feed_download.h"

#include <algorithm>
#include <ctime>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fetcher/google_news_gate.h"
#include "storage/db.h"
#include "storage/schema.h"
#include "support/temp_dir.h"
#include "net/endpoints.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;
using test::RecordedRequest;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Kind = FeedResponse::Kind;

// Smallest body the download tests serve: a valid RSS document with no items.
const char* const kRss =
    "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>T</title></channel></rss>";

// Keeps only the header names, so a test can compare the full set of headers sent; a repeated name
// collapses to one.
std::set<std::string> header_names(const RecordedRequest& r) {
  std::set<std::string> names;
  for (const auto& [name, value] : r.headers) names.insert(name);
  return names;
}

TEST(FeedDownload, ConditionalHeadersFollowTheStoredValidators) {
  LoopbackServer server;
  server.route("/feed.xml", Answer{.body = kRss});
  const auto client = make_client(5);
  // Any change to the agent string changes this length and fails here.
  ASSERT_EQ(kFeedUserAgent.size(), 91u);
  struct Case {
    const char* name;
    StoredValidators stored;
    bool youtube;
    std::optional<std::string> if_none_match;
    std::optional<std::string> if_modified_since;
  };
  const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
  // A stored validator that is empty counts as absent. The YouTube flag suppresses both headers
  // even when both are stored.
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
    // Besides the exact values, no header may be sent other than Host, User-Agent and the expected
    // validators.
    std::set<std::string> expected = {"Host", "User-Agent"};
    if (c.if_none_match) expected.insert("If-None-Match");
    if (c.if_modified_since) expected.insert("If-Modified-Since");
    EXPECT_EQ(header_names(req), expected) << c.name;
  }
}

TEST(FeedDownload, ValidatorsSentBackGetNotModified) {
  LoopbackServer server;
  const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
  // Answers 304 only when the client sends back the ETag it was given, so the second call proves
  // the stored value travelled back.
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

  // The validators from the first answer are passed back as the stored pair.
  const auto second = download_feed(client, server.url("/feed.xml"), {first.etag, first.last_modified}, false);
  EXPECT_EQ(second.kind, Kind::not_modified);
  EXPECT_EQ(second.status, 304);
  // A 304 is not an error: the kind is not_modified and no error text is set.
  EXPECT_TRUE(second.error.empty());
}

TEST(FeedDownload, ValidatorValuesOutsideVisibleAsciiCountAsAbsent) {
  struct Case {
    std::optional<std::string> value;
    std::optional<std::string> used;
  };
  // Visible ASCII and tab are kept as they are, and an empty value stays empty. A byte of 0x80 or
  // above, DEL (0x7F), or a control byte below 0x20 other than tab makes the whole value absent.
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
  // Through a real download, the non-ASCII ETag is dropped while the plain Last-Modified of the
  // same answer is still returned.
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
  // Chains of five and six redirects that end at /ok. Five are followed; six end in a Red: failure
  // with status 0.
  const std::string five = server.redirect_chain("five", 5, "/ok");
  const std::string six = server.redirect_chain("six", 6, "/ok");

  HttpLimits limits;
  limits.timeout = std::chrono::seconds(3);  // room for a busy machine; only the stall waits for it
  // Smaller than the 5000-byte bodies below. A 200 answer over the cap fails with a Lectura: error
  // but keeps status 200, while a 404 over it is still reported only as HTTP 404.
  limits.max_body_bytes = 1000;
  const HttpClient client(limits);

  struct Case {
    std::string url;
    Kind kind;
    int32_t status;
    std::string error_start;
  };
  // Status 0 means no HTTP status was obtained. A refused connection on port 1, a stalled answer,
  // a file: address given directly or reached by redirect, and an over-long redirect chain all end
  // that way.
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
    // For HTTP errors the text is exactly HTTP followed by the code, with nothing after it.
    if (c.kind == Kind::http_error) {
      EXPECT_EQ(r.error, c.error_start) << c.url;
    }
  }
  // Releases the handler still held by the stall route after the client gave up at its timeout.
  server.release_stalls();
}

TEST(FeedDownload, TlsServerOfAnUntrustedAuthorityIsANetworkFailure) {
  // The server presents a certificate from the test authority. Only when SSL_CERT_FILE points at
  // that authority's file does the download succeed.
  LoopbackServer server(test::test_server_tls());
  server.route("/feed.xml", Answer{.body = kRss});
  const std::string ca = test::test_ca_file();
  struct Case {
    const char* ssl_cert_file;
    Kind kind;
  };
  for (const Case c : {Case{ca.c_str(), Kind::content}, Case{nullptr, Kind::failed}}) {
    test::ScopedEnv cert_file("SSL_CERT_FILE", c.ssl_cert_file);
    // Given no value in both cases, so this variable cannot supply another trust store.
    test::ScopedEnv bundle("CURL_CA_BUNDLE", nullptr);
    const auto r = download_feed(make_client(5), server.url("/feed.xml"), {}, false);
    EXPECT_EQ(r.kind, c.kind) << r.error;
    if (c.kind == Kind::failed) {
      EXPECT_THAT(r.error, StartsWith("Red: "));
    }
  }
}

TEST(FeedCacheRead, StoredValidatorsOrNothing) {
  testing::TempDir dir;
  const auto db = dir / "zelvra.db";
  {
    auto conn = open_db(db);
    ASSERT_TRUE(conn) << conn.error();
    ASSERT_TRUE(apply_schema(*conn));
    // Three rows: one with only an ETag, one with only a Last-Modified, and one whose ETag is
    // stored as a blob instead of text.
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
  // The last case points at a database in a directory that does not exist; the read gives two
  // absent values rather than an error.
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

// A small RSS feed whose entries were published an hour ago.
std::string recent_rss(int entries) {
  char date[64];
  // One hour before now, formatted in the RFC 822 style with GMT, so the dates are fresh whenever
  // the test runs.
  const std::time_t when = std::time(nullptr) - 3600;
  std::tm tm{};
  gmtime_r(&when, &tm);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &tm);
  std::string rss = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Diario</title>";
  for (int i = 0; i < entries; ++i) {
    const std::string n = std::to_string(i);
    rss += "<item><title>Titular de prueba numero " + n + "</title><link>https://diario.example.cl/nota-" + n +
           "</link><description>Bajada de la nota " + n + "</description><pubDate>" + date + "</pubDate></item>";
  }
  return rss + "</channel></rss>";
}

// Columns of one feed_cache row as the tests read them; the optional fields are NULL in the table.
struct CacheRow {
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  int64_t status = 0;
  std::optional<std::string> error;
};

// The feed-cache row of `url`, none when there is no row.
std::optional<CacheRow> cache_row(const std::filesystem::path& db, const std::string& url) {
  // Opens its own connection on each call, so it sees what fetch_feed wrote. A failure to open,
  // prepare or bind reads the same as no row.
  auto conn = open_db(db);
  if (!conn) return std::nullopt;
  auto stmt = conn->prepare("SELECT etag, last_modified, last_status, last_error FROM feed_cache WHERE url = ?1");
  if (!stmt || !stmt->bind_text(1, url)) return std::nullopt;
  auto row = stmt->step();
  if (!row || !*row) return std::nullopt;
  return CacheRow{*stmt->optional_text(0), *stmt->optional_text(1), *stmt->integer(2), *stmt->optional_text(3)};
}

// Gives every fetch test a fresh database in a temporary directory with the schema applied. It
// also provides an outlet whose slug, nombre and formato are set, a loopback server of its own,
// and a client from make_client(5).
class FetchFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    state_.db_path = dir_ / "zelvra.db";
    auto conn = open_db(state_.db_path);
    ASSERT_TRUE(conn) << conn.error();
    ASSERT_TRUE(apply_schema(*conn));
    outlet_.slug = "diario";
    outlet_.nombre = "Diario";
    outlet_.formato = "digital";
  }

  std::optional<CacheRow> row(const std::string& url) const { return cache_row(state_.db_path, url); }

  testing::TempDir dir_;
  AppState state_;
  Medio outlet_;
  LoopbackServer server_;
  HttpClient client_ = make_client(5);
};

TEST_F(FetchFeed, ValidatorsAreKeptOnlyAfterTheArticlesWereCommitted) {
  const std::string date = "Wed, 21 Oct 2026 07:28:00 GMT";
  const std::string rss = recent_rss(2);
  server_.route("/feed.xml", [&](const RecordedRequest& req) {
    if (req.header("If-None-Match") == "\"v1\"") return Answer{.status = 304};
    return Answer{.body = rss, .content_type = "application/rss+xml", .headers = {{"ETag", "\"v1\""}, {"Last-Modified", date}}};
  });
  const std::string url = server_.url("/feed.xml");

  auto first = fetch_feed(client_, state_, outlet_, url, false);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(first->articulos.size(), 2u);
  // The answer is recorded at once, its validators not yet.
  auto stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 200);
  EXPECT_EQ(stored->etag, std::nullopt);

  // The caller could not commit the articles: the next download asks for the whole feed again.
  auto again = fetch_feed(client_, state_, outlet_, url, false);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(again->articulos.size(), 2u);
  EXPECT_EQ(server_.requests().back().header("If-None-Match"), std::nullopt);

  // Writes the validators held by the second fetch; from here on, requests carry them.
  commit_feed_validators(state_, again->pending_validators);
  stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->etag, "\"v1\"");
  EXPECT_EQ(stored->last_modified, date);

  // With validators stored, the server answers 304. The result has no articles and nothing
  // pending, status 304 is recorded, and the stored validators are kept.
  auto unchanged = fetch_feed(client_, state_, outlet_, url, false);
  ASSERT_TRUE(unchanged) << unchanged.error();
  EXPECT_TRUE(unchanged->articulos.empty());
  EXPECT_FALSE(unchanged->pending_validators);
  const auto last = server_.requests().back();
  EXPECT_EQ(last.header("If-None-Match"), "\"v1\"");
  EXPECT_EQ(last.header("If-Modified-Since"), date);
  stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 304);
  EXPECT_EQ(stored->etag, "\"v1\"");
  EXPECT_EQ(stored->last_modified, date);
}

// After commit the row still gets the feed's ETag; the youtube flag only stops it from being sent,
// across both fetches.
TEST_F(FetchFeed, YoutubeFeedKeepsItsRowButNeverSendsValidators) {
  server_.route("/feeds/videos.xml", Answer{.body = recent_rss(1), .headers = {{"ETag", "\"y1\""}}});
  const std::string url = server_.url("/feeds/videos.xml?channel_id=UC123");
  for (int i = 0; i < 2; ++i) {
    auto fetched = fetch_feed(client_, state_, outlet_, url, true);
    ASSERT_TRUE(fetched) << fetched.error();
    commit_feed_validators(state_, fetched->pending_validators);
  }
  for (const auto& req : server_.requests()) {
    EXPECT_EQ(req.header("If-None-Match"), std::nullopt);
    EXPECT_EQ(req.header("User-Agent"), std::string(kFeedUserAgent));
  }
  const auto stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->etag, "\"y1\"");
}

TEST_F(FetchFeed, ErrorIsStoredAndALaterSuccessClearsIt) {
  const std::string url = server_.url("/feed.xml");
  server_.route("/feed.xml", Answer{.status = 404, .body = "no"});
  auto failed = fetch_feed(client_, state_, outlet_, url, false);
  // An HTTP error makes fetch_feed fail with the same text download_feed gives, and that text is
  // stored along with the status.
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "HTTP 404");
  auto stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 404);
  EXPECT_EQ(stored->error, "HTTP 404");

  server_.route("/feed.xml", Answer{.body = recent_rss(0)});
  auto ok = fetch_feed(client_, state_, outlet_, url, false);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_TRUE(ok->articulos.empty());  // a valid feed without entries is a success
  stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, 200);
  EXPECT_EQ(stored->error, std::nullopt);
}

// An unusable ETag in a later answer must not overwrite a good stored one: the commit leaves "old"
// in place.
TEST_F(FetchFeed, NonAsciiEtagLeavesTheStoredOneInPlace) {
  const std::string url = server_.url("/feed.xml");
  server_.route("/feed.xml", Answer{.body = recent_rss(1), .headers = {{"ETag", "\"old\""}}});
  auto first = fetch_feed(client_, state_, outlet_, url, false);
  ASSERT_TRUE(first) << first.error();
  commit_feed_validators(state_, first->pending_validators);

  server_.route("/feed.xml", Answer{.body = recent_rss(1), .headers = {{"ETag", "\"nuevo-\xC3\xB1\""}}});
  auto second = fetch_feed(client_, state_, outlet_, url, false);
  ASSERT_TRUE(second) << second.error();
  commit_feed_validators(state_, second->pending_validators);
  const auto stored = row(url);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->etag, "\"old\"");
}

// A page that is not a feed, a body over the 1000-byte cap, a refused connection and a file:
// address all fail before a feed is parsed. Each error has its prefix followed by detail, and no
// feed_cache row is created for the address.
TEST_F(FetchFeed, FailuresBeforeAParsedAnswerWriteNoRow) {
  server_.route("/page.html", Answer{.body = "<!DOCTYPE html><html><body>hola</body></html>", .content_type = "text/html"});
  HttpLimits limits;
  limits.timeout = std::chrono::seconds(5);
  limits.max_body_bytes = 1000;
  const HttpClient capped(limits);
  // Forty entries, well over the 1000-byte cap of the client used here.
  server_.route("/huge.xml", Answer{.body = recent_rss(40)});
  struct Case {
    std::string url;
    std::string error_start;
  };
  const Case cases[] = {
      {server_.url("/page.html"), "XML/RSS: "},
      {server_.url("/huge.xml"), "Lectura: "},
      {"http://127.0.0.1:1/feed.xml", "Red: "},
      {"file:///etc/hostname", "Red: "},
  };
  for (const auto& c : cases) {
    auto fetched = fetch_feed(capped, state_, outlet_, c.url, false);
    ASSERT_FALSE(fetched) << c.url;
    EXPECT_THAT(fetched.error(), StartsWith(c.error_start)) << c.url;
    EXPECT_GT(fetched.error().size(), c.error_start.size()) << c.url;
    EXPECT_FALSE(row(c.url)) << c.url;
  }
}

TEST_F(FetchFeed, GoogleNewsDownloadsRunTwoAtATime) {
  server_.route("/rss/search", Answer{.body = recent_rss(1), .delay = std::chrono::milliseconds(400)});
  // The Google News endpoint of the state is the same server under another host name.
  state_.endpoints.google_news = server_.base("localhost");
  const std::string url = state_.endpoints.google_news + "/rss/search?q=site:example.cl";

  // Three concurrent fetches of the same Google News address, each answered after 400 ms.
  std::vector<bool> ok(3, false);
  {
    // The jthreads join when the vector goes out of scope, so all three fetches are done before
    // the checks.
    std::vector<std::jthread> downloads;
    for (int i = 0; i < 3; ++i) {
      downloads.emplace_back([&, i] { ok[i] = fetch_feed(client_, state_, outlet_, url, false).ok(); });
    }
  }
  for (const bool b : ok) EXPECT_TRUE(b);
  auto seen = server_.requests_to("/rss/search");
  ASSERT_EQ(seen.size(), 3u);
  // No more than two requests were at the server at once, and the third started only after one of
  // the first two finished.
  EXPECT_EQ(server_.max_in_flight(), 2);
  std::sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.started < b.started; });
  EXPECT_GE(seen[2].started, std::min(seen[0].finished, seen[1].finished));
}

// enter_google_news_gate gives a permit only for addresses that contain the gate host; other
// addresses get none and can go ahead.
TEST(GoogleNewsGate, OtherAddressesPassWithoutAPermit) {
  const std::string host = "news.google.com";
  EXPECT_FALSE(enter_google_news_gate("https://www.example.cl/rss", host).has_value());
  // The test is a byte-exact substring: the host in another case is another host.
  EXPECT_FALSE(enter_google_news_gate("https://NEWS.GOOGLE.COM/rss/search?q=a", host).has_value());
  EXPECT_TRUE(enter_google_news_gate("https://news.google.com/rss/search?q=a", host).has_value());
}

}  // namespace
}  // namespace zelvra
