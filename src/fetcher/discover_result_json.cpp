/*
 * Serializes a discovery outcome into one compact JSON object for the page, with a fixed key
 * order. An absent warning or channel id becomes null, and checks and sample titles become string
 * arrays. Each call writes into a fresh string, so the result is exactly one object.
 */
#include "core/json_writer.h"
#include "fetcher/discovery.h"

namespace zelvra {

std::string discover_result_json(const DiscoverResult& r) {
  std::string out;
  JsonWriter w(out);
  w.begin_object()
      .key("ok").boolean(r.ok)
      .key("method").string(r.method)
      .key("message").string(r.message)
      .key("warning").optional_string(r.warning)
      .key("checks").string_list(r.checks)
      .key("sitio_web").string(r.sitio_web)
      .key("rss_url").string(r.rss_url)
      .key("youtube_channel_id").optional_string(r.youtube_channel_id)
      .key("suggested_name").string(r.suggested_name)
      .key("suggested_description").string(r.suggested_description)
      .key("suggested_idioma").string(r.suggested_idioma)
      .key("suggested_formato").string(r.suggested_formato)
      .key("suggested_region").string(r.suggested_region)
      .key("suggested_subregion").string(r.suggested_subregion)
      .key("suggested_pais").string(r.suggested_pais)
      .key("sample_count").unsigned_integer(r.sample_count)
      .key("sample_titles").string_list(r.sample_titles)
      .end_object();
  return out;
}

}  // namespace zelvra
