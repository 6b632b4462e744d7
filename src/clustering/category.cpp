#include "clustering/category.h"

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "clustering/normalize_token.h"
#include "clustering/unicode_chars.h"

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
  for (std::string_view word : clustering::split_white_space(titles)) {
    if (!first) text.push_back(' ');
    first = false;
    text += normalize_token(word);
  }
  return text;
}

}  // namespace

Category categorize(std::string_view titles) {
  const std::string text = normalized_words(titles);
  Category best = kNoCategory;
  size_t best_count = 0;
  for (const auto& row : kCategories) {
    size_t count = 0;
    for (std::string_view keyword : row.keywords) {
      if (text.find(keyword) != std::string::npos) ++count;
    }
    if (count > best_count) {
      best = row.category;
      best_count = count;
    }
  }
  return best;
}

}  // namespace zelvra
