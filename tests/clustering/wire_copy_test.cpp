/*
 * Tests the wire-copy check. has_wire_marker looks for agency markers in the lower-cased title and
 * lead joined by one space. wire_copy_flags flags members whose leads largely match a lead from
 * another outlet. The Cluster helper feeds wire_copy_flags with numbered tokens and compares it
 * with a direct pairwise statement of the same rule. It does so on hand-written cases and on
 * seeded random clusters.
 */
#include "clustering/wire_copy.h"

#include <gtest/gtest.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "clustering/fixtures.h"

namespace zelvra {
namespace {

using fixtures::articulo;

TEST(WireMarker, FoundInTheLowerCasedTitleSpaceLead) {
  const struct {
    std::string titulo;
    std::string bajada;
    bool expected;
  } cases[] = {
      {"Acuerdo firmado (EFE)", "", true},
      {"Acuerdo firmado", "Santiago, 3 de marzo (Reuters) - El acuerdo", true},
      {"ACUERDO FIRMADO POR AFP", "", true},
      {"Según Associated", "Press, el acuerdo", true},  // across the seam
      {"Acuerdo anunciado hoy por", "EFE en Madrid", true},
      {"Cobertura de la AGENCIA EFE en Ñuñoa", "", true},
      {"", "por efecto del alza", true},  // a plain substring test
      {"Acuerdo", "porefe afp reuters", false},
      // Letters whose lower case carries ASCII: "İ" becomes "i" and a combining dot, the Kelvin
      // sign becomes "k".
      {"AGENCİA EFE", "", false},
      {"Agencia EFE \u212A", "", true},
      {"\u0130 por EFE", "", true},
      {"Acuerdo por", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_wire_marker(c.titulo, c.bajada), c.expected) << c.titulo << " | " << c.bajada;
  }
}

// Titles and leads pieced together from marker fragments, in mixed case, against a plain search
// of the lower-cased "titulo bajada".
TEST(WireMarker, AgreesWithAPlainSearchOnPiecedTexts) {
  // Every fragment is ASCII or already lower case, so lowering only A to Z in the reference
  // matches a full lower-case.
  const std::vector<std::string> pieces = {
      "(", ")", "efe", "EFE", "afp", "AfP", "reuters", "Reuters", "agencia", "Agencia",
      "associated", "ASSOCIATED", "press", "por", "POR", " ", "  ", "a", "p", "e", "s",
      "ñ", "(e", "fe)", "ag", "en", "cia ", "asso", "ciated pr", "ess", "x"};
  const std::vector<std::string_view> markers = {"(efe)",     "agencia efe",      "(afp)",
                                                 "(reuters)", "associated press", "por efe",
                                                 "por afp"};
  std::mt19937 rng(7);
  auto piece_together = [&] {
    std::string out;
    // Up to eleven fragments per field, including none, so empty titles and leads also occur.
    const size_t n = rng() % 12;
    for (size_t i = 0; i < n; ++i) out += pieces[rng() % pieces.size()];
    return out;
  };
  for (int round = 0; round < 20000; ++round) {
    const std::string titulo = piece_together();
    const std::string bajada = piece_together();
    // The reference joins title and lead with one space, so markers that span the seam are found.
    std::string joined = titulo + " " + bajada;
    for (char& c : joined) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const bool expected = std::any_of(markers.begin(), markers.end(), [&](std::string_view m) {
      return joined.find(m) != std::string::npos;
    });
    ASSERT_EQ(has_wire_marker(titulo, bajada), expected) << titulo << " | " << bajada;
  }
}

// Marker search lower-cases ASCII by itself except when one of these two characters, the only
// non-ASCII ones whose full lower case holds ASCII, is present.
TEST(WireMarker, OnlyTwoNonAsciiCharactersLowerCaseToAscii) {
  // Lowers every code point from U+0080 up, one at a time, with ICU's root locale (empty locale
  // string).
  std::vector<UChar32> found;
  for (UChar32 c = 0x80; c <= 0x10FFFF; ++c) {
    // Surrogate code points are skipped because they cannot be encoded alone in UTF-16.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    UChar in[2];
    int32_t length = 0;
    // Writes one UTF-16 unit, or a surrogate pair, into in and advances length.
    U16_APPEND_UNSAFE(in, length, c);
    // Eight units are room enough for the longest lower-case of a single code point.
    UChar out[8];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = u_strToLower(out, 8, in, length, "", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    ASSERT_GT(n, 0);
    // A code point is recorded when any unit of its lower-case is below 0x80, meaning ASCII.
    if (std::any_of(out, out + n, [](UChar u) { return u < 0x80; })) found.push_back(c);
  }
  EXPECT_EQ(found, (std::vector<UChar32>{0x130, 0x212A}));
}

// Builds both inputs for one cluster whose members are all the given articles, in order.
struct Cluster {
  std::vector<Articulo> articles;
  std::vector<size_t> members;
  std::vector<ArticleFeatures> features;
  // Token features numbered through one shared dictionary, so equal tokens get equal numbers
  // across articles.
  std::vector<TokenFeatures> numbered;

  explicit Cluster(std::vector<Articulo> a) : articles(std::move(a)) {
    TokenDictionary dictionary;
    for (size_t i = 0; i < articles.size(); ++i) {
      members.push_back(i);
      features.push_back(article_features(articles[i].titulo, articles[i].bajada));
      numbered.push_back(token_features(articles[i].titulo, articles[i].bajada, dictionary));
    }
  }

  // The implementation under test, fed member indices, the articles and numbered tokens.
  std::vector<bool> flags() const { return wire_copy_flags(members, articles, numbered); }

  // The rule checked member against member, as it is stated.
  std::vector<bool> reference_flags() const {
    std::vector<bool> out(members.size(), false);
    // A single member is never flagged, even when it carries a marker.
    if (members.size() < 2) return out;
    for (size_t h = 0; h < members.size(); ++h) {
      out[h] = has_wire_marker(articles[h].titulo, articles[h].bajada);
      for (size_t v = 0; v < members.size() && !out[h]; ++v) {
        const auto& lh = features[h].lead_tokens;
        const auto& lv = features[v].lead_tokens;
        if (v == h || articles[v].medio_slug == articles[h].medio_slug) continue;
        // Leads under 8 tokens are never compared.
        if (lh.size() < 8 || lv.size() < 8) continue;
        // The shared share is the common token count over the shorter lead; with two 8-token
        // leads, 6 common gives 0.75 and is flagged, while 5 gives 0.625 and is not.
        const double share = static_cast<double>(count_common(lh, lv)) /
                             static_cast<double>(std::min(lh.size(), lv.size()));
        out[h] = share >= 0.72;
      }
    }
    return out;
  }
};

const std::string kLead =
    "Las autoridades confirmaron que el sistema frontal dejará lluvias intensas sobre Santiago, "
    "Valparaíso y Rancagua durante toda la jornada";

TEST(WireCopy, SharedLeadsFlagMembersOfDifferentOutlets) {
  const struct {
    const char* name;
    std::vector<Articulo> articles;
    std::vector<bool> expected;
  } cases[] = {
      {"same lead, two outlets",
       {articulo("1", "a", "Lluvia", kLead), articulo("2", "b", "Lluvia", kLead)},
       {true, true}},
      {"same lead, one outlet",
       {articulo("1", "a", "Lluvia", kLead), articulo("2", "a", "Lluvia", kLead)},
       {false, false}},
      {"same outlet, but one names the agency",
       {articulo("1", "a", "Lluvia", kLead), articulo("2", "a", "Lluvia", kLead + " por EFE")},
       {false, true}},
      {"a one-article story is never flagged",
       {articulo("1", "a", "Lluvia (Reuters)", kLead)},
       {false}},
      {"a third outlet with a short lead stays out",
       {articulo("1", "a", "Lluvia", kLead), articulo("2", "b", "Lluvia", kLead),
        articulo("3", "c", "Lluvia", "Lluvias intensas sobre Santiago y Valparaíso")},
       {true, true, false}},
      {"a rewritten lead below the overlap share",
       {articulo("1", "a", "Lluvia", kLead),
        articulo("2", "b", "Lluvia",
                 "Meteorólogos anticipan precipitaciones fuertes: Santiago, Valparaíso, Rancagua "
                 "recibirán lluvias intensas desde temprano, según autoridades regionales")},
       {false, false}},
  };
  for (const auto& c : cases) {
    const Cluster cluster(c.articles);
    EXPECT_EQ(cluster.flags(), c.expected) << c.name;
    EXPECT_EQ(cluster.reference_flags(), c.expected) << c.name;
  }
}

// Leads drawn from one base text with a few words swapped, so that overlaps fall on both sides of
// the share; outlets from a small set so that some pairs share one.
std::vector<Articulo> random_cluster(uint32_t seed) {
  // Each base word gets its position as a suffix, so the sixteen base tokens are distinct.
  const auto& words = fixtures::corpus_words();
  std::mt19937 rng(seed);
  std::vector<std::string> base;
  for (int i = 0; i < 16; ++i) base.push_back(words[rng() % words.size()] + std::to_string(i));
  // Clusters of 2 to 61 articles spread over 1 to 4 outlets.
  const size_t size = 2 + rng() % 60;
  const size_t outlets = 1 + rng() % 4;
  std::vector<Articulo> out;
  for (size_t i = 0; i < size; ++i) {
    std::string lead;
    const size_t length = 4 + rng() % 13;
    for (size_t k = 0; k < length; ++k) {
      // About one word in six is replaced by a corpus word ending in "x", which does not match the
      // base word at that place.
      lead += (rng() % 6 == 0 ? words[rng() % words.size()] + "x" : base[k]) + " ";
    }
    // About one lead in 25 gets an agency marker, so the marker branch is also reached.
    if (rng() % 25 == 0) lead += "(AFP)";
    out.push_back(
        articulo(std::to_string(i), "m" + std::to_string(rng() % outlets), "Título", lead));
  }
  return out;
}

TEST(WireCopy, GroupedCheckMatchesThePairwiseRuleOnSeededClusters) {
  size_t flagged = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    const Cluster cluster(random_cluster(seed));
    const auto expected = cluster.reference_flags();
    ASSERT_EQ(cluster.flags(), expected) << "seed " << seed;
    flagged += static_cast<size_t>(std::count(expected.begin(), expected.end(), true));
  }
  // At least one flag across all seeds shows that the agreement was not only on all-false results.
  EXPECT_GT(flagged, 0u);
}

}  // namespace
}  // namespace zelvra
