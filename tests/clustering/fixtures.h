// Small builders of articles, outlets and seeded corpora for the clustering tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/records.h"

namespace zelvra::fixtures {

inline constexpr int64_t kT = 1767225600;

inline Articulo articulo(std::string id, std::string slug, std::string titulo, std::string bajada,
                         int64_t ts = kT) {
  Articulo a;
  a.id = std::move(id);
  a.medio_slug = std::move(slug);
  a.titulo = std::move(titulo);
  a.bajada = std::move(bajada);
  a.url = "https://example.test/" + a.id;
  a.publicado_ts = ts;
  return a;
}

inline Medio medio(std::string slug, std::string sesgo, std::string region = "chile",
                   std::string subregion = "nacional") {
  Medio m;
  m.slug = std::move(slug);
  m.sesgo = std::move(sesgo);
  m.region = std::move(region);
  m.subregion = std::move(subregion);
  m.idioma = "es";
  m.factualidad = "alta";
  return m;
}

// Words for seeded corpora: accented, capitalised, stop words, digits and a lone dash, drawn with
// a skewed distribution so that titles and leads share tokens often.
inline const std::vector<std::string>& corpus_words() {
  static const std::vector<std::string> words = {
      "Banco",   "Central", "tasa",    "interés",    "sube",   "Gobierno", "Congreso", "ley",
      "reforma", "Codelco", "cobre",   "litio",      "FMI",    "2026",     "G20",      "incendio",
      "alerta",  "sismo",   "la",      "de",         "EE.UU.", "países",   "crisis",   "Senado",
      "salud",   "Boric",   "pensión", "Valparaíso", "—",      "ministro", "huelga",   "puerto",
      "lluvia",  "frontal", "Ñuñoa",   "metro",      "tarifa", "empresa",  "bolsa",    "dólar"};
  return words;
}

struct CorpusShape {
  size_t articles;
  size_t vocabulary;  // how many of corpus_words() are used
  int64_t spread;     // publication times fall in [kT, kT + spread]
  size_t outlets;
};

// A seeded corpus, newest first being irrelevant here: positions are the input order. Some
// articles copy an earlier title or lead, and some sit exactly on, or one second past, the 72-hour
// window of an earlier one.
inline std::vector<Articulo> random_corpus(uint32_t seed, const CorpusShape& shape) {
  const auto& words = corpus_words();
  std::mt19937 rng(seed);
  std::uniform_int_distribution<size_t> title_len(1, 7);
  std::uniform_int_distribution<size_t> lead_len(0, 24);
  std::geometric_distribution<size_t> pick(0.12);
  std::uniform_int_distribution<int64_t> time(0, shape.spread);
  std::uniform_int_distribution<int> roll(0, 9);
  auto word = [&] { return words[pick(rng) % std::min(shape.vocabulary, words.size())]; };
  std::vector<Articulo> out;
  for (size_t i = 0; i < shape.articles; ++i) {
    std::string titulo;
    std::string bajada;
    for (size_t k = title_len(rng); k > 0; --k) titulo += word() + " ";
    for (size_t k = lead_len(rng); k > 0; --k) bajada += word() + " ";
    int64_t ts = kT + time(rng);
    if (!out.empty() && roll(rng) == 0) {
      const int64_t other = out[rng() % out.size()].publicado_ts;
      ts = other + (rng() % 2 ? 259200 : -259201);
    }
    if (!out.empty() && roll(rng) == 1) titulo = out[rng() % out.size()].titulo;
    if (!out.empty() && roll(rng) == 2) bajada = out[rng() % out.size()].bajada;
    if (roll(rng) == 3) bajada += " (EFE)";
    out.push_back(articulo("a" + std::to_string(i), "m" + std::to_string(rng() % shape.outlets),
                           titulo, bajada, ts));
    if (roll(rng) == 4) out.back().formato = "video";
    if (roll(rng) == 5) out.back().imagen_url = "https://example.test/i" + std::to_string(i);
  }
  return out;
}

}  // namespace zelvra::fixtures
