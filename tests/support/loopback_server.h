// An in-process HTTP(S) server on 127.0.0.1 for every network test.
//
// Each test makes its own server, scripts its routes (a fixed answer or a handler per path) and
// points the code under test at url("/path") or at an endpoints table built from base(). The
// server records every request: method, path, query, headers, body, when its handling started
// and ended, and how many requests were being handled at once.
//
//   LoopbackServer server;
//   server.route("/feed.xml", Answer{.status = 200, .body = rss, .content_type = "application/rss+xml"});
//   auto result = client.get(server.url("/feed.xml"));
//   EXPECT_EQ(server.requests_to("/feed.xml").size(), 1u);
//
// A path without a route answers 404. Delays and stalls end early when the server is destroyed,
// so a test never hangs on its own server.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelvra::test {

struct Answer {
  int status = 200;
  std::string body{};
  std::string content_type = "text/plain";
  std::vector<std::pair<std::string, std::string>> headers{};
  std::chrono::milliseconds delay{0};  // wait this long before answering
  bool stall = false;       // never answer (until release_stalls() or the server ends)
  bool stall_body = false;  // send the status, headers and half the body, then stall
  bool chunked = false;     // send the body in chunks, without Content-Length
};

// A redirect answer to `location` (absolute or relative).
Answer redirect_to(std::string location, int status = 302);

struct RecordedRequest {
  using Clock = std::chrono::steady_clock;

  std::string method;
  std::string path;    // without the query
  std::string target;  // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // as received (no server additions)
  std::string body;
  Clock::time_point started;
  Clock::time_point finished;  // when the answer was ready (not set while stalled)
  int in_flight = 0;           // requests being handled when this one arrived, itself included

  // The first value of header `name`, compared without case.
  std::optional<std::string> header(std::string_view name) const;
};

using Handler = std::function<Answer(const RecordedRequest&)>;

struct TlsFiles {
  std::string certificate;  // PEM certificate chain of the server
  std::string private_key;  // PEM private key
};

// The test-only certificate authority and a server certificate it signed for 127.0.0.1 and
// localhost (tests/data/tls).
std::string test_ca_file();
TlsFiles test_server_tls();

class LoopbackServer {
 public:
  LoopbackServer();                            // plain HTTP
  explicit LoopbackServer(const TlsFiles& tls);  // HTTPS with that certificate
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Answers for GET and POST on `path` (exact match, query ignored). A later route replaces an
  // earlier one for the same path.
  void route(std::string path, Answer answer);
  void route(std::string path, Handler handler);

  // Routes "/<name>/1" ... "/<name>/<hops>", each redirecting to the next and the last to `target`.
  // Returns the address of the first (the one to request); `hops` redirects in a row.
  std::string redirect_chain(const std::string& name, int hops, const std::string& target);

  int port() const;
  // "http://127.0.0.1:PORT" (or https). `host` may name another loopback host such as "localhost".
  std::string base(std::string_view host = "127.0.0.1") const;
  std::string url(std::string_view path, std::string_view host = "127.0.0.1") const;

  // Requests in arrival order (also those still being handled).
  std::vector<RecordedRequest> requests() const;
  std::vector<RecordedRequest> requests_to(std::string_view path) const;
  // The most requests ever handled at once.
  int max_in_flight() const;

  // Lets every stalled answer go on (a stalled answer then ends without a body).
  void release_stalls();

 struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zelvra::test
