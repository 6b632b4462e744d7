// Story clustering on seeded synthetic corpora of 2,800 articles (the most a run receives).
//
//   bench_clustering --benchmark_filter=Cluster
//
// - TypicalDay: 700 events of Zipf-distributed size from 114 outlets, Spanish-like words with
//   accents, capitals and stop words, some leads copied between outlets.
// - UnrelatedTitlesOneFrequentToken: 2,800 titles within 72 hours that share one token and nothing
//   else, so no pair can score (the grouping's worst case).
// - UnrelatedTitlesTwoFrequentTokens: the same with two shared tokens, so every pair is scored and
//   none joins.
// - NearIdenticalLeads*: one story of 2,800 members whose leads differ in a word or two (the
//   wire-copy check's worst case), from many outlets or from one outlet but a single article.
// - SimilarLeadsBelowShare: one story whose leads overlap a lot but under the share that flags.
// - FeaturesTypicalDay: the token extraction of the typical day alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "clustering/cluster_stories.h"
#include "clustering/features.h"

namespace zelvra {
namespace {

// Every corpus built here has exactly this many articles: typical_day fills its events up to it,
// and unrelated_titles and one_story loop to it.
constexpr size_t kArticles = 2800;
// outlets() builds slugs medio-0 to medio-113, and every article draws its outlet as a value below
// this, so each article's medio_slug names a built outlet.
constexpr size_t kOutlets = 114;
// The "now" handed to cluster_stories; every timestamp below is this minus a non-negative offset,
// so no article is dated after it.
constexpr int64_t kNow = 1767225600;

// A seeded mt19937 makes each corpus the same on every run for a given seed; word draws and the
// callers' other draws share one sequence, so adding or reordering any draw changes the whole
// corpus.
class Words {
 public:
  explicit Words(uint32_t seed) : rng_(seed) {}

  std::string word() {
    static const char* const syllables[] = {
        "ba", "ca",  "de", "fi", "go",   "la",  "me",  "ni",  "pe",  "ra",  "si", "to", "vu", "cha",
        "ño", "tré", "lá", "mí", "ción", "gra", "pla", "bru", "ste", "quí", "zo", "rú", "ge", "xo"};
    std::string w;
    // Two to four syllables per word, so a word is 4 to 16 bytes (syllables with accents take more
    // than one byte each).
    const size_t count = 2 + rng_() % 3;
    for (size_t i = 0; i < count; ++i) w += syllables[rng_() % std::size(syllables)];
    return w;
  }

  std::string capitalised() {
    std::string w = word();
    // Every syllable starts with an ASCII lowercase letter, so shifting the first byte always
    // yields an uppercase letter and never splits a multibyte character.
    w[0] = static_cast<char>(w[0] - 'a' + 'A');
    return w;
  }

  std::string stop_word() {
    static const char* const stops[] = {"de",   "la",  "el",  "en",   "los",   "por", "con",
                                        "para", "que", "del", "tras", "sobre", "más"};
    return stops[rng_() % std::size(stops)];
  }

  // Hands out the same generator that word() uses, so callers interleave their draws with the word
  // draws.
  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

// Each attribute cycles with the index; for example outlet 21 gets sesgo "centro-izquierda",
// region "chile", subregion "nacional", idioma "en" (21 % 7 == 0) and factualidad "mixta";
// favorito holds for the six indexes 0, 19, …, 95.
std::vector<Medio> outlets() {
  static const char* const sesgos[] = {"izquierda", "centro-izquierda", "centro", "centro-derecha",
                                       "derecha"};
  static const char* const regions[] = {"chile", "americas", "internacional"};
  std::vector<Medio> out;
  for (size_t i = 0; i < kOutlets; ++i) {
    Medio m;
    m.slug = "medio-" + std::to_string(i);
    m.sesgo = sesgos[i % 5];
    m.region = regions[i % 3];
    m.subregion = i % 2 ? "nacional" : "sur";
    m.idioma = i % 7 ? "es" : "en";
    m.factualidad = i % 3 ? "alta" : "mixta";
    m.favorito = i % 19 == 0;
    out.push_back(std::move(m));
  }
  return out;
}

Articulo article(size_t i, std::string titulo, std::string bajada, int64_t ts, size_t outlet) {
  Articulo a;
  a.id = std::to_string(i);
  a.medio_slug = "medio-" + std::to_string(outlet);
  a.titulo = std::move(titulo);
  a.bajada = std::move(bajada);
  a.url = "https://example.test/" + a.id;
  a.publicado_ts = ts;
  return a;
}

// The stable sort keeps articles with equal timestamps in generation order, so the input order is
// reproducible.
void newest_first(std::vector<Articulo>& articles) {
  std::stable_sort(articles.begin(), articles.end(), [](const Articulo& a, const Articulo& b) {
    return a.publicado_ts > b.publicado_ts;
  });
}

std::vector<Articulo> typical_day() {
  Words words(11);
  auto& rng = words.rng();
  constexpr size_t kEvents = 700;
  // Zipf sizes (exponent 1) scaled so that the events add up to the article count.
  std::vector<double> weights(kEvents);
  double total = 0;
  for (size_t e = 0; e < kEvents; ++e) total += weights[e] = 1.0 / static_cast<double>(e + 1);
  // Every event starts with one article, so none is empty, and the remaining 2,100 are shared by
  // Zipf weight; with total about 7.13, event 0 gets floor(2100 / 7.13) = 294 extra (size 295) and
  // event 1 gets 147.
  std::vector<size_t> sizes(kEvents, 1);
  size_t assigned = kEvents;
  for (size_t e = 0; e < kEvents && assigned < kArticles; ++e) {
    const auto extra = static_cast<size_t>(std::floor(weights[e] / total * (kArticles - kEvents)));
    sizes[e] += extra;
    assigned += extra;
  }
  // Flooring leaves a shortfall that is handed out one article at a time, round robin from the
  // largest event.
  for (size_t e = 0; assigned < kArticles; e = (e + 1) % kEvents, ++assigned) ++sizes[e];

  std::vector<Articulo> articles;
  for (size_t e = 0; e < kEvents; ++e) {
    std::vector<std::string> topic;
    for (int k = 0; k < 7; ++k) topic.push_back(k < 2 ? words.capitalised() : words.word());
    std::vector<std::string> lead;
    // Positions 0, 4, …, 28 are stop words, so 8 of the 30 lead words are stop words.
    for (int k = 0; k < 30; ++k) lead.push_back(k % 4 == 0 ? words.stop_word() : words.word());
    // Event centres fall within the 36 hours before kNow, and article times lie up to 6 hours
    // before their centre, so every article is within 42 hours of kNow.
    const int64_t centre = kNow - static_cast<int64_t>(rng() % (36 * 3600));
    for (size_t a = 0; a < sizes[e]; ++a) {
      std::string titulo = rng() % 3 ? words.capitalised() : words.stop_word();
      for (const auto& w : topic) {
        // Each topic word is kept with chance 3/4 and followed by a stop word with chance 1/5, so
        // titles of one event overlap only partly.
        if (rng() % 4 != 0) titulo += " " + w;
        if (rng() % 5 == 0) titulo += " " + words.stop_word();
      }
      std::string bajada;
      const bool wire = rng() % 6 == 0;
      // A wire copy (one article in six) keeps the lead word for word; otherwise each word is
      // replaced with chance 1/3. Because of the short circuit, wire copies draw nothing here,
      // which shifts the rest of the sequence.
      for (const auto& w : lead) bajada += (wire || rng() % 3 ? w : words.word()) + " ";
      if (rng() % 40 == 0) bajada += "(EFE)";
      const int64_t ts = centre - static_cast<int64_t>(rng() % (6 * 3600));
      // The id is the article's position before sorting, so ids run 0 to 2799 and are unique.
      articles.push_back(article(articles.size(), titulo, bajada, ts, rng() % kOutlets));
    }
  }
  newest_first(articles);
  return articles;
}

std::vector<Articulo> unrelated_titles(size_t shared_tokens) {
  Words words(23);
  auto& rng = words.rng();
  std::vector<Articulo> articles;
  for (size_t i = 0; i < kArticles; ++i) {
    std::string titulo = shared_tokens >= 1 ? "Gobierno" : "";
    if (shared_tokens >= 2) titulo += " anuncia";
    // The syllables hold no digits, so a word followed by the article index can never equal a
    // title word of another article; only the leading shared tokens repeat.
    for (int k = 0; k < 6; ++k) titulo += " " + words.word() + std::to_string(i);
    std::string bajada;
    for (int k = 0; k < 25; ++k) bajada += words.word() + " ";
    // Timestamps spread over the 72 hours before kNow.
    const int64_t ts = kNow - static_cast<int64_t>(rng() % (72 * 3600));
    articles.push_back(article(i, titulo, bajada, ts, rng() % kOutlets));
  }
  newest_first(articles);
  return articles;
}

// One story: every title is the same; leads are one 35-word text with `changed` words replaced
// per article. `outlet_of` picks each member's outlet.
template <class OutletOf>
std::vector<Articulo> one_story(size_t changed, OutletOf outlet_of) {
  Words words(37);
  auto& rng = words.rng();
  std::vector<std::string> base;
  for (int k = 0; k < 35; ++k) base.push_back(words.word());
  std::vector<Articulo> articles;
  for (size_t i = 0; i < kArticles; ++i) {
    std::vector<std::string> lead = base;
    // Positions are drawn with replacement, so two draws may hit one position and fewer than
    // `changed` words then differ. No syllable ends in "q", so a replacement never equals a base
    // word.
    for (size_t c = 0; c < changed; ++c) lead[rng() % lead.size()] = words.word() + "q";
    std::string bajada;
    for (const auto& w : lead) bajada += w + " ";
    // Timestamps step back 30 seconds per article, so the list is already newest first without
    // sorting; the last article is 83,970 seconds before kNow.
    const int64_t ts = kNow - static_cast<int64_t>(i * 30);
    articles.push_back(article(i, "Ministerio de Salud confirma brote de influenza aviar en Ñuble",
                               bajada, ts, outlet_of(i, rng)));
  }
  return articles;
}

void run(benchmark::State& state, const std::vector<Articulo>& articles) {
  // The outlets, like the corpus built by each caller, are made before the timed loop, so only
  // cluster_stories is measured.
  const auto medios = outlets();
  size_t stories = 0;
  size_t flagged = 0;
  for (auto _ : state) {
    auto result = cluster_stories(articles, medios, kNow);
    stories = result.historias.size();
    flagged =
        static_cast<size_t>(std::count_if(result.assignments.begin(), result.assignments.end(),
                                          [](const auto& a) { return a.es_cable_agencia; }));
    benchmark::DoNotOptimize(result);
  }
  // The counters report the last iteration's result: stories formed, and articles marked as agency
  // wire copies.
  state.counters["stories"] = static_cast<double>(stories);
  state.counters["flagged"] = static_cast<double>(flagged);
}

void ClusterTypicalDay(benchmark::State& state) { run(state, typical_day()); }
void FeaturesTypicalDay(benchmark::State& state) {
  const auto articles = typical_day();
  for (auto _ : state) {
    // A fresh dictionary in every iteration makes each run intern every token from empty; the
    // reserve guesses about eight distinct tokens per article.
    TokenDictionary dictionary;
    dictionary.reserve(articles.size() * 8);
    std::vector<TokenFeatures> features;
    features.reserve(articles.size());
    for (const Articulo& a : articles) {
      features.push_back(token_features(a.titulo, a.bajada, dictionary));
    }
    benchmark::DoNotOptimize(features);
  }
}
BENCHMARK(FeaturesTypicalDay)->Unit(benchmark::kMillisecond);
void ClusterUnrelatedTitlesOneFrequentToken(benchmark::State& state) {
  run(state, unrelated_titles(1));
}
void ClusterUnrelatedTitlesTwoFrequentTokens(benchmark::State& state) {
  run(state, unrelated_titles(2));
}
void ClusterNearIdenticalLeadsManyOutlets(benchmark::State& state) {
  run(state, one_story(1, [](size_t, std::mt19937& rng) { return rng() % kOutlets; }));
}
void ClusterNearIdenticalLeadsOneOutletButOne(benchmark::State& state) {
  // Every article is from outlet 0 except the last one, which is from outlet 1.
  run(state, one_story(1, [](size_t i, std::mt19937&) { return i == kArticles - 1 ? 1 : 0; }));
}
void ClusterSimilarLeadsBelowShare(benchmark::State& state) {
  // Up to 12 of the 35 lead words differ per article, which keeps the overlap under the flagging
  // share.
  run(state, one_story(12, [](size_t, std::mt19937& rng) { return rng() % kOutlets; }));
}

BENCHMARK(ClusterTypicalDay)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterUnrelatedTitlesOneFrequentToken)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterUnrelatedTitlesTwoFrequentTokens)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterNearIdenticalLeadsManyOutlets)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterNearIdenticalLeadsOneOutletButOne)->Unit(benchmark::kMillisecond);
BENCHMARK(ClusterSimilarLeadsBelowShare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvra

BENCHMARK_MAIN();
