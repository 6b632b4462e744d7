/*
 * Parses an address with libcurl's URL API, accepting any scheme, and reduces it to a lower-cased
 * scheme and host plus a port, so that two addresses can be compared by origin. Any parse failure
 * gives none.
 */
#include "net/http_origin.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include <curl/curl.h>

namespace zelvra {
namespace {

struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Returns none on an error code or a null value; otherwise it copies the part and frees libcurl's
// buffer.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags) {
  char* value = nullptr;
  if (curl_url_get(url, which, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string out(value);
  curl_free(value);
  return out;
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

}  // namespace

std::optional<HttpOrigin> origin_of(std::string_view url) {
  std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
  if (!parsed) return std::nullopt;
  const std::string text(url);
  // Any scheme is parsed here so that a refused one can be named in the error.
  if (curl_url_set(parsed.get(), CURLUPART_URL, text.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return std::nullopt;
  }
  auto scheme = part(parsed.get(), CURLUPART_SCHEME, 0);
  if (!scheme) return std::nullopt;
  HttpOrigin origin;
  origin.scheme = lower(*scheme);
  origin.host = lower(part(parsed.get(), CURLUPART_HOST, 0).value_or(""));
  origin.port = part(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT).value_or("");
  return origin;
}

}  // namespace zelvra
