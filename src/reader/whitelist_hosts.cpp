/*
 * Each entry is lower-cased after trimming and reduced to a host, either from the parsed address
 * or by stripping text by hand; entries that end empty are dropped and the order is kept.
 */
#include "reader/whitelist_hosts.h"

#include <string_view>

#include "net/url.h"
#include "text/unicode.h"

namespace zelvra {

namespace {

std::string_view strip_leading(std::string_view text, std::string_view prefix) {
  while (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
  return text;
}

std::string host_of_entry(const std::string& entry) {
  const std::string text = to_lower(trim_space(entry));
  if (auto url = Url::parse(text); url && url->host() && !url->host()->empty()) {
    return std::string(strip_leading(*url->host(), "www."));
  }
  // Used when parsing gives no host. find('/') returning npos keeps the whole rest, so "diario.cl"
  // stays "diario.cl" and "diario.cl/opinion" becomes "diario.cl".
  std::string_view bare = strip_leading(text, "https://");
  bare = strip_leading(bare, "http://");
  bare = strip_leading(bare, "www.");
  return std::string(bare.substr(0, bare.find('/')));
}

}  // namespace

std::vector<std::string> whitelist_hosts(const std::vector<std::string>& entries) {
  std::vector<std::string> hosts;
  for (const std::string& entry : entries) {
    std::string host = host_of_entry(entry);
    if (!host.empty()) hosts.push_back(std::move(host));
  }
  return hosts;
}

}  // namespace zelvra
