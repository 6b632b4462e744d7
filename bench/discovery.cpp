// Outlet discovery on a page whose head is a long run of <meta> and <link> tags, as large news
// sites carry (Open Graph and card metadata, preloads, language alternates):
//
// - BM_HtmlAttr: one attribute read from a typical tag;
// - BM_ReadHead: the whole reading of a 120,000-byte head (language, site name, description,
//   declared feeds) with a single declared feed among the tags; BM_ReadHeadEveryLinkAFeed: the
//   same size of head where every tag is a distinct declared feed (the worst case for collecting
//   the declared list); aim: under 20 ms;
// - BM_DiscoverOutlet: discover_feed end to end against a loopback site whose page declares one
//   feed, with a small head and with the 120,000-byte head; aim: the large head within about twice
//   the time of the small one.
//
//   taskset -c 0 ./build/bench_discovery
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "fetcher/discovery_steps.h"
#include "support/loopback_server.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;

constexpr size_t kHeadBytes = 120'000;

const char* kWords[] = {"gobierno", "reforma", "pensiones", "economía", "elecciones", "temporal", "minería",
                        "selección", "congreso", "sequía", "energía", "transporte", "educación", "salud"};

// One block of the tags a large news site repeats in its head; `n` varies the texts. With
// `links_are_feeds`, the block is one more distinct declared feed instead.
std::string tag_block(int n, bool links_are_feeds) {
  const std::string id = std::to_string(n);
  if (links_are_feeds) return "<link rel=alternate type=application/rss+xml href=/seccion/" + id + ".xml>\n";
  const std::string word = kWords[static_cast<size_t>(n) % std::size(kWords)];
  return "<meta property=\"article:tag\" content=\"" + word + " " + id + "\">\n"
         "<meta name=\"twitter:label" + id + "\" content=\"Lectura de " + id + " minutos\">\n"
         "<META NAME='keywords' CONTENT='" + word + ", chile, noticias &amp; actualidad'>\n"
         "<meta itemprop=image content=https://cdn.diario.example/img/" + id + ".jpg>\n"
         "<link rel=\"preload\" href=\"/static/chunk-" + id + ".js\" as=\"script\">\n"
         "<link rel=\"alternate\" hreflang=\"es-" + id + "\" href=\"https://diario.example/es/" + id + "\">\n";
}

// A page whose head holds `bytes` of tags (the part discovery reads), declaring /feed.xml last.
std::string page_with_head(size_t bytes, bool links_are_feeds = false) {
  std::string page =
      "<!doctype html>\n<html lang=\"es-CL\"><head><meta charset=\"utf-8\">\n"
      "<title>Diario Ejemplo | Noticias de Chile y el mundo</title>\n"
      "<meta property=\"og:site_name\" content=\"Diario Ejemplo\">\n"
      "<meta name=\"description\" content=\"Las noticias del día: política, economía y deportes.\">\n";
  const std::string declared = "<link rel=\"alternate\" type=\"application/rss+xml\" href=\"/feed.xml\">\n";
  for (int n = 0;; ++n) {
    const std::string block = tag_block(n, links_are_feeds);
    if (page.size() + block.size() + declared.size() > bytes) break;
    page += block;
  }
  page += declared;
  page += "</head><body><main>Portada</main></body></html>\n";
  return page;
}

std::string feed_xml() {
  std::string items;
  for (int i = 1; i <= 20; ++i) {
    items += "<item><title>Noticia " + std::to_string(i) + "</title><link>https://diario.example/" +
             std::to_string(i) + "</link></item>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Diario Ejemplo</title>" +
         items + "</channel></rss>";
}

void BM_HtmlAttr(benchmark::State& state) {
  const std::string tag = "<meta property=\"og:description\" content=\"Las noticias del día &amp; más\">";
  for (auto _ : state) {
    auto value = html_attr(tag, "content");
    benchmark::DoNotOptimize(value);
  }
}

void read_head_of(benchmark::State& state, bool links_are_feeds) {
  const std::string page = page_with_head(kHeadBytes, links_are_feeds);
  const std::string head = page.substr(0, kHeadBytes);
  const Endpoints endpoints = default_endpoints();
  const std::string address = "https://diario.example/";
  discovery::Context ctx{address,
                         *Url::parse(address),
                         "diario.example",
                         "https://diario.example",
                         guess_location("diario.example"),
                         site_name_from_host("diario.example"),
                         endpoints,
                         make_client(kDiscoveryTimeoutSeconds),
                         {}};
  discovery::SiteFindings site;
  for (auto _ : state) {
    site = {};
    site.name = ctx.host_name;
    site.language = ctx.guess.idioma;
    discovery::read_head(ctx, head, address, site);
  }
  state.counters["tags"] = static_cast<double>(std::count(head.begin(), head.end(), '<'));
  state.counters["declared"] = static_cast<double>(site.declared_feeds.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * head.size()));
}

void BM_ReadHead(benchmark::State& state) { read_head_of(state, false); }
void BM_ReadHeadEveryLinkAFeed(benchmark::State& state) { read_head_of(state, true); }

void BM_DiscoverOutlet(benchmark::State& state) {
  static LoopbackServer site;
  static const bool routed = [] {
    site.route("/small", Answer{.body = page_with_head(1'000), .content_type = "text/html; charset=utf-8"});
    site.route("/large", Answer{.body = page_with_head(kHeadBytes), .content_type = "text/html; charset=utf-8"});
    site.route("/feed.xml", Answer{.body = feed_xml(), .content_type = "application/rss+xml"});
    return true;
  }();
  (void)routed;
  const std::string address = site.url(state.range(0) ? "/large" : "/small");
  const Endpoints endpoints = default_endpoints();
  for (auto _ : state) {
    auto result = discover_feed(address, endpoints);
    if (!result || result->method != "rss_auto") {
      state.SkipWithError("discovery did not find the declared feed");
      return;
    }
  }
  state.SetLabel(state.range(0) ? "120 KB head" : "small head");
}

BENCHMARK(BM_HtmlAttr);
BENCHMARK(BM_ReadHead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeadEveryLinkAFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DiscoverOutlet)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvra

BENCHMARK_MAIN();
