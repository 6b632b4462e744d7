#include "net/http_client.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/trusted_roots.h"
#include "support/loopback_server.h"
#include "support/scoped_env.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;
using test::ScopedEnv;
using ::testing::HasSubstr;

HttpClient client_with(std::chrono::milliseconds timeout, std::size_t max_body = 32u << 20) {
  HttpLimits limits;
  limits.timeout = timeout;
  limits.max_body_bytes = max_body;
  return HttpClient(limits);
}

std::set<std::string> header_names(const test::RecordedRequest& r) {
  std::set<std::string> names;
  for (const auto& [name, value] : r.headers) names.insert(name);
  return names;
}

TEST(HttpClient, SendsOnlyTheCallersHeaders) {
  LoopbackServer server;
  server.route("/a", Answer{.body = "ok"});
  const auto client = make_client(5);

  const auto get = client.get(server.url("/a"), {{"User-Agent", "probe/1"}});
  ASSERT_TRUE(get.ok()) << get.error;
  const std::string big(5000, 'x');  // large enough for libcurl to want "Expect: 100-continue"
  const auto post = client.post(server.url("/a"), {{"X-Key", "k"}}, big);
  ASSERT_TRUE(post.ok()) << post.error;

  const auto seen = server.requests_to("/a");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(header_names(seen[0]), (std::set<std::string>{"Host", "User-Agent"}));
  EXPECT_EQ(seen[0].header("User-Agent"), "probe/1");
  EXPECT_EQ(seen[1].method, "POST");
  EXPECT_EQ(seen[1].body, big);
  EXPECT_EQ(header_names(seen[1]), (std::set<std::string>{"Host", "X-Key", "Content-Length"}));
}

TEST(HttpClient, AnswerCarriesStatusHeadersBytesAndFinalAddress) {
  LoopbackServer server;
  const std::string bytes("a\0b\xff", 4);
  server.route("/final", Answer{.status = 203,
                                .body = bytes,
                                .headers = {{"X-Twice", "first"}, {"X-Twice", "second"}, {"ETag", "\"v1\""}}});
  server.route("/start", test::redirect_to("/final", 301));

  const auto result = make_client(5).get(server.url("/start"));
  ASSERT_TRUE(result.ok()) << result.error;
  const auto& r = *result.response;
  EXPECT_EQ(r.status, 203);
  EXPECT_EQ(r.body, bytes);
  EXPECT_EQ(r.header("x-twice"), "first");
  EXPECT_EQ(r.header("etag"), "\"v1\"");
  EXPECT_EQ(r.header("Last-Modified"), std::nullopt);
  EXPECT_EQ(r.final_url, server.url("/final"));
  EXPECT_FALSE(r.body_error);
}

TEST(HttpClient, FollowsAtMostFiveRedirects) {
  LoopbackServer server;
  server.route("/feed.xml", Answer{.body = "<rss/>"});
  struct Case {
    int hops;
    bool ok;
  };
  for (const Case c : {Case{0, true}, Case{1, true}, Case{5, true}, Case{6, false}}) {
    const std::string first = c.hops == 0 ? server.url("/feed.xml")
                                          : server.redirect_chain("r" + std::to_string(c.hops), c.hops, "/feed.xml");
    const auto result = make_client(5).get(first);
    EXPECT_EQ(result.ok(), c.ok) << c.hops << " hops: " << result.error;
    if (c.ok) {
      EXPECT_EQ(result.response->body, "<rss/>");
    } else {
      EXPECT_THAT(result.error, HasSubstr("redirects"));
    }
  }
}

TEST(HttpClient, RefusesEverySchemeButHttpAndHttps) {
  LoopbackServer server;
  server.route("/to-file", test::redirect_to("file:///etc/hostname"));
  server.route("/to-ftp", test::redirect_to("ftp://127.0.0.1/x"));
  const auto client = make_client(5);
  for (const std::string& address :
       {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"), std::string("gopher://127.0.0.1/"),
        std::string("not an address"), server.url("/to-file"), server.url("/to-ftp")}) {
    const auto result = client.get(address);
    EXPECT_FALSE(result.ok()) << address;
    EXPECT_FALSE(result.error.empty()) << address;
  }
}

TEST(HttpClient, CredentialsStayWithTheFirstOrigin) {
  LoopbackServer server;
  server.route("/end", Answer{.body = "done"});
  server.route("/same", test::redirect_to("/end"));
  // Same server, other host name: another origin.
  server.route("/elsewhere", test::redirect_to(server.url("/end", "localhost")));

  const std::vector<HttpHeader> headers = {{"x-api-key", "secret", true},
                                           {"Authorization", "Bearer secret"},
                                           {"anthropic-version", "2023-06-01"}};
  struct Case {
    const char* path;
    bool credentials_forwarded;
  };
  for (const Case c : {Case{"/same", true}, Case{"/elsewhere", false}}) {
    const auto before = server.requests_to("/end").size();
    const auto result = make_client(5).post(server.url(c.path), headers, "{}");
    ASSERT_TRUE(result.ok()) << result.error;
    const auto seen = server.requests_to("/end");
    ASSERT_EQ(seen.size(), before + 1);
    const auto& last = seen.back();
    EXPECT_EQ(last.header("x-api-key").has_value(), c.credentials_forwarded) << c.path;
    EXPECT_EQ(last.header("Authorization").has_value(), c.credentials_forwarded) << c.path;
    EXPECT_EQ(last.header("anthropic-version"), "2023-06-01") << c.path;
  }
}

TEST(HttpClient, RequestKeptOnItsOriginRefusesRedirectsElsewhere) {
  LoopbackServer server;
  server.route("/end", Answer{.body = "done"});
  server.route("/same", test::redirect_to("/end", 307));
  server.route("/elsewhere", test::redirect_to(server.url("/end?key=k", "localhost"), 307));
  for (const char* path : {"/same", "/elsewhere"}) {
    HttpRequest request;
    request.method = "POST";
    request.url = server.url(path) + "?key=secret";
    request.body = "{}";
    request.same_origin_redirects = true;
    const auto before = server.requests_to("/end").size();
    const auto result = make_client(5).send(request);
    if (std::string_view(path) == "/same") {
      ASSERT_TRUE(result.ok()) << result.error;
      EXPECT_EQ(result.response->body, "done");
      EXPECT_EQ(server.requests_to("/end").size(), before + 1);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error, "redirect to another origin refused");
      EXPECT_EQ(server.requests_to("/end").size(), before);
    }
  }
}

TEST(HttpClient, RedirectStatusDecidesWhetherAPostStaysAPost) {
  LoopbackServer server;
  server.route("/end", Answer{.body = "done"});
  struct Case {
    int status;
    const char* method;
    bool keeps_body;
  };
  for (const Case c : {Case{301, "GET", false}, Case{302, "GET", false}, Case{303, "GET", false},
                       Case{307, "POST", true}, Case{308, "POST", true}}) {
    const std::string path = "/moved" + std::to_string(c.status);
    server.route(path, test::redirect_to("/end", c.status));
    const auto result = make_client(5).post(server.url(path), {{"Content-Type", "application/json"}}, "{\"a\":1}");
    ASSERT_TRUE(result.ok()) << result.error;
    const auto last = server.requests_to("/end").back();
    EXPECT_EQ(last.method, c.method) << c.status;
    EXPECT_EQ(last.body, c.keeps_body ? "{\"a\":1}" : "") << c.status;
  }
}

TEST(HttpClient, StalledServerEndsAtTheTimeOut) {
  LoopbackServer server;
  server.route("/stall", Answer{.stall = true});
  const auto result = client_with(std::chrono::milliseconds(600)).get(server.url("/stall"));
  EXPECT_FALSE(result.ok());
  EXPECT_THAT(result.error, HasSubstr("timed out"));
}

TEST(HttpClient, BodyThatCannotBeReadWholeKeepsTheAnswer) {
  LoopbackServer server;
  const std::string big(4000, 'x');
  server.route("/sized", Answer{.body = big});
  server.route("/chunked", Answer{.body = big, .chunked = true});
  server.route("/fits", Answer{.body = std::string(1000, 'y')});
  server.route("/cut", Answer{.body = big, .stall_body = true});
  const auto capped = client_with(std::chrono::seconds(5), 1000);
  const auto short_wait = client_with(std::chrono::milliseconds(600));

  struct Case {
    const HttpClient& client;
    const char* path;
    bool body_ok;
  };
  for (const Case& c : {Case{capped, "/sized", false}, Case{capped, "/chunked", false}, Case{capped, "/fits", true},
                        Case{short_wait, "/cut", false}}) {
    const auto result = c.client.get(server.url(c.path));
    ASSERT_TRUE(result.ok()) << c.path << ": " << result.error;
    EXPECT_EQ(result.response->status, 200) << c.path;
    EXPECT_EQ(!result.response->body_error.has_value(), c.body_ok) << c.path;
  }
}

TEST(HttpClient, HeaderWithLineBreakIsRefusedBeforeSending) {
  LoopbackServer server;
  server.route("/a", Answer{.body = "ok"});
  const auto result = make_client(5).get(server.url("/a"), {{"X-Key", "k\r\nX-Injected: 1"}});
  EXPECT_FALSE(result.ok());
  EXPECT_TRUE(server.requests().empty());
}

TEST(HttpClient, OneClientServesManyThreads) {
  LoopbackServer server;
  server.route("/a", Answer{.body = "ok", .delay = std::chrono::milliseconds(20)});
  const auto client = make_client(10);
  std::vector<int> failures(6, 0);
  {
    std::vector<std::jthread> threads;
    for (std::size_t t = 0; t < failures.size(); ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < 5; ++i) {
          const auto r = client.get(server.url("/a"));
          if (!r.ok() || r.response->body != "ok") ++failures[t];
        }
      });
    }
  }
  for (int f : failures) EXPECT_EQ(f, 0);
  EXPECT_EQ(server.requests_to("/a").size(), 30u);
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TrustedRoots, ReadsEveryCertificateOfABundle) {
  const auto ca = read_text(test::test_ca_file());
  const auto server_cert = read_text(test::test_server_tls().certificate);
  struct Case {
    std::string pem;
    std::size_t count;
  };
  for (const Case& c : {Case{ca, 1}, Case{ca + "\n" + server_cert, 2}, Case{"", 0}, Case{"not a certificate", 0},
                        Case{"-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n", 0}}) {
    EXPECT_EQ(TrustedRoots::from_pem(c.pem).size(), c.count) << c.pem.substr(0, 40);
  }
}

TEST(TrustedRoots, TlsServerOfTheTestAuthorityIsReachedOnlyWhenTheEnvironmentNamesIt) {
  LoopbackServer server(test::test_server_tls());
  server.route("/feed.xml", Answer{.body = "<rss/>"});
  const std::string ca = test::test_ca_file();
  const std::string missing = std::string(ZELVRA_BINARY_DIR) + "/no-such-ca.pem";
  struct Case {
    const char* name;
    const char* ssl_cert_file;
    const char* curl_ca_bundle;
    bool reached;
  };
  const Case cases[] = {
      {"SSL_CERT_FILE names the CA", ca.c_str(), nullptr, true},
      {"CURL_CA_BUNDLE names the CA", nullptr, ca.c_str(), true},
      {"neither is set", nullptr, nullptr, false},
      {"SSL_CERT_FILE missing hides CURL_CA_BUNDLE", missing.c_str(), ca.c_str(), false},
  };
  for (const auto& c : cases) {
    ScopedEnv cert_file("SSL_CERT_FILE", c.ssl_cert_file);
    ScopedEnv bundle("CURL_CA_BUNDLE", c.curl_ca_bundle);
    const auto result = make_client(5).get(server.url("/feed.xml"));
    EXPECT_EQ(result.ok(), c.reached) << c.name << ": " << result.error;
    if (c.reached && result.ok()) {
      EXPECT_EQ(result.response->body, "<rss/>") << c.name;
    }
  }
}

TEST(TrustedRoots, UnusableRootsFileStillGivesAClientWithItsLimits) {
  const std::string garbage = std::string(ZELVRA_BINARY_DIR) + "/unusable-ca.pem";
  std::ofstream(garbage) << "-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n";
  ScopedEnv cert_file("SSL_CERT_FILE", garbage.c_str());

  LoopbackServer server;
  server.route("/stall", Answer{.stall = true});
  server.route("/ok", Answer{.body = "ok"});
  const auto client = make_client(1);
  EXPECT_TRUE(client.get(server.url("/ok")).ok());
  const auto stalled = client.get(server.url("/stall"));
  EXPECT_FALSE(stalled.ok());
  EXPECT_THAT(stalled.error, HasSubstr("timed out"));
  EXPECT_FALSE(client.get(server.redirect_chain("r", 6, "/ok")).ok());
  server.release_stalls();
}

}  // namespace
}  // namespace zelvra
