/*
 * Sends GET and POST requests through libcurl and follows redirects itself, so that each hop can
 * be checked. HttpClient holds one Shared block through a shared_ptr. That block carries the
 * limits, the extra trust roots, a libcurl share object for DNS and TLS sessions guarded by
 * per-kind mutexes, and a pool of idle easy handles. send checks the method and headers, leases a
 * handle, and loops: perform_hop runs one hop with the time left before a single deadline, on_body
 * and on_header fill a Hop, and a redirect rewrites the request and goes round again. The last hop
 * becomes the HttpResponse; any failure becomes an HttpResult holding only an error text.
 */
#include "net/http_client.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <utility>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include "net/http_origin.h"
#include "net/trusted_roots.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

using Clock = std::chrono::steady_clock;

// curl_global_init must run once, before any handle is used; call_once ensures this whichever
// thread builds the first client.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// ASCII case-insensitive comparison for header names; the four-iterator std::equal makes strings
// of different lengths unequal.
bool iequals(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool has_header(const std::vector<HttpHeader>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const HttpHeader& h) { return iequals(h.name, name); });
}

// Headers that carry who the caller is: sent to the first origin only.
bool is_credential(const HttpHeader& h) {
  // The credential flag lets a caller mark any other header to be stripped on cross-origin
  // redirects, like the three standard ones.
  return h.credential || iequals(h.name, "Authorization") || iequals(h.name, "Cookie") ||
         iequals(h.name, "Proxy-Authorization");
}

// Only these five codes are followed; 300 and 304 come back as ordinary responses.
bool is_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Refuses headers that could split the request into extra lines: CR, LF or NUL anywhere, or a
// colon or space in the name. An empty name is refused as well.
bool header_is_safe(const HttpHeader& h) {
  if (h.name.empty()) return false;
  const auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  if (std::any_of(h.name.begin(), h.name.end(), bad)) return false;
  if (std::any_of(h.name.begin(), h.name.end(), [](char c) { return c == ':' || c == ' '; })) return false;
  return std::none_of(h.value.begin(), h.value.end(), bad);
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// What the callbacks collect during one hop. Callbacks never throw into libcurl.
struct Hop {
  // cap is the body limit; over_cap tells perform_hop that the write stopped because of it, not
  // because of the network.
  std::size_t cap = 0;
  std::string body;
  std::vector<HttpHeader> headers;
  // Set by the blank line that ends a header block; send uses it to tell whether full headers
  // arrived before a transfer failed.
  bool headers_done = false;
  bool over_cap = false;
};

size_t on_body(char* data, size_t size, size_t count, void* user) noexcept {
  auto* hop = static_cast<Hop*>(user);
  const size_t n = size * count;
  try {
    // With cap 1000, 900 bytes held and a chunk of 200, 1100 exceeds the cap and the transfer is
    // aborted with a write error.
    if (hop->body.size() + n > hop->cap) {
      hop->over_cap = true;
      return CURL_WRITEFUNC_ERROR;
    }
    hop->body.append(data, n);
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

// libcurl passes one header line per call, including the status line and the blank line that ends
// the block.
size_t on_header(char* data, size_t size, size_t count, void* user) noexcept {
  auto* hop = static_cast<Hop*>(user);
  const size_t n = size * count;
  try {
    std::string_view line(data, n);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.rfind("HTTP/", 0) == 0) {
      // A new status line: an interim (1xx) answer's headers are dropped.
      hop->headers.clear();
      hop->headers_done = false;
    } else if (line.empty()) {
      hop->headers_done = true;
    } else if ((line.front() == ' ' || line.front() == '\t') && !hop->headers.empty()) {
      auto& last = hop->headers.back().value;
      last += ' ';
      last += trim_ows(line);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      hop->headers.push_back(
          {std::string(line.substr(0, colon)), std::string(trim_ows(line.substr(colon + 1))), false});
    }
  } catch (...) {
    // Returning a count other than n makes libcurl abort the transfer.
    return 0;
  }
  return n;
}

}  // namespace

struct HttpClient::Shared {
  HttpLimits limits;
  TrustedRoots roots;
  CURLSH* share = nullptr;
  // One mutex per kind of shared data, indexed by the curl_lock_data value libcurl passes in.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
  // Idle request handles: each keeps its own open connections, so requests reuse them. libcurl's
  // shared connection cache is not safe across threads; a handle is used by one request at a time.
  std::mutex pool_mutex;
  std::vector<EasyHandle> idle;
  static constexpr std::size_t kMaxIdle = 24;

  // Reuses the handle returned most recently. When none is idle it makes a new one, which can be
  // null; send checks for that.
  EasyHandle take() {
    {
      std::lock_guard lock(pool_mutex);
      if (!idle.empty()) {
        EasyHandle easy = std::move(idle.back());
        idle.pop_back();
        return easy;
      }
    }
    return EasyHandle(curl_easy_init());
  }
  // Once 24 handles are idle, the extra one is destroyed as easy goes out of scope, closing its
  // connections.
  void give_back(EasyHandle easy) noexcept {
    try {
      std::lock_guard lock(pool_mutex);
      if (idle.size() < kMaxIdle) idle.push_back(std::move(easy));
    } catch (...) {
      // The handle is simply closed.
    }
  }

  // If curl_share_init fails, share stays null and requests run without sharing DNS or TLS
  // sessions.
  Shared(const HttpLimits& l, TrustedRoots r) : limits(l), roots(std::move(r)) {
    share = curl_share_init();
    if (share == nullptr) return;
    curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Shared::lock);
    curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Shared::unlock);
    curl_share_setopt(share, CURLSHOPT_USERDATA, this);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  }
  ~Shared() {
    // Idle handles may still be attached to the share, and libcurl refuses to clean up a share in
    // use, so they are closed first.
    idle.clear();
    if (share != nullptr) curl_share_cleanup(share);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;

  // libcurl calls lock and unlock around each access to shared data; kinds outside the array are
  // ignored.
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept {
    auto* self = static_cast<Shared*>(user);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) self->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) noexcept {
    auto* self = static_cast<Shared*>(user);
    if (data >= 0 && data < CURL_LOCK_DATA_LAST) self->locks[data].unlock();
  }
  // Runs whenever libcurl sets up a TLS context, adding this client's extra roots to the store
  // OpenSSL verifies against.
  static CURLcode add_roots(CURL*, void* ssl_ctx, void* user) noexcept {
    const auto* self = static_cast<const Shared*>(user);
    self->roots.add_to(SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx)));
    return CURLE_OK;
  }
};

namespace {

struct HopOutcome {
  CURLcode code = CURLE_OK;
  std::string message;
  long status = 0;
  std::string effective_url;
  std::optional<std::string> redirect_url;
};

HopOutcome perform_hop(CURL* easy, HttpClient::Shared& shared, const HttpRequest& req, Hop& hop,
                       std::chrono::milliseconds remaining) {
  // Clears every option left by the handle's previous request while keeping its open connections,
  // so nothing carries over between requests.
  curl_easy_reset(easy);
  std::array<char, CURL_ERROR_SIZE> errbuf{};

  HeaderList list;
  const auto append = [&](const std::string& line) {
    // curl_slist_append returns the list head, which is the same pointer once the list exists;
    // release before reset stops unique_ptr from freeing the list it is about to hold again.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (grown != nullptr) {
      (void)list.release();
      list.reset(grown);
    }
  };
  for (const auto& h : req.headers) append(h.name + ": " + h.value);
  // Suppress what libcurl would add by itself.
  if (!has_header(req.headers, "Accept")) append("Accept:");
  if (req.method == "POST") {
    if (!has_header(req.headers, "Expect")) append("Expect:");
    if (!has_header(req.headers, "Content-Type")) append("Content-Type:");
  }

  // The connect limit never outlasts the deadline: with connect_timeout 10 s and 3 s remaining,
  // the connect gets 3000 ms.
  const auto connect = std::min(shared.limits.connect_timeout, remaining);
  curl_easy_setopt(easy, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed by send, hop by hop, so the origin and redirect count can be checked.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  // Signals must not be used for timeouts when several threads run requests.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // At least 1 ms, because 0 would mean no timeout to libcurl.
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(remaining.count(), 1)));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(connect.count(), 1)));
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errbuf.data());
  // The list lives until this function returns, after curl_easy_perform has finished with it.
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.get());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &hop);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &hop);
  if (shared.share != nullptr) curl_easy_setopt(easy, CURLOPT_SHARE, shared.share);
  if (!shared.roots.empty()) {
    // A cached trust store would be shared with later connections; build a fresh one each time so
    // the added roots stay with this client.
    curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &HttpClient::Shared::add_roots);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &shared);
  }
  if (req.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    // libcurl reads the body in place; req refers to send's current request, which outlives the
    // hop.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, req.body.data());
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }

  HopOutcome out;
  out.code = curl_easy_perform(easy);
  // The status stays 0 when no response arrived.
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &out.status);
  char* effective = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective != nullptr) {
    out.effective_url = effective;
  }
  char* location = nullptr;
  // libcurl reports the Location target resolved against the current address, even though it does
  // not follow it.
  if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr) {
    out.redirect_url = std::string(location);
  }
  // A cap overflow is named first, then libcurl's detailed buffer, then the generic text for the
  // code.
  if (out.code != CURLE_OK) {
    if (hop.over_cap) {
      out.message = "response body larger than " + std::to_string(hop.cap) + " bytes";
    } else if (errbuf[0] != '\0') {
      out.message = errbuf.data();
    } else {
      out.message = curl_easy_strerror(out.code);
    }
  }
  // errbuf lives on this stack frame, so the handle must stop pointing at it before it is reused.
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, nullptr);
  return out;
}

// Messages may quote bytes from outside (host names, server texts): keep them valid UTF-8.
HttpResult failure(std::string_view message) {
  HttpResult r;
  r.error = repair_utf8(message);
  return r;
}

}  // namespace

// Names match without regard to case; when a header repeats, only the first value is returned.
std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (iequals(h.name, name)) return h.value;
  }
  return std::nullopt;
}

// Extra trust roots are read from the environment once, when the client is built.
HttpClient::HttpClient(const HttpLimits& limits) {
  init_curl_once();
  shared_ = std::make_shared<Shared>(limits, TrustedRoots::from_environment());
}

const HttpLimits& HttpClient::limits() const { return shared_->limits; }

HttpResult HttpClient::get(std::string url, std::vector<HttpHeader> headers) const {
  return send(HttpRequest{"GET", std::move(url), std::move(headers), {}, false});
}

HttpResult HttpClient::post(std::string url, std::vector<HttpHeader> headers, std::string body) const {
  return send(HttpRequest{"POST", std::move(url), std::move(headers), std::move(body), false});
}

HttpResult HttpClient::send(const HttpRequest& request) const {
  try {
    // Any other method is refused before a handle is taken.
    if (request.method != "GET" && request.method != "POST") {
      return failure("unsupported request method " + request.method);
    }
    if (!std::all_of(request.headers.begin(), request.headers.end(), header_is_safe)) {
      return failure("invalid request header");
    }
    // Lease returns the handle to the pool on every exit, including exceptions.
    struct Lease {
      Shared& shared;
      EasyHandle easy;
      ~Lease() {
        if (easy) shared.give_back(std::move(easy));
      }
    } lease{*shared_, shared_->take()};
    if (!lease.easy) return failure("could not start a request");

    const auto& limits = shared_->limits;
    // One deadline covers the whole redirect chain: with a 30 s timeout and a first hop of 12 s,
    // the second hop gets about 18 s.
    const auto deadline = Clock::now() + limits.timeout;
    const auto first_origin = origin_of(request.url);
    HttpRequest current = request;

    for (int redirects = 0;; ++redirects) {
      const auto origin = origin_of(current.url);
      if (!origin) return failure("invalid address");  // the address may hold a key: never quoted
      if (origin->scheme != "http" && origin->scheme != "https") {
        return failure("unsupported address scheme \"" + origin->scheme + "\"");
      }
      const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (remaining.count() <= 0) {
        return failure("Operation timed out after " + std::to_string(limits.timeout.count()) + " milliseconds");
      }

      Hop hop;
      hop.cap = limits.max_body_bytes;
      const HopOutcome out = perform_hop(lease.easy.get(), *shared_, current, hop, remaining);
      // A redirect status counts only when libcurl also produced a target address.
      const bool redirect = is_redirect(out.status) && out.redirect_url.has_value();

      // A failure after complete headers on a non-redirect, such as the body cap, still returns
      // the response with body_error; any other failure ends the request.
      if (out.code != CURLE_OK && !(hop.headers_done && !redirect)) return failure(out.message);

      if (redirect && out.code == CURLE_OK) {
        // With max_redirects 5, five redirects are followed and the sixth fails.
        if (redirects >= limits.max_redirects) {
          return failure("Maximum (" + std::to_string(limits.max_redirects) + ") redirects followed");
        }
        current.url = *out.redirect_url;
        // 303 always switches to GET; 301 and 302 switch only a POST; 307 and 308 keep the method
        // and body.
        if (out.status == 303 || ((out.status == 301 || out.status == 302) && current.method == "POST")) {
          current.method = "GET";
          current.body.clear();
          std::erase_if(current.headers, [](const HttpHeader& h) {
            return iequals(h.name, "Content-Type") || iequals(h.name, "Content-Length");
          });
        }
        const auto next = origin_of(current.url);
        // An address that cannot be parsed counts as another origin; that hop then either refuses
        // the request or sheds its credential headers.
        if (!next || !first_origin || !(*next == *first_origin)) {
          if (current.same_origin_redirects) return failure("redirect to another origin refused");
          std::erase_if(current.headers, is_credential);
        }
        continue;
      }

      HttpResponse response;
      response.status = out.status;
      response.headers = std::move(hop.headers);
      response.body = std::move(hop.body);
      // Falls back to the request address when libcurl reports no effective one.
      response.final_url = out.effective_url.empty() ? current.url : out.effective_url;
      if (out.code != CURLE_OK) response.body_error = repair_utf8(out.message);
      HttpResult result;
      result.response = std::move(response);
      return result;
    }
  } catch (const std::exception& e) {
    return failure(e.what());
  } catch (...) {
    return failure("request failed");
  }
}

// Only the overall timeout is set here; every other limit keeps its HttpLimits default.
HttpClient make_client(unsigned seconds) {
  HttpLimits limits;
  limits.timeout = std::chrono::seconds(seconds);
  return HttpClient(limits);
}

}  // namespace zelvra
