// One candidate feed address of discovery, fetched and read.
#include "fetcher/discovery.h"
#include "fetcher/discovery_steps.h"

namespace zelvra {

// Fetches with a browser User-Agent and an Accept header that prefers feeds. Each stage that fails
// gives its own error text, checked in this order: network failure, status, body read error, and
// summarize_feed rejecting the body.
Result<FeedSummary> probe_feed(const HttpClient& client, std::string_view address) {
  auto result = client.get(std::string(address),
                           {{"User-Agent", std::string(discovery::kBrowserUserAgent)},
                            {"Accept", "application/rss+xml, application/atom+xml, application/xml, text/xml;q=0.9, */*;q=0.5"}});
  if (!result.ok()) return Error{"Error de red: " + result.error};
  const HttpResponse& answer = *result.response;
  // Any status outside 200 to 299 fails, for example 304 or 404.
  if (answer.status < 200 || answer.status > 299) return Error{"HTTP " + std::to_string(answer.status)};
  if (answer.body_error) return Error{"Error leyendo respuesta: " + *answer.body_error};
  auto summary = summarize_feed(answer.body);
  if (!summary) return Error{"No es un feed RSS/Atom válido con noticias"};
  return std::move(*summary);
}

}  // namespace zelvra
