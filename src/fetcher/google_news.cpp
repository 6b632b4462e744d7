// Addresses of outlets' outside feeds: the Google News search feed and YouTube channel addresses.
#include "fetcher/discovery_helpers.h"
#include "net/url.h"

namespace zelvra {

std::optional<std::string> google_news_url(const Medio& medio, const Endpoints& endpoints) {
  const auto site = Url::parse(medio.sitio_web);
  if (!site || !site->host() || site->host()->empty()) return std::nullopt;
  std::string_view host = *site->host();
  while (host.starts_with("www.")) host.remove_prefix(4);
  const bool english = medio.idioma == "en" && medio.region != "chile";
  const std::string_view locale = english ? "hl=en-US&gl=US&ceid=US:en" : "hl=es-419&gl=CL&ceid=CL:es-419";
  return endpoints.google_news + "/rss/search?q=site:" + std::string(host) + "&" + std::string(locale);
}

// Answers the offset of the first "/channel/", not of the id that follows it.
std::optional<size_t> find_channel_path(std::string_view path) {
  const size_t at = path.find("/channel/");
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

// The first channel_id pair of the decoded query wins, and any later ones are ignored.
std::optional<std::string> find_channel_id_param(std::string_view query) {
  for (auto& [key, value] : form_decode(query)) {
    if (key == "channel_id") return std::move(value);
  }
  return std::nullopt;
}

}  // namespace zelvra
