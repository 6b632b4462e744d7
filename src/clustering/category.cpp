#include "clustering/category.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "clustering/normalize_token.h"
#include "text/unicode.h"

namespace zelvra {
namespace {

struct CategoryRow {
  Category category;
  std::initializer_list<std::string_view> keywords;  // in normalised form
};

// Rows in order of precedence: on equal counts the earlier row wins.
const std::array<CategoryRow, 6> kCategories = {{
    {{"Deporte", "deporte"}, {"futbol",
                              "gol",
                              "partido",
                              "campeon",
                              "seleccion",
                              "colo",
                              "universidad de chile",
                              "catolica",
                              "libertadores",
                              "mundial",
                              "tenis",
                              "nba",
                              "fifa",
                              "olimpico",
                              "torneo",
                              "entrenador",
                              "estadio",
                              "deporte",
                              "champions",
                              "formula 1"}},
    {{"Economía", "ciudad"},
     {"dolar",   "inflacion", "ipc",         "banco central", "imacec",  "pib",       "economia",
      "mercado", "bolsa",     "cobre",       "litio",         "codelco", "empresa",   "arancel",
      "tarifa",  "impuesto",  "pension",     "afp",           "salario", "empleo",    "fmi",
      "bitcoin", "inversion", "presupuesto", "economy",       "tariff",  "inflation", "market",
      "trade",   "fed",       "bank"}},
    {{"Ciencia y Tecnología", "espacio"},
     {"inteligencia artificial",
      "openai",
      "google",
      "apple",
      "nasa",
      "espacio",
      "satelite",
      "ciencia",
      "cientifico",
      "investigacion",
      "tecnologia",
      "software",
      "chip",
      "robot",
      "vacuna",
      "estudio",
      "astronomia",
      "cometa",
      "ciberseguridad",
      "ai",
      "tech",
      "space"}},
    {{"Medioambiente", "agua"}, {"clima",     "climatico",     "incendio", "sequia",
                                 "lluvia",    "terremoto",     "sismo",    "temblor",
                                 "volcan",    "embalse",       "agua",     "energia",
                                 "renovable", "contaminacion", "glaciar",  "alerta meteorologica",
                                 "tormenta",  "huracan",       "climate",  "earthquake",
                                 "wildfire"}},
    {{"Política", "energia"},
     {"presidente",   "gobierno",      "congreso", "senado",    "diputado", "camara",
      "ministro",     "ministerio",    "eleccion", "encuesta",  "ley",      "reforma",
      "constitucion", "boric",         "kast",     "matthei",   "bachelet", "pinera",
      "trump",        "biden",         "milei",    "putin",     "zelenski", "maduro",
      "netanyahu",    "parlamento",    "partido",  "oposicion", "alcalde",  "municipio",
      "tribunal",     "corte suprema", "fiscalia", "senate",    "congress", "election",
      "president"}},
    {{"Internacional", "espacio"},
     {"ucrania", "rusia",          "gaza",       "israel",        "iran",      "china",
      "eeuu",    "estados unidos", "europa",     "union europea", "otan",      "onu",
      "guerra",  "conflicto",      "diplomacia", "venezuela",     "argentina", "brasil",
      "mexico",  "ukraine",        "russia",     "middle east"}},
}};

constexpr Category kNoCategory = {"Sociedad", "vivienda"};

std::string normalized_words(std::string_view titles) {
  std::string text;
  text.reserve(titles.size());
  bool first = true;
  for (std::string_view word : split_white_space(titles)) {
    if (!first) text.push_back(' ');
    first = false;
    append_normalized(word, text);
  }
  return text;
}

// The keywords by their first byte, so that each position of a text is tried only against the
// keywords that can start there.
struct KeywordIndex {
  struct Entry {
    std::string_view keyword;
    size_t row;
    size_t number;  // over all rows
  };
  std::array<std::vector<Entry>, 256> by_first_byte;
  size_t count = 0;

  KeywordIndex() {
    for (size_t row = 0; row < kCategories.size(); ++row) {
      for (std::string_view keyword : kCategories[row].keywords) {
        by_first_byte[static_cast<unsigned char>(keyword.front())].push_back(
            {keyword, row, count++});
      }
    }
  }
};

}  // namespace

Category categorize(std::string_view titles) {
  static const KeywordIndex index;
  const std::string text = normalized_words(titles);
  std::vector<bool> found(index.count, false);
  std::array<size_t, kCategories.size()> counts{};
  for (size_t pos = 0; pos < text.size(); ++pos) {
    for (const auto& e : index.by_first_byte[static_cast<unsigned char>(text[pos])]) {
      if (!found[e.number] && text.compare(pos, e.keyword.size(), e.keyword) == 0) {
        found[e.number] = true;
        ++counts[e.row];
      }
    }
  }
  Category best = kNoCategory;
  size_t best_count = 0;
  for (size_t row = 0; row < kCategories.size(); ++row) {
    if (counts[row] > best_count) {
      best = kCategories[row].category;
      best_count = counts[row];
    }
  }
  return best;
}

}  // namespace zelvra
