/*
 * Serves one production table, built on first use, and cuts a base address down to its host and
 * port.
 */
#include "net/endpoints.h"

namespace zelvra {

const Endpoints& default_endpoints() {
  static const Endpoints table;
  return table;
}

std::string_view endpoint_host(std::string_view base) {
  if (const auto scheme_end = base.find("://"); scheme_end != std::string_view::npos) {
    base.remove_prefix(scheme_end + 3);
  }
  return base.substr(0, base.find('/'));
}

}  // namespace zelvra
