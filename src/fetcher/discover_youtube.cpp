// Discovery of a YouTube channel: its id from the address or from the channel page, then its
// channel feed.
#include <re2/re2.h>

#include "fetcher/discovery_steps.h"
#include "fetcher/sync.h"
#include "text/unicode.h"

namespace zelvra::discovery {

namespace {

// Searched for by find_channel_path; its size is skipped to reach the id.
constexpr std::string_view kChannelPath = "/channel/";
constexpr size_t kMinChannelIdBytes = 20;

// The id after "/channel/" in the path, when it looks like one.
std::optional<std::string> channel_id_from_path(const std::string& path) {
  // Example: "/channel/UCxxxxxxxxxxxxxxxxxxxxxx/videos" keeps the text up to the next "/",
  // trimmed; it must start with "UC" and be at least 20 bytes, else nothing.
  const auto at = find_channel_path(path);
  if (!at) return std::nullopt;
  std::string_view rest = std::string_view(path).substr(*at + kChannelPath.size());
  rest = trim_space(rest.substr(0, rest.find('/')));
  if (!rest.starts_with("UC") || rest.size() < kMinChannelIdBytes) return std::nullopt;
  return std::string(rest);
}

// What the channel page tells: the id in its embedded data and a name from its title.
struct ChannelPage {
  std::optional<std::string> id;
  std::string name;
};

// Fetches the channel page with a browser User-Agent. A transport failure or a status outside
// 200–299 adds a check line and returns an empty page; a body error returns empty with no line.
ChannelPage read_channel_page(Context& ctx) {
  ChannelPage page;
  auto result = ctx.client.get(ctx.url.href(), {{"User-Agent", std::string(kBrowserUserAgent)}});
  if (!result.ok()) {
    ctx.result.checks.push_back("No se pudo abrir la página de YouTube (" + result.error + ")");
    return page;
  }
  const HttpResponse& answer = *result.response;
  if (answer.status < 200 || answer.status > 299) {
    ctx.result.checks.push_back("Página de YouTube respondió HTTP " + std::to_string(answer.status));
    return page;
  }
  if (answer.body_error) return page;
  const std::string text = page_text(answer);
  std::string id;
  if (RE2::PartialMatch(text, CHANNEL_ID_RE(), &id)) page.id = std::move(id);
  std::string title;
  if (RE2::PartialMatch(text, TITLE_TAG_RE(), &title)) {
    std::string name = site_name_from_title(title, ctx.host);
    // Removes every " - YouTube" (10 bytes), searching again from the start after each erase.
    for (size_t at; (at = name.find(" - YouTube")) != std::string::npos;) name.erase(at, 10);
    page.name = std::string(trim_space(name));
  }
  return page;
}

// Both success and failure give the same fixed suggestions; sitio_web is the typed input.
void fill_fixed(DiscoverResult& r, const Context& ctx) {
  r.sitio_web = ctx.input;
  r.suggested_idioma = "es";
  r.suggested_formato = "tv";
  r.suggested_region = "chile";
  r.suggested_subregion = "nacional";
  r.suggested_pais = "Chile";
}

// Moves the collected checks out of ctx.result, so it must be the last use of that result.
DiscoverResult failure(Context& ctx) {
  DiscoverResult r = std::move(ctx.result);
  set_outcome(r, false, "unavailable",
              "No pudimos leer un canal de YouTube desde ese enlace. Pega la portada del canal (ej: "
              "https://www.youtube.com/@biobiochile).");
  fill_fixed(r, ctx);
  return r;
}

}  // namespace

DiscoverResult discover_youtube(Context& ctx) {
  std::optional<std::string> id;
  // The query's channel_id comes first, then the path; the page is fetched only when both give
  // nothing, so page_name stays empty otherwise.
  if (ctx.url.query()) id = find_channel_id_param(*ctx.url.query());
  if (!id) id = channel_id_from_path(ctx.url.path());
  std::string page_name;
  if (!id) {
    ChannelPage page = read_channel_page(ctx);
    id = std::move(page.id);
    page_name = std::move(page.name);
  }
  if (!id) {
    ctx.result.checks.push_back("No se encontró el ID del canal (UC...) en esa dirección de YouTube.");
    return failure(ctx);
  }

  auto summary = probe_feed(ctx.client, youtube_channel_feed_url(ctx.endpoints, *id));
  if (!summary) {
    ctx.result.checks.push_back("Feed del canal YouTube falló: " + summary.error());
    return failure(ctx);
  }
  const std::string count = std::to_string(summary->item_count);
  ctx.result.checks.push_back("Feed oficial de YouTube verificado (" + count + " videos recientes)");
  // Moved only after the last check line is pushed, so that line is part of the result.
  DiscoverResult r = std::move(ctx.result);
  set_outcome(r, true, "youtube", "Canal de YouTube verificado con " + count + " videos recientes.");
  fill_fixed(r, ctx);
  r.youtube_channel_id = std::move(*id);
  // Feed title first, then the page's name, then a fixed text.
  r.suggested_name = !summary->title.empty() ? summary->title
                     : !page_name.empty()    ? page_name
                                             : "Canal de YouTube";
  r.suggested_description = "Canal oficial de YouTube agregado por el usuario.";
  set_samples(r, *summary);
  return r;
}

}  // namespace zelvra::discovery
