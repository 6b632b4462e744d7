// The origin (scheme, host, port) of an absolute address, as libcurl's URL parser reads it.
// Used to keep requests on http and https and to tell when a redirect leaves the first origin.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

struct HttpOrigin {
  std::string scheme;  // lower case
  std::string host;    // lower case
  std::string port;    // explicit or the scheme's default

  bool operator==(const HttpOrigin&) const = default;
};

// None when `url` is not an absolute address with a host.
std::optional<HttpOrigin> origin_of(std::string_view url);

}  // namespace zelvra
