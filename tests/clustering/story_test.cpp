/*
 * Tests the pieces that build a story from clustered articles. These are the story id from a time
 * bucket and title tokens, a twelve-slot timeline of article times, and keyword categories. Most
 * tests run cluster_stories on articles that share one title, so that they form a single story,
 * and then check its fields. Those fields are the bias count and blindspot, the representative
 * title and lead, the fallback text, the outlet order, the wire-copy count, and the region, image
 * and category.
 */
#include "clustering/story.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clustering/category.h"
#include "clustering/cluster_stories.h"
#include "clustering/fixtures.h"
#include "text/siphash.h"

namespace zelvra {
namespace {

using fixtures::articulo;
using fixtures::kT;
using fixtures::medio;

// The id is "h-" followed by the low 48 bits of hash_text over "bucket:tokens", printed as twelve
// hex digits; the bucket is the time divided by 259200 seconds (three days).
TEST(StoryId, WorkedExampleAndBucketsTruncatingTowardsZero) {
  const auto f = article_features("Banco Central sube la tasa de interés", "");
  // 1767225600 / 259200 is exactly 6818, so this title lands in bucket 6818.
  EXPECT_EQ(story_id(1767225600, f.title_tokens), "h-8b729e69f2da");

  // Six distinct tokens, already in sorted order, so dropping "zulu" leaves the first five.
  const std::vector<std::string> tokens = {"alfa", "bravo", "charlie", "delta", "echo", "zulu"};
  // Only the first five sorted tokens count.
  EXPECT_EQ(story_id(kT, tokens),
            story_id(kT, std::vector<std::string>(tokens.begin(), tokens.begin() + 5)));
  // -1 s lies in bucket 0, as 0 s does; -259200 s is bucket -1.
  EXPECT_EQ(story_id(-1, tokens), story_id(0, tokens));
  // With no tokens the hashed text is the bucket and a colon only; -259200 / 259200 is -1.
  EXPECT_EQ(
      story_id(-259200, {}), "h-" + [] {
        // Thirteen bytes hold the twelve hex digits and the terminating NUL that snprintf writes.
        char hex[13];
        std::snprintf(hex, sizeof hex, "%012llx",
                      static_cast<unsigned long long>(hash_text("-1:") & 0xFFFFFFFFFFFFULL));
        return std::string(hex);
      }());
}

// The timeline has twelve two-hour (7200 s) slots; slot 11 holds the newest articles and slot 0
// the oldest.
TEST(Timeline, TwoHourBucketsEndingNow) {
  const int64_t now = kT;
  const struct {
    int64_t age;
    size_t bucket;
  } cases[] = {{-5, 11},   {0, 11},    {7199, 11}, {7200, 10},     {79199, 1},
               {79200, 0}, {86399, 0}, {86400, 0}, {10 * 86400, 0}};
  for (const auto& c : cases) {
    const int64_t ts = now - c.age;
    auto expected = zero_timeline();
    expected[c.bucket] = 1;
    // Each case holds one article, so exactly one slot reads 1 and every other slot reads 0.
    EXPECT_EQ(story_timeline(std::vector<int64_t>{ts}, now), expected) << "age " << c.age;
  }
  // Extreme times neither wrap nor fall outside the counters.
  const auto extremes = story_timeline(std::vector<int64_t>{INT64_MIN, INT64_MAX}, now);
  EXPECT_EQ(extremes[0], 1u);
  EXPECT_EQ(extremes[11], 1u);
}

TEST(Category, WholeWordsWithPluralsFirstRowWithTheStrictlyHighestCount) {
  const struct {
    std::string titles;
    std::string categoria;
    std::string tema;
  } cases[] = {
      {"Colo-Colo gana el partido en el Estadio", "Deporte", "deporte"},
      {"Sube el dólar y cae la Bolsa", "Economía", "ciudad"},
      {"El Banco Central", "Economía", "ciudad"},   // a keyword of two words
      {"Gobierno y futbol", "Deporte", "deporte"},  // tie: the earlier row
      {"Gobierno anuncia reforma en el Congreso por inflación", "Política", "energia"},
      {"Sismo y lluvia en Temuco", "Medioambiente", "agua"},
      {"Guerra en Ucrania", "Internacional", "espacio"},
      {"Fiesta de la vendimia", "Sociedad", "vivienda"},
      {"", "Sociedad", "vivienda"},
      // Keywords inside longer words do not count.
      {"Sismo de magnitud 5,1 sacude Valparaíso", "Medioambiente", "agua"},  // not "ai"
      {"Colombia y Perú firman un acuerdo de pesca", "Sociedad", "vivienda"},  // not "colo"
      {"Denuncian intento de golpe en Bolivia", "Sociedad", "vivienda"},       // not "gol"
      {"Buenos Aires amanece con protestas", "Sociedad", "vivienda"},          // not "ai"
      {"Crecida del río en Aragua deja damnificados", "Sociedad", "vivienda"},  // not "agua"
      // Plurals: "s" or "es" after a keyword, on every word of a keyword of several words.
      {"Tres goles en el clásico", "Deporte", "deporte"},
      {"Aprueban dos leyes de pesca", "Política", "energia"},
      {"Los bancos centrales suben las tasas", "Economía", "ciudad"},
      {"Alertas meteorológicas en el sur", "Medioambiente", "agua"},
      {"Suben los aranceles y las tarifas", "Economía", "ciudad"},
      {"Pescadores del golfo de Arauco", "Sociedad", "vivienda"},  // other endings: other words
      // A keyword of several words needs all of them, in order.
      {"La Universidad de Chile", "Deporte", "deporte"},
      {"La universidad católica de Chile", "Deporte", "deporte"},  // "catolica" alone
      {"Chile y la Universidad", "Sociedad", "vivienda"},
      {"Central del banco", "Sociedad", "vivienda"},
      {"Fórmula 1 en Mónaco", "Deporte", "deporte"},
      // Hyphens and dashes separate words; other punctuation does not.
      {"El ex-ministro declara", "Política", "energia"},
      {"EE.UU. sanciona a Irán", "Internacional", "espacio"},
      {"Sismo—tsunami en Japón", "Medioambiente", "agua"},
  };
  // categorize takes the joined titles; a text that no row matches gets Sociedad with the vivienda
  // image.
  for (const auto& c : cases) {
    const Category got = categorize(c.titles);
    EXPECT_EQ(got.categoria, c.categoria) << c.titles;
    EXPECT_EQ(got.imagen_tema, c.tema) << c.titles;
  }
}

// Every story test uses this title, so that all members cluster together.
const std::string kTitle = "Banco Central sube la tasa de interés";

// Stories of articles that all share one title, so that they form one cluster.
Historia one_story(std::vector<Articulo> articles, const std::vector<Medio>& medios) {
  const auto result = cluster_stories(articles, medios, kT);
  EXPECT_EQ(result.historias.size(), 1u);
  // An empty Historia is returned when clustering gave no story, so the calling test reports field
  // mismatches instead of failing on front().
  return result.historias.empty() ? Historia{} : result.historias.front();
}

TEST(Story, BiasCountsAndBlindspot) {
  const struct {
    // Unknown outlets count towards the story's outlets but not towards any side of the
    // distribution.
    std::vector<std::string> sesgos;  // "?" is an outlet missing from the outlet list
    std::optional<std::string> blindspot;
    // The text appended to the lead as "Distribución actual: ...", grouping left with centre-left
    // and right with centre-right.
    std::string distribution;
  } cases[] = {
      {{"derecha", "centro-derecha", "centro"},
       "izquierda",
       "0 de izquierda/centro-izquierda, 1 de centro y 2 de derecha/centro-derecha"},
      {{"derecha", "centro-derecha", "?"},
       "izquierda",
       "0 de izquierda/centro-izquierda, 0 de centro y 2 de derecha/centro-derecha"},
      {{"izquierda", "centro-izquierda", "centro"},
       "derecha",
       "2 de izquierda/centro-izquierda, 1 de centro y 0 de derecha/centro-derecha"},
      {{"izquierda", "derecha", "centro-derecha"},
       std::nullopt,
       "1 de izquierda/centro-izquierda, 0 de centro y 2 de derecha/centro-derecha"},
      {{"derecha", "centro-derecha"},
       std::nullopt,
       "0 de izquierda/centro-izquierda, 0 de centro y 2 de derecha/centro-derecha"},
      {{"derecha", "?", "?"},
       std::nullopt,
       "0 de izquierda/centro-izquierda, 0 de centro y 1 de derecha/centro-derecha"},
  };
  for (const auto& c : cases) {
    std::vector<Articulo> articles;
    std::vector<Medio> medios;
    for (size_t i = 0; i < c.sesgos.size(); ++i) {
      const std::string slug = "m" + std::to_string(i);
      articles.push_back(articulo("a" + std::to_string(i), slug, kTitle, "Lead"));
      // An outlet marked "?" is left out of the outlet list while its article is still clustered.
      if (c.sesgos[i] != "?") medios.push_back(medio(slug, c.sesgos[i]));
    }
    const Historia h = one_story(articles, medios);
    // medios_count also counts outlets that are missing from the outlet list.
    EXPECT_EQ(h.medios_count, c.sesgos.size());
    EXPECT_EQ(h.blindspot, c.blindspot);
    EXPECT_EQ(h.resumen, "Lead Distribución actual: " + c.distribution + ".");
  }
}

TEST(Story, RepresentativeGivesTitleLanguageAndLead) {
  Medio english = medio("en", "centro");
  english.idioma = "en";
  Medio mixed = medio("mx", "derecha");
  mixed.factualidad = "mixta";
  // Article 1 has an outlet of mixed factuality, article 2 an English outlet, and article 3 an
  // outlet that is not in the outlet list.
  std::vector<Articulo> articles = {
      articulo("1", "mx", kTitle + " hoy", ""),
      articulo("2", "en", kTitle + " ya", "Short lead"),
      articulo("3", "unknown", kTitle, "A lead long enough to be the story's own lead"),
  };
  // Article 2 is the representative, so the story's Spanish title and Spanish lead are taken from
  // these fields.
  articles[1].titulo_es = "Titular traducido";
  articles[1].bajada_es = "Bajada traducida";
  // 4*3 + 2 + 0 + 0 + 2 = 16 beats 4*2 + 0 + 2 + 0 + 2 = 12 and 4*1 + 2 + 2 = 8.
  const struct {
    std::string representative_lead;
    std::string first_lead;
    std::string entradilla;
  } cases[] = {
      {"Short lead", "", "Short lead"},
      // An empty representative lead: the first member lead of 26 bytes or more is used, while
      // the Spanish lead still comes from the representative.
      {"", "Too short", "A lead long enough to be the story's own lead"},
  };
  for (const auto& c : cases) {
    // Both leads are rewritten on each pass, so the two cases share one article list.
    articles[1].bajada = c.representative_lead;
    // "Too short" is 9 bytes, under the 26-byte floor, so the third article's lead is used in the
    // second case.
    articles[0].bajada = c.first_lead;
    const Historia h = one_story(articles, {english, mixed});
    EXPECT_EQ(h.titulo, kTitle + " ya");
    EXPECT_EQ(h.titulo_es, "Titular traducido");
    // The language comes from the representative's outlet, "en", not from the title text.
    EXPECT_EQ(h.idioma, "en");
    EXPECT_EQ(h.entradilla, c.entradilla);
    EXPECT_EQ(h.entradilla_es, "Bajada traducida");
  }
}

// Both members score the same, so the later one in input order becomes the representative.
TEST(Story, EqualRepresentativesGoToTheLaterMember) {
  const Historia h = one_story(
      {articulo("1", "a", kTitle + " uno", ""), articulo("2", "a", kTitle + " dos", "")}, {});
  EXPECT_EQ(h.titulo, kTitle + " dos");
  // The outlet "a" is not in the outlet list, and the story language falls back to "es".
  EXPECT_EQ(h.idioma, "es");
}

TEST(Story, FallbackLeadAndSummaryOfOneOutlet) {
  const Historia h =
      one_story({articulo("1", "a", kTitle, "", kT - 10), articulo("2", "a", kTitle, "", kT - 30),
                 articulo("3", "a", kTitle, "", kT - 20)},
                {medio("a", "centro")});
  // No member has a lead, so the lead is built from the counts: 1 outlet and 3 articles.
  EXPECT_EQ(h.entradilla, "Cobertura detectada en 1 medio (3 artículos publicados).");
  // With a single outlet no distribution is appended to the summary, unlike the two-outlet bias
  // cases.
  EXPECT_EQ(h.resumen, h.entradilla);
  // The update time is the newest member time (kT - 10) and the publication time is the oldest (kT
  // - 30).
  EXPECT_EQ(h.actualizado_ts, kT - 10);
  EXPECT_EQ(h.publicado_ts, kT - 30);
  EXPECT_EQ(h.fuentes, std::vector<std::string>{"a"});
  EXPECT_FALSE(h.blindspot.has_value());

  const Historia two =
      one_story({articulo("1", "a", kTitle, ""), articulo("2", "b", kTitle, "")}, {});
  // With two outlets the counted noun is plural.
  EXPECT_EQ(two.entradilla, "Cobertura detectada en 2 medios (2 artículos publicados).");
}

// The outlets in order of first appearance, each once, in short lists and past the length at which
// the lookup changes.
TEST(Story, OutletsInOrderOfFirstAppearanceEachOnce) {
  // 3 and 24 outlets test the short list, 25 and 60 test the longer one.
  for (const size_t outlets : {3u, 24u, 25u, 60u}) {
    std::vector<Articulo> members;
    std::vector<std::string> expected;
    for (size_t round = 0; round < 3; ++round) {
      for (size_t o = 0; o < outlets; ++o) {
        // As o runs over 0..outlets-1, the index hits every outlet exactly once per round, so each
        // round repeats all outlets in a shifted order.
        const size_t at = (o * 7 + round) % outlets;  // 7 is prime to every count: a new order a round
        const std::string slug = "m" + std::to_string(at);
        // Only the first round's order is expected, since later rounds bring no new outlet.
        if (round == 0) expected.push_back(slug);
        members.push_back(articulo(std::to_string(members.size()), slug, kTitle, ""));
      }
    }
    EXPECT_EQ(one_story(members, {}).fuentes, expected) << outlets;
  }
}

TEST(Story, WireCopiesAreCountedAndNamedInTheSummary) {
  const std::string lead =
      "Las autoridades confirmaron que el sistema frontal dejará lluvias intensas sobre Santiago, "
      "Valparaíso y Rancagua durante toda la jornada";
  const auto result =
      cluster_stories({articulo("1", "a", kTitle, lead), articulo("2", "b", kTitle, lead),
                       articulo("3", "c", kTitle + " (AFP)", "Otro texto")},
                      {medio("a", "centro"), medio("b", "centro"), medio("c", "derecha")}, kT);
  ASSERT_EQ(result.historias.size(), 1u);
  const Historia& h = result.historias.front();
  // All three members are counted as wire copies, the two shared leads and the marked title alike.
  EXPECT_EQ(h.cables_agencia, 3u);
  EXPECT_TRUE(h.resumen.ends_with(
      " Se detectaron 3 piezas basadas en cable de agencia o texto compartido."));
  ASSERT_EQ(result.assignments.size(), 3u);
  // Each article is assigned to the one story and carries its own wire-copy flag.
  for (const auto& a : result.assignments) {
    EXPECT_EQ(a.historia_id, h.id);
    EXPECT_TRUE(a.es_cable_agencia);
  }
}

TEST(Story, RegionImageAndCategoryFromTheRightMembers) {
  std::vector<Articulo> articles;
  for (int i = 0; i < 6; ++i) {
    articles.push_back(articulo(std::to_string(i), "m" + std::to_string(i), kTitle, ""));
  }
  // This title would match Deporte, but only the first five titles are read and this is the sixth.
  articles[5].titulo = kTitle + " Colo-Colo gana el partido en el estadio";  // sixth title unread
  articles[2].imagen_url = "https://example.test/2.jpg";
  articles[4].imagen_url = "https://example.test/4.jpg";
  const std::vector<Medio> medios = {
      medio("m0", "centro", "americas", "sur"), medio("m1", "centro", "chile", "nacional"),
      medio("m2", "centro", "chile", "biobio"), medio("m3", "centro", "americas", "sur")};
  const Historia h = one_story(articles, medios);
  // Regions tie 2-2 (the unknown m4 and m5 do not count): the first value in outlet order wins.
  EXPECT_EQ(h.region, "americas");
  EXPECT_EQ(h.subregion, "sur");
  // Article 2 is the first member with an image, so its image wins over article 4's.
  EXPECT_EQ(h.imagen_url, "https://example.test/2.jpg");
  EXPECT_EQ(h.categoria, "Economía");  // "banco central" in the first five titles

  const Historia unknown = one_story({articulo("1", "x", kTitle, "")}, {});
  // An outlet that is not in the list gives region "internacional" and subregion "nacional", and
  // no image.
  EXPECT_EQ(unknown.region, "internacional");
  EXPECT_EQ(unknown.subregion, "nacional");
  EXPECT_FALSE(unknown.imagen_url.has_value());
}

}  // namespace
}  // namespace zelvra
