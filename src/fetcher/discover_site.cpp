// Discovery of a web site's feed: the address itself, the feeds its page declares, the standard
// feed paths, and last a Google News search feed for the site.
#include <re2/re2.h>

#include <algorithm>
#include <array>
#include <unordered_set>

#include "fetcher/discovery_steps.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra::discovery {

namespace {

// Limits for an accepted og:site_name, counted in bytes, and for the description length, counted
// in characters by utf8_prefix.
constexpr size_t kSiteNameMinBytes = 2;
constexpr size_t kSiteNameMaxBytes = 55;
constexpr size_t kDescriptionChars = 180;

// Tried after the declared feeds, each appended to the site's base address.
constexpr std::array<std::string_view, 6> kStandardFeedPaths = {"/feed/",    "/rss",       "/rss.xml",
                                                                "/feed.xml", "/atom.xml", "/index.xml"};

struct GoogleNewsLocale {
  std::string_view hl, gl, ceid;
};

// By the guessed region first, then by the page's language.
GoogleNewsLocale google_news_locale(std::string_view region, std::string_view language) {
  // A language with no entry, Spanish included, falls back to the Chilean locale. For example,
  // region americas with language pt picks the pt entry, while region chile with pt still gives
  // Chile.
  static constexpr GoogleNewsLocale kChile{"es-419", "CL", "CL:es-419"};
  static constexpr std::pair<std::string_view, GoogleNewsLocale> kByLanguage[] = {
      {"en", {"en-US", "US", "US:en"}},
      {"pt", {"pt-BR", "BR", "BR:pt-419"}},
      {"fr", {"fr", "FR", "FR:fr"}},
      {"de", {"de", "DE", "DE:de"}},
  };
  if (region == "chile") return kChile;
  for (const auto& [lang, locale] : kByLanguage) {
    if (language == lang) return locale;
  }
  return kChile;
}

// The first `max_bytes` of `text`, shortened to end on a character boundary.
std::string_view head_of(std::string_view text, size_t max_bytes) {
  // Steps back while the cut falls on a UTF-8 continuation byte: for 'aé' (bytes 61 C3 A9) with
  // max 2, text[2] is a continuation byte, so end drops to 1 and only 'a' is kept.
  if (text.size() <= max_bytes) return text;
  size_t end = max_bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

std::string lower_attr(std::string_view tag, std::string_view name) {
  auto value = html_attr(tag, name);
  return value ? to_lower(*value) : std::string();
}

}  // namespace

// Reads the start of an HTML page for its language, a better site name, a description and the feed
// links it declares. Values already in site are kept unless the page offers one that passes the
// checks below.
void read_head(const Context& ctx, std::string_view head, std::string_view final_url, SiteFindings& site) {
  const re2::StringPiece text(head.data(), head.size());
  std::string lang;
  if (RE2::PartialMatch(text, HTML_LANG_RE(), &lang)) site.language = normalize_lang(lang, ctx.guess.idioma);

  // Every match of a tag pattern in document order (the patterns have no group to consume).
  auto each_tag = [&](const RE2& re, auto&& use) {
    // Each search starts where the previous match ended; an empty match advances one byte so the
    // loop cannot stall at the same offset.
    size_t at = 0;
    re2::StringPiece match;
    while (at <= head.size() && re.Match(text, at, head.size(), RE2::UNANCHORED, &match, 1)) {
      use(std::string_view(match.data(), match.size()));
      at = static_cast<size_t>(match.data() - head.data()) + std::max<size_t>(match.size(), 1);
    }
  };

  each_tag(META_TAG_RE(), [&](std::string_view meta) {
    auto key = html_attr(meta, "property");
    if (!key) key = html_attr(meta, "name");
    const std::string k = key ? to_lower(*key) : std::string();
    if (k == "og:site_name") {
      auto content = html_attr(meta, "content");
      // A site name outside 2 to 55 bytes is ignored. A later valid og:site_name replaces an
      // earlier one, while for the description the first one found wins.
      if (content && content->size() >= kSiteNameMinBytes && content->size() <= kSiteNameMaxBytes) {
        site.name = std::move(*content);
      }
    } else if ((k == "description" || k == "og:description") && site.description.empty()) {
      if (auto content = html_attr(meta, "content")) site.description = std::string(utf8_prefix(*content, kDescriptionChars));
    }
  });

  std::string title;
  // The title tag is consulted only while the name is still the host-derived default, for example
  // when no acceptable og:site_name was found.
  if (site.name == ctx.host_name && RE2::PartialMatch(text, TITLE_TAG_RE(), &title)) {
    site.name = site_name_from_title(title, ctx.host);
  }

  // Feed hrefs are resolved against the final URL after redirects, so relative links point at the
  // page actually served; if that URL does not parse, no links are taken.
  const auto page_url = Url::parse(final_url);
  // The declared list in document order, and the same addresses in a set to find repeats in.
  std::unordered_set<std::string> declared(site.declared_feeds.begin(), site.declared_feeds.end());
  each_tag(LINK_TAG_RE(), [&](std::string_view link) {
    const std::string rel = lower_attr(link, "rel");
    const std::string type = lower_attr(link, "type");
    const bool feed_type = type.find("rss") != std::string::npos || type.find("atom") != std::string::npos ||
                           type.find("xml") != std::string::npos;
    // A link counts only when rel contains alternate and type mentions rss, atom or xml, all
    // tested as substrings of the lowered values.
    if (rel.find("alternate") == std::string::npos || !feed_type) return;
    auto href = html_attr(link, "href");
    if (!href || to_lower(*href).find("/comments/") != std::string::npos) return;
    if (!page_url) return;
    auto resolved = Url::parse(*href, *page_url);
    if (!resolved) return;
    // Only the first occurrence of each resolved address is appended, which keeps document order.
    if (declared.insert(resolved->href()).second) site.declared_feeds.push_back(resolved->href());
  });
}

namespace {

// S1 to S3: the page, which may itself be a feed. Answers the summary when it is one.
std::optional<FeedSummary> read_page(Context& ctx, SiteFindings& site) {
  auto result = ctx.client.get(
      ctx.url.href(),
      {{"User-Agent", std::string(kBrowserUserAgent)},
       {"Accept", "application/rss+xml, application/atom+xml, application/xml, text/html;q=0.9, */*;q=0.5"}});
  if (!result.ok()) {
    ctx.result.checks.push_back("No se pudo conectar directamente con la portada (" + result.error + ").");
    return std::nullopt;
  }
  const HttpResponse& answer = *result.response;
  // Any non-2xx answer ends this step with a check line, and page_loaded stays false; that later
  // selects the cannot-connect message.
  if (answer.status < 200 || answer.status > 299) {
    ctx.result.checks.push_back("El sitio web bloqueó o rechazó la consulta directa (HTTP " +
                                std::to_string(answer.status) + ").");
    return std::nullopt;
  }
  site.page_loaded = true;
  // page_loaded is set before this test, so a 2xx page whose body failed still counts as reached
  // but is not examined.
  if (answer.body_error) return std::nullopt;
  // The raw body is tried as a feed first. Only when it is not a feed is the repaired text scanned
  // as HTML, and then only its first kDiscoveryHeadBytes.
  if (auto summary = summarize_feed(answer.body)) {
    ctx.result.checks.push_back("La URL ingresada es un feed RSS/Atom válido (" + std::to_string(summary->item_count) +
                                " publicaciones).");
    return summary;
  }
  const std::string text = page_text(answer);
  read_head(ctx, head_of(text, kDiscoveryHeadBytes), answer.final_url, site);
  ctx.result.checks.push_back(
      site.declared_feeds.empty()
          ? "Portada cargó bien, pero no declara ningún enlace RSS en su código HTML."
          : "Portada declara " + std::to_string(site.declared_feeds.size()) + " posible(s) enlace(s) RSS/Atom.");
  return std::nullopt;
}

DiscoverResult finish(Context& ctx, const SiteFindings& site) {
  // Takes over ctx.result with every check gathered so far. ctx.result is left moved-from, so each
  // branch calls this once and then returns.
  DiscoverResult r = std::move(ctx.result);
  r.sitio_web = ctx.base;
  r.suggested_name = site.name;
  r.suggested_description = site.description;
  r.suggested_idioma = site.language;
  r.suggested_formato = "digital";
  set_location(r, ctx.guess);
  return r;
}

DiscoverResult direct_feed(Context& ctx, const FeedSummary& summary) {
  DiscoverResult r = std::move(ctx.result);
  const std::string count = std::to_string(summary.item_count);
  set_outcome(r, true, "rss_direct", "Feed RSS oficial verificado (" + count + " publicaciones recientes).");
  r.sitio_web = ctx.base;
  // When the feed's own link parses, the site address comes from it, using ctx.host if the link
  // has no host; otherwise the input's base address stays.
  if (summary.link) {
    if (auto link = Url::parse(*summary.link)) {
      const std::string link_host = link->host() && !link->host()->empty() ? *link->host() : ctx.host;
      r.sitio_web = base_address(*link, link_host);
    }
  }
  r.rss_url = ctx.input;
  r.suggested_name = summary.title.empty() ? ctx.host_name : site_name_from_title(summary.title, ctx.host);
  r.suggested_idioma = summary.language ? normalize_lang(*summary.language, ctx.guess.idioma) : ctx.guess.idioma;
  r.suggested_formato = "digital";
  set_location(r, ctx.guess);
  set_samples(r, summary);
  return r;
}

}  // namespace

DiscoverResult discover_site(Context& ctx) {
  SiteFindings site;
  site.name = ctx.host_name;
  site.language = ctx.guess.idioma;
  if (auto feed = read_page(ctx, site)) return direct_feed(ctx, *feed);

  // Declared feeds go first, in page order, followed by the standard paths not already among them.
  // The cap can leave standard paths untried when a page declares many feeds.
  std::vector<std::string> candidates = site.declared_feeds;
  for (std::string_view path : kStandardFeedPaths) {
    std::string candidate = ctx.base + std::string(path);
    if (std::find(candidates.begin(), candidates.end(), candidate) == candidates.end()) {
      candidates.push_back(std::move(candidate));
    }
  }
  if (candidates.size() > kDiscoveryMaxProbes) candidates.resize(kDiscoveryMaxProbes);
  for (const std::string& candidate : candidates) {
    auto summary = probe_feed(ctx.client, candidate);
    // The first candidate that probes as a feed wins; failed probes add no check line.
    if (!summary) continue;
    const std::string count = std::to_string(summary->item_count);
    ctx.result.checks.push_back("RSS oficial verificado en " + candidate + " (" + count + " titulares).");
    // The feed title renames the site only if nothing better than the host-derived name was found.
    // The feed's language is normalized with the language found so far as fallback.
    if (site.name == ctx.host_name && !summary->title.empty()) site.name = site_name_from_title(summary->title, ctx.host);
    if (summary->language) site.language = normalize_lang(*summary->language, site.language);
    DiscoverResult r = finish(ctx, site);
    set_outcome(r, true, "rss_auto", "RSS oficial detectado automáticamente (" + count + " titulares recientes).");
    r.rss_url = candidate;
    set_samples(r, *summary);
    return r;
  }
  ctx.result.checks.push_back("Ninguna ruta RSS estándar (/feed/, /rss, /rss.xml, /atom.xml) respondió con noticias.");

  std::string_view search_host = ctx.host;
  while (search_host.starts_with("www.")) search_host.remove_prefix(4);
  const auto locale = google_news_locale(ctx.guess.region, site.language);
  const std::string site_query = "site:" + std::string(search_host);
  const std::string google_news = ctx.endpoints.google_news + "/rss/search?q=" + site_query + "&hl=" +
                                  std::string(locale.hl) + "&gl=" + std::string(locale.gl) +
                                  "&ceid=" + std::string(locale.ceid);
  // The search feed is the last resort; when it returns items it is accepted like any other feed,
  // with a warning added.
  auto summary = probe_feed(ctx.client, google_news);
  if (summary) {
    const std::string count = std::to_string(summary->item_count);
    ctx.result.checks.push_back("Respaldo Google News (" + site_query + ") encontró " + count +
                                " noticias indexadas.");
    DiscoverResult r = finish(ctx, site);
    set_outcome(r, true, "google_news",
                "Compatible vía Google News (" + count +
                    " noticias encontradas), aunque el sitio no publica RSS propio.");
    r.warning =
        "Este medio no ofrece un feed RSS directo accesible. Zelvra usará el índice de Google News para traer sus "
        "titulares; puede ser un poco más lento o tener menos extractos que un RSS oficial.";
    r.rss_url = google_news;
    set_samples(r, *summary);
    return r;
  }
  ctx.result.checks.push_back("Respaldo Google News (" + site_query + ") no devolvió noticias indexadas.");
  DiscoverResult r = finish(ctx, site);
  // Even on failure the result carries the suggestions from finish. The message distinguishes a
  // site that answered but has no feed from one that could not be reached.
  set_outcome(r, false, "unavailable",
              site.page_loaded
                  ? std::string(search_host) +
                        " no publica un feed RSS/Atom público y tampoco aparece indexado en Google News, por lo que "
                        "Zelvra no puede descargar sus noticias automáticamente. Si el medio tiene una dirección RSS "
                        "específica o un canal de YouTube, pega ese enlace directamente."
                  : "No podemos conectarnos a " + std::string(search_host) +
                        " ni encontrar noticias suyas en Google News. Verifica que la dirección esté bien escrita, o "
                        "pega directamente la URL del feed RSS o el canal de YouTube del medio.");
  return r;
}

}  // namespace zelvra::discovery
