#include "clustering/category.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "clustering/normalize_token.h"
#include "clustering/text_table.h"
#include "clustering/words.h"
#include "text/unicode.h"
#include "text/utf8.h"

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

// The normalised words of `titles`, split at white space and dashes (hyphens and dashes join
// words, as in "Colo-Colo" or "ex-ministro", without making them one); words that normalise to
// nothing are left out. `buffer` holds the words' bytes; the result, where each word ends.
void normalized_words(std::string_view titles, std::string& buffer, std::vector<size_t>& ends) {
  buffer.clear();
  ends.clear();
  auto close_word = [&] {
    if (buffer.size() > (ends.empty() ? 0 : ends.back())) ends.push_back(buffer.size());
  };
  for_each_word(titles, [&](std::string_view word) {
    // Dashes are "-" and U+2010..U+2015 (E2 80 90..95); neither byte that starts them is ever
    // inside another character, so the bytes are looked at without decoding.
    size_t piece = 0;
    for (size_t pos = 0; pos < word.size(); ++pos) {
      size_t dash = 0;
      if (word[pos] == '-') {
        dash = 1;
      } else if (word[pos] == '\xE2' && pos + 2 < word.size() && word[pos + 1] == '\x80' &&
                 static_cast<unsigned char>(word[pos + 2]) >= 0x90 &&
                 static_cast<unsigned char>(word[pos + 2]) <= 0x95) {
        dash = 3;
      }
      if (dash == 0) continue;
      append_normalized(word.substr(piece, pos - piece), buffer);
      close_word();
      pos += dash - 1;
      piece = pos + 1;
    }
    append_normalized(word.substr(piece), buffer);
    close_word();
    return true;
  });
}

// Whether `word` is `keyword_word` itself or followed by "s" or "es".
bool matches_word(std::string_view word, std::string_view keyword_word) {
  if (!word.starts_with(keyword_word)) return false;
  const std::string_view rest = word.substr(keyword_word.size());
  return rest.empty() || rest == "s" || rest == "es";
}

// Every keyword split into its words, and the keywords by the forms that their first word can
// take in a text.
struct KeywordIndex {
  struct Keyword {
    std::vector<std::string_view> words;
    size_t row;
  };
  std::vector<Keyword> keywords;
  std::vector<std::vector<size_t>> keywords_of_form;  // by place in `forms`
  TextTable forms;

  KeywordIndex() : forms(split_keywords()) {
    keywords_of_form.resize(forms.size());
    for (size_t number = 0; number < keywords.size(); ++number) {
      const std::string first(keywords[number].words.front());
      for (const std::string& form : {first, first + "s", first + "es"}) {
        keywords_of_form[forms.find(form)].push_back(number);
      }
    }
  }

  // Fills `keywords` and answers the forms of their first words.
  std::vector<std::string> split_keywords() {
    std::vector<std::string> first_forms;
    for (size_t row = 0; row < kCategories.size(); ++row) {
      for (std::string_view keyword : kCategories[row].keywords) {
        Keyword k{{}, row};
        for (size_t begin = 0; begin <= keyword.size();) {
          const size_t space = std::min(keyword.find(' ', begin), keyword.size());
          k.words.push_back(keyword.substr(begin, space - begin));
          begin = space + 1;
        }
        const std::string first(k.words.front());
        first_forms.insert(first_forms.end(), {first, first + "s", first + "es"});
        keywords.push_back(std::move(k));
      }
    }
    return first_forms;
  }

  // Whether keyword `k` starts at word `at` (whose first word is known to match).
  static bool matches_at(const Keyword& k, std::span<const std::string_view> words, size_t at) {
    if (words.size() - at < k.words.size()) return false;
    for (size_t i = 1; i < k.words.size(); ++i) {
      if (!matches_word(words[at + i], k.words[i])) return false;
    }
    return true;
  }
};

}  // namespace

Category categorize(std::string_view titles) {
  static const KeywordIndex index;
  // Working buffers kept between the calls of a thread: a run categorises every story.
  thread_local std::string buffer;
  thread_local std::vector<size_t> ends;
  thread_local std::vector<std::string_view> words;
  thread_local std::vector<bool> found;
  normalized_words(titles, buffer, ends);
  words.clear();
  for (size_t i = 0, begin = 0; i < ends.size(); begin = ends[i++]) {
    words.push_back(std::string_view(buffer).substr(begin, ends[i] - begin));
  }
  found.assign(index.keywords.size(), false);
  std::array<size_t, kCategories.size()> counts{};
  for (size_t at = 0; at < words.size(); ++at) {
    const size_t form = index.forms.find(words[at]);
    if (form == TextTable::npos) continue;
    for (size_t number : index.keywords_of_form[form]) {
      const auto& k = index.keywords[number];
      if (!found[number] && KeywordIndex::matches_at(k, words, at)) {
        found[number] = true;
        ++counts[k.row];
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
