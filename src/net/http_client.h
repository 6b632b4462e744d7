// The program's one HTTP client (over libcurl), made by make_client for each run or command.
//
// Contract:
// - Every client has its limits: a whole-request time-out (all redirect hops, the connection, the
//   request and reading the whole answer), a connection time-out of 6 s, at most 5 redirects in a
//   row (a 6th is an error), a cap on the answer body. There is no client without them.
// - Only http and https addresses are fetched, for the first request and for every redirect.
// - No default header is sent: no User-Agent, no Accept (libcurl's "Accept: */*" is suppressed),
//   no Expect. Each request sets its own headers.
// - Redirects are followed by the client itself: a header marked `credential` (API keys, tokens),
//   as well as Authorization, Cookie and Proxy-Authorization, is sent only to the scheme, host and
//   port of the first request. 303, and 301/302 after a POST, continue as a GET without body.
//   A request marked `same_origin_redirects` (one that carries a key, maybe in its address) fails
//   instead of following a redirect that leaves that origin.
// - Trusted roots: the system's, plus the certificates of the PEM file named by SSL_CERT_FILE
//   (else CURL_CA_BUNDLE), read when the client is made. An unreadable or unusable file adds none.
// - A client is a cheap handle: copies share its open connections (each used by one request at a
//   time), DNS answers and TLS sessions, and may be used from many threads at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvra {

struct HttpHeader {
  std::string name{};
  std::string value{};
  bool credential = false;  // never sent to another origin after a redirect
};

struct HttpRequest {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // sent with POST only
  bool same_origin_redirects = false;  // a redirect to another scheme, host or port is an error
};

struct HttpResponse {
  long status = 0;
  std::vector<HttpHeader> headers;  // the final answer's headers, in arrival order, values trimmed
  std::string body;                 // bytes as received
  std::string final_url;            // the address after every redirect
  // Set when the answer's status and headers arrived but its body could not be read whole (cut
  // off, time-out while reading, larger than the cap). `body` then holds what arrived.
  std::optional<std::string> body_error;

  // The first value of the answer header `name` (compared without case), as raw bytes.
  std::optional<std::string> header(std::string_view name) const;
};

// Either an answer (any status) or the reason none arrived (network, TLS, time-out, too many
// redirects, refused address) as readable text.
struct HttpResult {
  std::optional<HttpResponse> response;
  std::string error;

  bool ok() const { return response.has_value(); }
};

struct HttpLimits {
  std::chrono::milliseconds timeout{std::chrono::seconds(30)};
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(6)};
  int max_redirects = 5;
  std::size_t max_body_bytes = 32u * 1024u * 1024u;
};

class HttpClient {
 public:
  explicit HttpClient(const HttpLimits& limits);

  HttpResult send(const HttpRequest& request) const;
  HttpResult get(std::string url, std::vector<HttpHeader> headers = {}) const;
  HttpResult post(std::string url, std::vector<HttpHeader> headers, std::string body) const;

  const HttpLimits& limits() const;

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

// The client of every outgoing request of the program, with a whole-request time-out of
// `seconds` and the fixed limits above. Never fails.
HttpClient make_client(unsigned seconds);

}  // namespace zelvra
