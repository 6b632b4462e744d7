// A whole sync of the built-in catalogue against loopback servers: every outlet's feeds rewritten
// to a local server that answers after 150 ms, one feed in ten failing, Google News searches on a
// second local server. The first run downloads everything; the second finds every feed unchanged
// (304). Reported beside the wall time: the lower bound that the limits allow (18 outlets at a
// time, Google News 2 at a time after a 280 ms pause), and the most requests seen in flight.
//
//   ./build/bench_sync
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <unistd.h>

#include "fetcher/sync.h"
#include "storage/db.h"
#include "main/setup.h"
#include "storage/storage_read.h"
#include "support/loopback_server.h"

namespace zelvra {
namespace {

using test::Answer;
using test::LoopbackServer;

// Every loopback answer is delayed by this amount. kLatencyMs is the same value as a double for
// the bound arithmetic.
constexpr auto kLatency = std::chrono::milliseconds(150);
constexpr double kLatencyMs = 150.0;
// The pause counted for each Google News request when computing the lower bound.
constexpr double kGatePauseMs = 280.0;

const char* kWords[] = {"gobierno", "senado", "reforma", "pensiones", "ministro", "economía", "inflación",
                        "temporal", "lluvias", "incendio", "elecciones", "candidato", "encuesta", "banco",
                        "tasa", "fútbol", "selección", "copa", "salud", "hospital", "vacuna", "minería",
                        "cobre", "litio", "educación", "colegios", "profesores", "seguridad", "carabineros",
                        "fiscalía", "tribunal", "congreso", "presidente", "oposición", "acuerdo", "huelga",
                        "puerto", "exportaciones", "clima", "sequía", "agua", "energía", "solar", "transporte"};

// Builds a 20-item RSS body whose titles depend only on a hash of the path, so a path gets the
// same titles on every request. Dates start 5 minutes before the current time and step back 15
// minutes per item, so the items always look recent.
std::string feed_body(const std::string& path) {
  std::string items;
  const auto now = std::time(nullptr);
  const size_t seed = std::hash<std::string>{}(path);
  for (int i = 0; i < 20; ++i) {
    std::string title;
    for (int w = 0; w < 7; ++w) {
      // Word w of item i is kWords[(seed / 7 + 5i + 3w) % 44], so consecutive items shift five
      // words along the list.
      title += std::string(w ? " " : "") + kWords[(seed / 7 + static_cast<size_t>(i * 5 + w * 3)) % std::size(kWords)];
    }
    std::time_t t = now - 300 - i * 900;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    items += "<item><title>" + title + "</title><link>https://noticias.example" + path + "/" + std::to_string(i) +
             "</link><description>" + title + " y otros detalles de la jornada.</description><pubDate>" + date +
             "</pubDate></item>";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>F</title>" + items +
         "</channel></rss>";
}

Answer answer_for(const test::RecordedRequest& r, const std::string& path) {
  // A path whose hash is divisible by ten fails on every request, which makes about one feed in
  // ten fail.
  if (std::hash<std::string>{}(path) % 10 == 0) return Answer{.status = 500, .delay = kLatency};
  const std::string etag = "\"" + std::to_string(std::hash<std::string>{}(path)) + "\"";
  // The ETag is derived from the same hash, so a client that sends the ETag back from a previous
  // run gets 304 with no body.
  if (r.header("If-None-Match") == etag) return Answer{.status = 304, .delay = kLatency};
  return Answer{.status = 200, .body = feed_body(path), .content_type = "application/rss+xml",
                .headers = {{"ETag", etag}}, .delay = kLatency};
}

// Prepares the database in a temporary directory and points the sync's endpoints at the two
// loopback servers. It rewrites every active outlet's feed URLs to those servers, stores them
// back, and computes the lower bound.
struct Setup {
  std::filesystem::path dir;
  AppState state;
  LoopbackServer feeds;
  LoopbackServer google;
  double lower_bound_ms = 0;
  size_t outlets = 0;

  Setup() {
    char tmpl[] = "/tmp/zelvra-bench-sync-XXXXXX";
    dir = mkdtemp(tmpl);
    auto prepared = prepare_database(dir);
    if (!prepared) throw std::runtime_error(prepared.error());
    state = *prepared;
    state.endpoints.google_news = google.base("localhost");
    state.endpoints.youtube = feeds.base();
    state.endpoints.translate = feeds.base();

    // Google News searches are routed by full target, including the query, so each search gets its
    // own failure and ETag outcome.
    google.route("/rss/search", [](const test::RecordedRequest& r) { return answer_for(r, r.target); });
    feeds.route("/feeds/videos.xml", [](const test::RecordedRequest& r) { return answer_for(r, r.target); });

    auto medios = load_medios(state.db_path);
    if (!medios) throw std::runtime_error(medios.error());
    auto conn = open_db(state.db_path);
    std::vector<double> outlet_ms;
    double gn_requests = 0;
    for (auto& m : *medios) {
      if (!m.activo) continue;
      ++outlets;
      double ms = 0;
      for (auto& url : m.rss_urls) {
        // Only the host prefix is replaced, so the search path and query reach the Google News
        // server unchanged. Each such request costs the latency plus the pause.
        if (url.starts_with("https://news.google.com")) {
          url.replace(0, std::string("https://news.google.com").size(), state.endpoints.google_news);
          gn_requests += 1;
          ms += kLatencyMs + kGatePauseMs;
        } else {
          const auto scheme_end = url.find("://");
          const std::string path = "/" + url.substr(scheme_end + 3);
          const std::string route = path.substr(0, path.find('?'));
          feeds.route(route, [route](const test::RecordedRequest& r) { return answer_for(r, route); });
          url = feeds.base() + path;
          ms += kLatencyMs;
        }
      }
      // An outlet with a YouTube channel makes one more request.
      if (m.youtube_channel_id) ms += kLatencyMs;
      outlet_ms.push_back(ms);
      // Writes the rewritten URLs back as a JSON array, so that run_sync reads the loopback
      // addresses instead of the original ones.
      auto st = conn->prepare("UPDATE medios SET rss_urls_json = ?1 WHERE slug = ?2");
      (void)st->bind_text(1, nlohmann::json(m.rss_urls).dump());
      (void)st->bind_text(2, m.slug);
      (void)st->run();
    }
    double total = 0, longest = 0;
    for (double ms : outlet_ms) total += ms, longest = std::max(longest, ms);
    // The bound is the largest of three figures. The first is the total outlet time spread over
    // kSyncOutletPermits concurrent outlets; 100 outlets of 150 ms over 18 permits gives 833 ms.
    // The second is the Google News requests at two at a time, 430 ms each. The third is the
    // slowest single outlet, whose requests are counted one after another.
    lower_bound_ms = std::max({total / kSyncOutletPermits, gn_requests * (kLatencyMs + kGatePauseMs) / 2, longest});
  }
  ~Setup() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void run(benchmark::State& bench, bool second) {
  auto& s = setup();
  // This untimed sync stores the validators, so that every feed in the measured run answers 304.
  if (second) (void)run_sync(s.state, std::nullopt);  // so every feed has its validators
  size_t gn_before = 0, gn_after = 0;
  for (auto _ : bench) {
    // The difference between the counts before and after the sync gives the Google News requests
    // of this run alone.
    gn_before = s.google.requests().size();
    auto stats = run_sync(s.state, std::nullopt);
    gn_after = s.google.requests().size();
    if (!stats) {
      bench.SkipWithError(stats.error().c_str());
      return;
    }
    bench.counters["outlets"] = static_cast<double>(stats->medios_consultados);
    bench.counters["ok"] = static_cast<double>(stats->medios_ok);
    bench.counters["new_articles"] = static_cast<double>(stats->articulos_nuevos);
    bench.counters["stories"] = static_cast<double>(stats->historias_activas);
  }
  // The Google News searches this run made (listed feeds and fallbacks) bound it from below too.
  const double gn_ms = static_cast<double>(gn_after - gn_before) * (kLatencyMs + kGatePauseMs) / 2;
  bench.counters["gn_requests"] = static_cast<double>(gn_after - gn_before);
  // Reports whichever is larger: the bound computed at setup or the one from this run's actual
  // Google News requests.
  bench.counters["lower_bound_ms"] = std::max(s.lower_bound_ms, gn_ms);
  bench.counters["max_in_flight"] = s.feeds.max_in_flight();
  bench.counters["max_in_flight_gn"] = s.google.max_in_flight();
}

void BM_SyncFirstRun(benchmark::State& bench) { run(bench, false); }
void BM_SyncAllUnchanged(benchmark::State& bench) { run(bench, true); }

// One iteration, timed on the wall clock, since the sync spends its time waiting on delayed
// answers that CPU time would not show.
BENCHMARK(BM_SyncFirstRun)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncAllUnchanged)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvra

BENCHMARK_MAIN();
