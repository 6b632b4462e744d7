#include "clustering/features.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "clustering/normalize_token.h"
#include "clustering/words.h"
#include "text/unicode.h"

namespace zelvra {
namespace {

using Tokens = std::vector<std::string>;

TEST(NormalizeToken, KeepsAsciiLettersDigitsAndTheFortyTwoAccentedLetters) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"Ñuñoa", "nunoa"},
      {"EE.UU.", "eeuu"},
      {"ex-ministro", "exministro"},
      {"¿Qué?", "que"},
      {"ÀÁÂÄàáâä", "aaaaaaaa"},
      {"ÈÉÊËèéêë ÌÍÎÏìíîï", "eeeeeeeeiiiiiiii"},
      {"ÒÓÔÖòóôö ÙÚÛÜùúûü", "oooooooouuuuuuuu"},
      {"G20 2026", "g202026"},
      // Other accented and non-Latin letters, and digits of other scripts, are dropped.
      {"ÃÅÇÕÝßæøãåçõýÿ", ""},
      {"Straße", "strae"},
      {"Кремль ٣ 東京", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_token(c.in), c.out) << c.in;
}

struct TitleCase {
  std::string titulo;
  Tokens tokens;
  Tokens entities;
};

TEST(ArticleFeatures, TitleTokensAndEntities) {
  const TitleCase cases[] = {
      {"Gobierno anuncia plan para Valparaíso",
       {"anuncia", "gobierno", "plan", "valparaiso"},
       {"valparaiso"}},
      // Stop words are tested before stemming: "noticias" goes, "reportes" stems to a stop word
      // and stays; "noticia" is no stop word.
      {"noticias noticia reportes", {"noticia", "report"}, {}},
      // "es" rule from 6 bytes, "s" rule from 5; short tokens and "más" (a stop word) drop.
      {"países crisis gas más lunes clases", {"clas", "crisi", "gas", "lune", "pais"}, {}},
      // EE.UU. as word 0 is not all capitals once trimmed ("EE.UU"), elsewhere it is capitalised.
      {"EE.UU. firma acuerdo", {"acuerdo", "eeuu", "firma"}, {}},
      {"Acuerdo con EE.UU. firmado", {"acuerdo", "eeuu", "firmado"}, {"eeuu"}},
      // All capitals or a digit make an entity even as word 0.
      {"FMI recorta", {"fmi", "recorta"}, {"fmi"}},
      {"2026 será distinto", {"2026", "distinto"}, {"2026"}},
      {"cumbre del G20", {"cumbre", "g20"}, {"g20"}},
      // A dash is word 0, so the capitalised word after it is word 1 and an entity.
      {"— Valparaíso decreta alerta", {"alerta", "decreta", "valparaiso"}, {"valparaiso"}},
      {"Valparaíso decreta alerta", {"alerta", "decreta", "valparaiso"}, {}},
      // Punctuation around a word is trimmed before the tests; inner punctuation is dropped.
      {"«Gobierno» y «Hacienda»: ex-ministro",
       {"exministro", "gobierno", "hacienda"},
       {"hacienda"}},
      {"Chile: mundo", {}, {}},
      {"", {}, {}},
      {"  \t ", {}, {}},
      // Non-breaking and ideographic spaces separate words too.
      {"plan\u00a0Hacienda\u3000Codelco", {"codelco", "hacienda", "plan"}, {"codelco", "hacienda"}},
      // Capitals beyond ASCII: "Ñ" and "É" are uppercase letters; a stray byte at the edge of a
      // word is trimmed like punctuation.
      {"ÑUÑOA vota", {"nunoa", "vota"}, {"nunoa"}},
      {"Ñuñoa vota", {"nunoa", "vota"}, {}},
      {"vota Ñuñoa", {"nunoa", "vota"}, {"nunoa"}},
      {"ÉXITO\u00bf y \xffPlan\xff", {"exito", "plan"}, {"exito", "plan"}},
      {"ÉXITO\u00aa", {"exito"}, {}},  // "ª" is alphabetic but not uppercase
  };
  for (const auto& c : cases) {
    const auto f = article_features(c.titulo, "");
    EXPECT_EQ(f.title_tokens, c.tokens) << c.titulo;
    EXPECT_EQ(f.entities, c.entities) << c.titulo;
  }
}

TEST(ArticleFeatures, LeadTokens) {
  const struct {
    std::string bajada;
    Tokens tokens;
  } cases[] = {
      // Leads have only the "s" rule, from 6 bytes; "once" (4 bytes) counts, "gas" does not.
      {"personas de países once gas", {"once", "paise", "persona"}},
      {"Noticias reportes crisis", {"crisi", "reporte"}},
      {"¡Alerta! (EFE) Valparaíso", {"alerta", "valparaiso"}},
  };
  for (const auto& c : cases) EXPECT_EQ(article_features("", c.bajada).lead_tokens, c.tokens);

  // Only the first 35 words count, whatever they reduce to.
  std::string lead;
  for (int i = 0; i < 34; ++i) lead += "de ";
  lead += "palabra35 palabra36";
  EXPECT_EQ(article_features("", lead).lead_tokens, Tokens{"palabra35"});
}

// The word splitter's fast paths answer as the Unicode splitter does, across every kind of white
// space, broken sequences and runs longer than the sixteen bytes it looks at together.
TEST(Words, SplitAsTheUnicodeSplitterOnMixedText) {
  const char* const pieces[] = {"a", "Zé", " ", "\t", "\n", "\u0085", "\u00a0", "\u2003", "\u3000",
                                "\u200b", "\u1680", "\u205f", "\u2029", "\xe2\x80", "\xe3", "\xc2", "\x1c", "ñ", "\xff", "\x80", "\xc3", "«", "-", "9",
                                "\x7f", "!", "~", "palabras", "Presidente,", "0123456789abcdef"};
  std::mt19937 rng(5);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) text += pieces[rng() % std::size(pieces)];
    std::vector<std::string_view> words;
    for_each_word(text, [&](std::string_view w) {
      words.push_back(w);
      return true;
    });
    ASSERT_EQ(words, split_white_space(text)) << text;
  }
}

ArticleFeatures features(Tokens title, Tokens entities = {}, Tokens lead = {}) {
  return {std::move(title), std::move(entities), std::move(lead)};
}

TEST(Similarity, ScoresFollowTheFormula) {
  const Tokens ten_leads = {"l0", "l1", "l2", "l3", "l4", "l5", "l6", "l7", "l8", "l9"};
  const struct {
    const char* name;
    ArticleFeatures a;
    ArticleFeatures b;
    double expected;
  } cases[] = {
      {"one shared title token, however much else is shared",
       features({"a", "x", "y"}, {"x", "y"}, ten_leads),
       features({"a", "z"}, {"x", "y"}, ten_leads), 0.0},
      {"empty title", features({}, {}, ten_leads), features({"a", "b"}, {}, ten_leads), 0.0},
      {"2 of 4 titles and 4 leads", features({"a", "b", "c"}, {}, {"l0", "l1", "l2", "l3"}),
       features({"a", "b", "d"}, {}, {"l0", "l1", "l2", "l3"}), 0.5 + 0.12},
      {"one entity, two leads", features({"a", "b"}, {"a"}, {"l0", "l1"}),
       features({"a", "b", "c"}, {"a"}, {"l0", "l1", "l9"}), 2.0 / 3.0 + 0.10 + 0.05},
      {"two entities, three leads", features({"a", "b"}, {"a", "b"}, {"l0", "l1", "l2"}),
       features({"a", "b"}, {"a", "b"}, {"l0", "l1", "l2"}), 1.0 + 0.24 + 0.05},
      {"one lead is no bonus", features({"a", "b"}, {}, {"l0"}), features({"a", "b"}, {}, {"l0"}),
       1.0},
      {"the highest score", features({"a", "b"}, {"a", "b"}, ten_leads),
       features({"a", "b"}, {"a", "b"}, ten_leads), 1.0 + 0.24 + 0.12},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(similarity(c.a, c.b), c.expected) << c.name;
    EXPECT_EQ(similarity(c.b, c.a), c.expected) << c.name << " (reversed)";
  }
}

TEST(Similarity, ThreeOfTenIsExactlyTheJoinThreshold) {
  const auto a = features({"a", "b", "c", "d", "e", "f"});
  const auto b = features({"a", "b", "c", "g", "h", "i", "j"});
  EXPECT_EQ(similarity(a, b), 0.3);
}

TEST(Similarity, NumberedTokensScoreLikeTheirTexts) {
  const std::pair<std::string, std::string> articles[] = {
      {"Banco Central sube la tasa de interés", "El Banco Central subió la tasa"},
      {"Banco Central mantiene tasa", "El consejo del Banco Central mantuvo"},
      {"Sube la tasa del Banco Central", ""}};
  TokenDictionary dictionary;
  std::vector<ArticleFeatures> texts;
  std::vector<TokenFeatures> numbered;
  for (const auto& [titulo, bajada] : articles) {
    texts.push_back(article_features(titulo, bajada));
    numbered.push_back(token_features(titulo, bajada, dictionary));
    EXPECT_EQ(token_texts(numbered.back().title_tokens, dictionary), texts.back().title_tokens);
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); ++j) {
      EXPECT_EQ(similarity(numbered[i], numbered[j]), similarity(texts[i], texts[j]));
    }
  }
}

}  // namespace
}  // namespace zelvra
