// Feed parsing and conversion throughput: a large (about 2 MB) and a typical (about 100 KB) RSS
// feed, parsed and turned into articles; and clean_text over a 100 KB article body.
// Run a Release build: build-release/bench_feed_parse (figures are bytes of feed per second).
#include <benchmark/benchmark.h>

#include <string>

#include "fetcher/feed_articles.h"
#include "fetcher/feed_parser.h"
#include "text/clean_text.h"

namespace zelvra {
namespace {

// Passed to entries_to_articulos as the current time; the same for every iteration.
constexpr int64_t kNow = 1797241453;

// One realistic item: CDATA description with markup and an image, encoded content, media
// thumbnail, categories and a date.
std::string item(int n) {
  // The index goes into the title, link, guid and image URLs, so no two items are identical; the
  // pubDate hour is "0" followed by n % 10, so item 13 is dated at 03:15.
  const std::string id = std::to_string(n);
  return "<item>\n"
         "  <title>Gobierno anuncia nuevo plan de infraestructura para la región número " + id +
         " - Diario Ejemplo</title>\n"
         "  <link>https://www.diarioejemplo.cl/pais/2026/12/14/plan-infraestructura-" + id + "/</link>\n"
         "  <dc:creator><![CDATA[Equipo de Redacción]]></dc:creator>\n"
         "  <pubDate>Mon, 14 Dec 2026 0" + std::to_string(n % 10) + ":15:00 -0300</pubDate>\n"
         "  <category><![CDATA[País]]></category><category><![CDATA[Economía]]></category>\n"
         "  <guid isPermaLink=\"false\">https://www.diarioejemplo.cl/?p=" + id + "</guid>\n"
         "  <description><![CDATA[<p>El ministro de Obras Públicas presentó este lunes un plan de "
         "inversión que contempla carreteras, puentes y embalses en las regiones del norte y del sur "
         "del país, con un costo estimado de 4.500 millones de dólares.</p><img src=\"https://cdn."
         "diarioejemplo.cl/2026/12/plan-" + id + ".jpg\" width=\"600\" height=\"400\" alt=\"\">]]></description>\n"
         "  <content:encoded><![CDATA[<p>El ministro de Obras Públicas presentó este lunes un plan de "
         "inversión que contempla carreteras, puentes y embalses.</p><p>&nbsp;</p><p>«Es el plan más "
         "ambicioso de la década», dijo en conferencia de prensa. La oposición pidió detalles sobre el "
         "financiamiento y los plazos de ejecución de cada obra.</p><p>El proyecto será discutido en el "
         "Congreso durante enero.</p>]]></content:encoded>\n"
         "  <media:content url=\"https://cdn.diarioejemplo.cl/2026/12/plan-" + id +
         "-1200.jpg\" medium=\"image\" type=\"image/jpeg\"><media:thumbnail url=\"https://cdn.diarioejemplo.cl/"
         "2026/12/plan-" + id + "-300.jpg\"/></media:content>\n"
         "</item>\n";
}

std::string feed_of_size(size_t bytes) {
  std::string feed =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<rss version=\"2.0\" xmlns:content=\"http://purl.org/rss/1.0/modules/content/\" "
      "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:media=\"http://search.yahoo.com/mrss/\" "
      "xmlns:atom=\"http://www.w3.org/2005/Atom\">\n<channel>\n<title>Diario Ejemplo</title>\n"
      "<atom:link href=\"https://www.diarioejemplo.cl/feed/\" rel=\"self\" type=\"application/rss+xml\"/>\n"
      "<link>https://www.diarioejemplo.cl</link>\n<language>es-CL</language>\n";
  // Whole items are appended until the size is reached, so the feed exceeds `bytes` by up to one
  // item plus the closing tags; the byte counter uses the real size.
  for (int n = 0; feed.size() < bytes; ++n) feed += item(n);
  feed += "</channel>\n</rss>\n";
  return feed;
}

void parse_and_convert(benchmark::State& state, size_t size) {
  const std::string feed = feed_of_size(size);
  // Only slug, nombre and formato are set on the outlet; its other fields keep their defaults.
  Medio outlet;
  outlet.slug = "diario-ejemplo";
  outlet.nombre = "Diario Ejemplo";
  outlet.formato = "prensa";
  size_t articles = 0;
  for (auto _ : state) {
    // Parsing happens inside the loop, so each iteration times both the parse and the conversion
    // of the same text.
    Result<ParsedFeed> parsed = parse_feed(feed);
    if (!parsed) {
      // The first failed parse ends the benchmark with the parser's message, and no figures are
      // reported.
      state.SkipWithError(parsed.error().c_str());
      return;
    }
    const std::vector<Articulo> out = entries_to_articulos(outlet, false, *parsed, kNow);
    // Reported as the "articles" counter; it comes from the last iteration.
    articles = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  // Throughput counts the whole feed once per iteration, so the figures are bytes of feed per
  // second, not per article.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(feed.size()));
  state.counters["articles"] = static_cast<double>(articles);
}

void BM_ParseAndConvert2MB(benchmark::State& state) { parse_and_convert(state, 2 * 1024 * 1024); }
void BM_ParseAndConvert100KB(benchmark::State& state) { parse_and_convert(state, 100 * 1024); }

void BM_CleanText100KB(benchmark::State& state) {
  std::string body;
  // The paragraph is repeated until the body reaches 100 KiB, so the body holds whole copies with
  // entities, a non-breaking space, quotation marks and a link to strip.
  while (body.size() < 100 * 1024) {
    body += "<p>El ministro de Obras Públicas presentó este lunes un plan de inversión &amp; "
            "desarrollo.</p>\n<p>&nbsp;</p><p>«Es el plan más ambicioso de la década», dijo. "
            "<a href=\"https://x.example/a\">Leer más</a></p>\n";
  }
  for (auto _ : state) {
    std::string out = clean_text(body);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(body.size()));
}

// Units follow the expected scale: milliseconds for the large feed and microseconds for the two
// 100 KB inputs.
BENCHMARK(BM_ParseAndConvert2MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndConvert100KB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CleanText100KB)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zelvra

BENCHMARK_MAIN();
