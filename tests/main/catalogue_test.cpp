// Checks the compiled outlet catalogue against the forms and counts it must have.
#include "main/catalogue.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include "text/utf8.h"

namespace zelvra {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAreArray;

// The catalogue is built once into a static vector, so every test reads the same rows in the same
// order.
const std::vector<Medio>& catalogue() {
  static const std::vector<Medio> all = builtin_medios();
  return all;
}

template <typename F>
std::map<std::string, int> tally(F key) {
  std::map<std::string, int> out;
  for (const Medio& m : catalogue()) ++out[key(m)];
  return out;
}

template <typename F>
int count_if(F pred) {
  // Wraps std::count_if over the whole catalogue. The std:: qualification calls the library
  // version rather than this two-argument one.
  return static_cast<int>(std::count_if(catalogue().begin(), catalogue().end(), pred));
}

template <typename F>
std::vector<std::string> slugs_where(F pred) {
  std::vector<std::string> out;
  for (const Medio& m : catalogue()) {
    if (pred(m)) out.push_back(m.slug);
  }
  return out;
}

// Counts bytes that are not UTF-8 continuation bytes (10xxxxxx), giving the number of code points.
// For example, "Vacío" is 6 bytes, but the 0xAD after 0xC3 is a continuation byte, so the result
// is 5.
size_t code_points(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

bool is_google_news(const std::string& url) { return url.starts_with("https://news.google.com/"); }

bool has_google_news_feed(const Medio& m) {
  return std::any_of(m.rss_urls.begin(), m.rss_urls.end(), is_google_news);
}

// Every slug is lowercase letters and digits in hyphen-joined words and appears once.
TEST(Catalogue, HasEveryOutletOnceInCatalogueOrder) {
  const auto& all = catalogue();
  ASSERT_EQ(all.size(), 114u);
  EXPECT_EQ(all.front().slug, "biobiochile");
  EXPECT_EQ(all.back().slug, "nz-herald");
  std::set<std::string> slugs;
  for (const Medio& m : all) {
    EXPECT_TRUE(slugs.insert(m.slug).second) << "repeated slug " << m.slug;
    EXPECT_TRUE(RE2::FullMatch(m.slug, "[a-z0-9]+(-[a-z0-9]+)*")) << m.slug;
  }
}

TEST(Catalogue, RegionsAndSubregionsComeInBlocks) {
  // The catalogue is ordered region by region, subregion by subregion.
  struct Block {
    const char* region;
    const char* subregion;
    int rows;
  };
  // The rows add up to 47 chile, 24 americas and 43 internacional, which is 114. The ASSERT_LT
  // stops the walk from indexing past the end, and the final check makes the blocks cover every
  // row.
  const Block blocks[] = {
      {"chile", "nacional", 25},          {"chile", "norte", 6},
      {"chile", "centro", 4},             {"chile", "biobio", 4},
      {"chile", "sur", 4},                {"chile", "austral", 4},
      {"americas", "latam", 13},          {"americas", "norteamerica", 11},
      {"internacional", "europa", 19},    {"internacional", "medio-oriente", 6},
      {"internacional", "africa", 6},     {"internacional", "lejano-oriente", 7},
      {"internacional", "oceania", 5},
  };
  size_t i = 0;
  for (const Block& b : blocks) {
    for (int n = 0; n < b.rows; ++n, ++i) {
      ASSERT_LT(i, catalogue().size());
      EXPECT_EQ(catalogue()[i].region, b.region) << catalogue()[i].slug;
      EXPECT_EQ(catalogue()[i].subregion, b.subregion) << catalogue()[i].slug;
    }
  }
  EXPECT_EQ(i, catalogue().size());
}

TEST(Catalogue, RatingsAndKindsHaveTheirCounts) {
  using Counts = std::map<std::string, int>;
  // Each tally below sums to 114. For example, the languages give 67 + 45 + 2.
  EXPECT_EQ(tally([](const Medio& m) { return m.region; }),
            (Counts{{"chile", 47}, {"internacional", 43}, {"americas", 24}}));
  EXPECT_EQ(tally([](const Medio& m) { return m.idioma; }), (Counts{{"es", 67}, {"en", 45}, {"pt", 2}}));
  EXPECT_EQ(tally([](const Medio& m) { return m.formato; }),
            (Counts{{"prensa", 47}, {"digital", 33}, {"tv", 21}, {"radio", 13}}));
  EXPECT_EQ(tally([](const Medio& m) { return m.sesgo; }),
            (Counts{{"centro", 51}, {"centro-derecha", 25}, {"centro-izquierda", 23}, {"derecha", 8},
                    {"izquierda", 7}}));
  EXPECT_EQ(tally([](const Medio& m) { return m.factualidad; }), (Counts{{"alta", 93}, {"mixta", 21}}));
  EXPECT_EQ(tally([](const Medio& m) { return m.propiedad; }),
            (Counts{{"conglomerado", 44}, {"independiente", 34}, {"publico", 13}, {"fundacion", 12},
                    {"familiar", 11}}));
  EXPECT_EQ(count_if([](const Medio& m) { return m.tiene_paywall; }), 36);
}

TEST(Catalogue, CountriesAndInitialsHaveTheirForms) {
  // National Chilean outlets say just "Chile". The other 22 Chilean rows (6 + 4 + 4 + 4 + 4 across
  // the regional subregions) carry a "Chile · " prefix.
  EXPECT_EQ(tally([](const Medio& m) { return m.pais; }).size(), 50u);
  for (const Medio& m : catalogue()) {
    if (m.region == "chile" && m.subregion == "nacional") {
      EXPECT_EQ(m.pais, "Chile") << m.slug;
    } else if (m.region == "chile") {
      EXPECT_TRUE(m.pais.starts_with("Chile · ")) << m.slug;
    }
    EXPECT_TRUE(RE2::FullMatch(m.siglas, "[A-Z0-9]{2,3}")) << m.slug;
  }
  EXPECT_EQ(count_if([](const Medio& m) { return m.pais.starts_with("Chile · "); }), 22);
  EXPECT_EQ(count_if([](const Medio& m) { return m.siglas.size() == 3; }), 5);
}

TEST(Catalogue, FeedListsHaveTheirCountsAndOrder) {
  // 109 outlets have one feed and 5 have two, which accounts for all 114. No outlet has none or
  // more than two.
  EXPECT_EQ(count_if([](const Medio& m) { return m.rss_urls.size() == 1; }), 109);
  EXPECT_THAT(slugs_where([](const Medio& m) { return m.rss_urls.size() == 2; }),
              ElementsAre("biobiochile", "bloomberg", "the-economist", "nhk-world", "rnz-nz"));
  for (const Medio& m : catalogue()) {
    for (const std::string& url : m.rss_urls) {
      EXPECT_TRUE(RE2::FullMatch(url, R"(https://[a-z0-9.-]+\.[a-z]+/\S*)")) << m.slug << " " << url;
      // No listed feed is a YouTube address. Channels are checked separately through
      // youtube_channel_id.
      EXPECT_EQ(url.find("youtube.com"), std::string::npos) << m.slug;
    }
  }
  // Two-feed outlets keep their own feed first.
  const Medio& nhk = *std::find_if(catalogue().begin(), catalogue().end(),
                                   [](const Medio& m) { return m.slug == "nhk-world"; });
  EXPECT_FALSE(is_google_news(nhk.rss_urls[0]));
  EXPECT_TRUE(is_google_news(nhk.rss_urls[1]));
}

TEST(Catalogue, GoogleNewsFeedsSearchTheOutletsSiteInItsLocale) {
  struct Locale {
    const char* query_tail;
    std::vector<std::string> slugs;
  };
  const Locale locales[] = {
      {"&hl=es-419&gl=CL&ceid=CL:es-419",
       {"emol", "el-mercurio", "la-segunda", "diario-financiero", "t13", "24horas-tvn", "meganoticias",
        "chv-noticias", "el-boyaldia", "diario-el-dia", "tvu-concepcion", "araucania-diario",
        "diario-valdivia", "radio-sago", "el-divisadero", "itv-patagonia", "radio-polar"}},
      {"&hl=es-419&gl=MX&ceid=MX:es-419", {"animal-politico"}},
      {"&hl=en-US&gl=US&ceid=US:en",
       {"ap-news", "reuters", "haaretz", "nhk-world", "korea-herald", "nikkei-asia"}},
      {"&hl=en-ZA&gl=ZA&ceid=ZA:en", {"news24-za"}},
      {"&hl=en-KE&gl=KE&ceid=KE:en", {"the-eastafrican"}},
      {"&hl=en-AU&gl=AU&ceid=AU:en", {"the-australian"}},
  };
  std::vector<std::string> expected_slugs;
  for (const Locale& l : locales) {
    expected_slugs.insert(expected_slugs.end(), l.slugs.begin(), l.slugs.end());
    for (const std::string& slug : l.slugs) {
      const auto it = std::find_if(catalogue().begin(), catalogue().end(),
                                   [&](const Medio& m) { return m.slug == slug; });
      ASSERT_NE(it, catalogue().end()) << slug;
      // The site's host without its leading www label, and for a section site its path too.
      std::string site = it->sitio_web.substr(std::string("https://").size());
      if (site.starts_with("www.")) site.erase(0, 4);
      if (slug != "nhk-world") site = site.substr(0, site.find('/'));
      const std::string expected = "https://news.google.com/rss/search?q=site:" + site + l.query_tail;
      EXPECT_EQ(it->rss_urls.back(), expected) << slug;
      // An outlet has exactly one Google News feed, and it is the last one.
      EXPECT_EQ(std::count_if(it->rss_urls.begin(), it->rss_urls.end(), is_google_news), 1) << slug;
    }
  }
  EXPECT_THAT(slugs_where(has_google_news_feed), UnorderedElementsAreArray(expected_slugs));
}

TEST(Catalogue, YouTubeChannelIdsHaveTheirForm) {
  // Twelve outlets have channel ids, listed in catalogue order. Each id is "UC" plus 22 characters
  // and is unique.
  EXPECT_THAT(slugs_where([](const Medio& m) { return m.youtube_channel_id.has_value(); }),
              ElementsAre("biobiochile", "cooperativa", "t13", "24horas-tvn", "meganoticias", "cnn-chile",
                          "chv-noticias", "tvu-concepcion", "cnn-espanol", "bbc-mundo", "dw-espanol",
                          "france24-es"));
  std::set<std::string> ids;
  for (const Medio& m : catalogue()) {
    if (!m.youtube_channel_id) continue;
    EXPECT_TRUE(RE2::FullMatch(*m.youtube_channel_id, "UC[A-Za-z0-9_-]{22}")) << m.slug;
    EXPECT_TRUE(ids.insert(*m.youtube_channel_id).second) << m.slug;
  }
}

TEST(Catalogue, SocialLinksAreFullProfileAddresses) {
  struct Link {
    const char* name;
    // The pointer to member lets one loop check all four optional profile fields of RedesSociales.
    std::optional<std::string> RedesSociales::*field;
    const char* pattern;
    int count;
  };
  // Every outlet has an X profile, and fewer have the others. An absent field is skipped and not
  // counted.
  const Link links[] = {
      {"x", &RedesSociales::x, R"(https://x\.com/[A-Za-z0-9_]+)", 114},
      {"instagram", &RedesSociales::instagram, R"(https://www\.instagram\.com/[A-Za-z0-9._]+)", 107},
      {"youtube", &RedesSociales::youtube, R"(https://www\.youtube\.com/@[A-Za-z0-9._-]+)", 60},
      {"bluesky", &RedesSociales::bluesky, R"(https://bsky\.app/profile/[a-z0-9-]+(\.[a-z0-9-]+)+)", 17},
  };
  for (const Link& l : links) {
    int present = 0;
    for (const Medio& m : catalogue()) {
      const auto& value = m.redes.*l.field;
      if (!value) continue;
      ++present;
      EXPECT_TRUE(RE2::FullMatch(*value, l.pattern)) << l.name << " of " << m.slug << ": " << *value;
    }
    EXPECT_EQ(present, l.count) << l.name;
  }
}

TEST(Catalogue, SitesAreSecureRootsOrSections) {
  int sections = 0;
  for (const Medio& m : catalogue()) {
    std::string path;
    // The optional group captures a one-segment section path with its slash. It stays empty for a
    // bare host, so 10 outlets are sections.
    ASSERT_TRUE(RE2::FullMatch(m.sitio_web, R"(https://[a-z0-9.-]+\.[a-z]+(/[a-z]+)?)", &path))
        << m.slug << " " << m.sitio_web;
    if (!path.empty()) ++sections;
  }
  EXPECT_EQ(sections, 10);
}

// The 23 texts listed below plus 6 family-owner texts make 29 sources. Their counts sum to 108 + 6
// = 114.
TEST(Catalogue, RatingSourcesHaveTheirCounts) {
  const auto sources = tally([](const Medio& m) { return m.fuente_rating; });
  EXPECT_EQ(sources.size(), 29u);
  const std::map<std::string, int> counted = {
      {"Medio regional de Chile · Estimación editable", 19},
      {"AllSides / MBFC / Ad Fontes", 17},
      {"MBFC", 16},
      {"MBFC / Ad Fontes", 15},
      {"Estimación editorial editable", 10},
      {"MBFC / Estimación editorial editable", 6},
      {"MBFC / Media Ownership Monitor", 4},
      {"Medio regional de Chile · Propiedad: UdeC", 3},
      {"Media Ownership Monitor / Estimación editable", 3},
      {"Estimación editorial editable · Propiedad: registros públicos", 2},
      {"Estimación editorial editable · Propiedad: Prisa Media", 1},
      {"Estimación editorial editable · Propiedad: Universidad de Chile", 1},
      {"Estimación editorial editable · Propiedad: Copesa", 1},
      {"Estimación editorial editable · Propiedad: CChC", 1},
      {"Estimación editorial editable · Propiedad: La Plaza S.A.", 1},
      {"Estimación editorial editable · Propiedad: Fundación CIPER", 1},
      {"Estimación editorial editable · Propiedad: TVN", 1},
      {"Estimación editorial editable · Propiedad: Grupo Bethia", 1},
      {"Estimación editorial editable · Propiedad: Paramount", 1},
      {"Estimación editorial editable · Propiedad: RTVE", 1},
      {"IFCN / Estimación editorial editable", 1},
      {"AllSides / MBFC", 1},
      {"MBFC / IFCN", 1},
  };
  int family_sources = 0;
  for (const auto& [text, n] : sources) {
    const auto it = counted.find(text);
    if (it != counted.end()) {
      EXPECT_EQ(n, it->second) << text;
      continue;
    }
    // The rest: a source, then " · Propiedad: " or " / Propiedad: " and an owning family.
    EXPECT_TRUE(RE2::FullMatch(text, R"(.+ [·/] Propiedad: Familia .+)")) << text;
    EXPECT_EQ(n, 1) << text;
    ++family_sources;
  }
  EXPECT_EQ(family_sources, 6);
  // No catalogue row carries the source text used for outlets the user adds.
  EXPECT_EQ(sources.count("Agregado por el usuario"), 0u);
}

TEST(Catalogue, OwnersAndDescriptionsHaveTheirForms) {
  // There are 107 distinct owners, 17 of them named as families. Each description runs 53 to 109
  // code points and ends in a period.
  EXPECT_EQ(tally([](const Medio& m) { return m.propietario; }).size(), 107u);
  EXPECT_EQ(count_if([](const Medio& m) { return m.propietario.starts_with("Familia "); }), 17);
  for (const Medio& m : catalogue()) {
    const size_t n = code_points(m.descripcion);
    EXPECT_GE(n, 53u) << m.slug;
    EXPECT_LE(n, 109u) << m.slug;
    EXPECT_TRUE(m.descripcion.ends_with(".")) << m.slug;
  }
}

TEST(Catalogue, TextsAreValidUtf8WithoutStraySpaces) {
  for (const Medio& m : catalogue()) {
    // Each of these five texts must be valid UTF-8, non-empty and without a leading or trailing
    // space.
    for (const std::string* text : {&m.nombre, &m.pais, &m.propietario, &m.descripcion, &m.fuente_rating}) {
      EXPECT_TRUE(is_valid_utf8(*text)) << m.slug;
      EXPECT_FALSE(text->empty()) << m.slug;
      EXPECT_NE(text->front(), ' ') << m.slug;
      EXPECT_NE(text->back(), ' ') << m.slug;
    }
  }
}

TEST(Catalogue, EveryOutletStartsActiveAndUnmarked) {
  for (const Medio& m : catalogue()) {
    // Catalogue rows start active, not favourite, not subscribed and with no articles today.
    EXPECT_TRUE(m.activo) << m.slug;
    EXPECT_FALSE(m.favorito) << m.slug;
    EXPECT_FALSE(m.suscrito) << m.slug;
    EXPECT_EQ(m.articulos_hoy, 0u) << m.slug;
  }
}

// new_medio copies the feed views into strings and turns handles into full profile addresses. It
// takes the YouTube URL as given and leaves an absent Instagram handle and the channel id null.
// The result is active even though the entry was value-initialised.
TEST(NewMedio, BuildsLinksFromHandlesAndLeavesAbsentOnesNull) {
  const std::string_view feeds[] = {"https://a.example/one.xml", "https://a.example/two.xml"};
  CatalogueEntry e{};
  e.slug = "ejemplo";
  e.nombre = "Ejemplo";
  e.sitio_web = "https://a.example";
  e.rss_urls = feeds;
  e.x_handle = "ejemplo_x";
  e.youtube_url = "https://www.youtube.com/@Ejemplo";
  e.bluesky_handle = "a.example";
  e.tiene_paywall = true;
  const Medio m = new_medio(e);
  EXPECT_THAT(m.rss_urls, ElementsAre("https://a.example/one.xml", "https://a.example/two.xml"));
  EXPECT_EQ(m.redes.x, "https://x.com/ejemplo_x");
  EXPECT_EQ(m.redes.instagram, std::nullopt);
  EXPECT_EQ(m.redes.youtube, "https://www.youtube.com/@Ejemplo");
  EXPECT_EQ(m.redes.bluesky, "https://bsky.app/profile/a.example");
  EXPECT_EQ(m.youtube_channel_id, std::nullopt);
  EXPECT_TRUE(m.tiene_paywall);
  EXPECT_TRUE(m.activo);
}

}  // namespace
}  // namespace zelvra
