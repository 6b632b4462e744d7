/*
 * Answers whether an already normalised token is one of a fixed list of Spanish and English stop
 * words. The list entries are lower-case ASCII without accents, matching normalize_token's output.
 * The lookup table is built from them on the first call.
 */
#include "clustering/stop_words.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "clustering/text_table.h"

namespace zelvra {
namespace {

// In the order the list was drawn up; "tras", "esta", "ultima" and "video" stand twice.
constexpr std::array<std::string_view, 264> kStopWords = {
    "el",      "la",       "los",      "las",      "un",      "una",     "unos",    "unas",
    "de",      "del",      "al",       "en",       "con",     "por",     "para",    "sin",
    "sobre",   "entre",    "hacia",    "hasta",    "desde",   "tras",    "ante",    "bajo",
    "contra",  "que",      "como",     "cuando",   "donde",   "quien",   "quienes", "cual",
    "cuales",  "cuyo",     "este",     "esta",     "estos",   "estas",   "ese",     "esa",
    "esos",    "esas",     "aquel",    "aquella",  "su",      "sus",     "mi",      "mis",
    "tu",      "tus",      "nuestro",  "nuestra",  "pero",    "sino",    "aunque",  "porque",
    "pues",    "mas",      "menos",    "muy",      "tambien", "tampoco", "ya",      "aun",
    "todavia", "si",       "no",       "ni",       "o",       "u",       "y",       "e",
    "ser",     "estar",    "haber",    "tener",    "hacer",   "poder",   "decir",   "ir",
    "ver",     "dar",      "saber",    "es",       "son",     "fue",     "fueron",  "sera",
    "seran",   "ha",       "han",      "habia",    "hay",     "hubo",    "esta",    "estan",
    "estuvo",  "tiene",    "tienen",   "tuvo",     "hace",    "hacen",   "hizo",    "dice",
    "dicen",   "dijo",     "puede",    "pueden",   "podria",  "tras",    "nuevo",   "nueva",
    "nuevos",  "nuevas",   "ano",      "anos",     "dia",     "dias",    "hoy",     "ayer",
    "manana",  "semana",   "mes",      "meses",    "todo",    "toda",    "todos",   "todas",
    "otro",    "otra",     "otros",    "otras",    "mismo",   "misma",   "cada",    "solo",
    "dos",     "tres",     "primero",  "primera",  "ultimo",  "ultima",  "gran",    "grande",
    "mayor",   "menor",    "parte",    "vez",      "segun",   "durante", "despues", "antes",
    "luego",   "mientras", "casi",     "aqui",     "alli",    "ahora",   "video",   "fotos",
    "vivo",    "minuto",   "noticias", "ultima",   "hora",    "chile",   "mundo",   "the",
    "and",     "for",      "that",     "with",     "from",    "this",    "have",    "has",
    "had",     "are",      "was",      "were",     "will",    "would",   "could",   "should",
    "about",   "after",    "before",   "into",     "over",    "under",   "between", "through",
    "during",  "against",  "without",  "within",   "along",   "across",  "behind",  "beyond",
    "more",    "most",     "less",     "very",     "just",    "also",    "than",    "then",
    "when",    "where",    "what",     "which",    "who",     "whom",    "whose",   "why",
    "how",     "all",      "any",      "both",     "each",    "few",     "many",    "much",
    "some",    "such",     "only",     "own",      "same",    "other",   "another", "new",
    "says",    "said",     "say",      "report",   "reports", "news",    "live",    "update",
    "updates", "watch",    "video",    "breaking", "amid",    "near",    "still",   "back",
    "down",    "out",      "off",      "now",      "day",     "days",    "week",    "year",
    "years",   "first",    "last",     "next",     "make",    "makes",   "made",    "take",
};

}  // namespace

// The match is exact, so a token is found only in its normalised form. For example "ultima" is
// found, while "Última" or "ULTIMA" are not, unless they were normalised first.
bool is_stop_word(std::string_view token) {
  // A function-local static is initialised once, on the first call, and the language makes that
  // initialisation thread-safe. Each of the 264 views is copied into a std::string for the table's
  // constructor.
  static const TextTable table(std::vector<std::string>(kStopWords.begin(), kStopWords.end()));
  // Only whether the token was found matters here; the index the table returns is not used.
  return table.find(token) != TextTable::npos;
}

}  // namespace zelvra
