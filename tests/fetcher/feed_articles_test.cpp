#include "fetcher/feed_articles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fetcher/feed_fixtures.h"
#include "fetcher/feed_parser.h"

namespace zelvra {
namespace {

// Passed as the current time: it is the expected capture time and the publish time of any entry
// without a date or dated in the future.
constexpr int64_t kNow = 1797241453;
constexpr const char* kHeadline = "Senado aprueba la reforma de pensiones";
constexpr const char* kUrl = "https://www.diarioejemplo.cl/politica/reforma";

// The slug feeds the article id, and the name is what headline suffixes are matched against. The
// format decides whether podcast and audio links become "audio".
Medio outlet(const std::string& formato = "prensa") {
  Medio m;
  m.slug = "diario-ejemplo";
  m.nombre = "Diario Ejemplo";
  m.formato = formato;
  return m;
}

// The default entry has a valid headline and a single page link with empty rel and type, and no
// date, lead or media.
FeedEntry entry(std::optional<std::string> title = kHeadline) {
  FeedEntry e;
  e.title = std::move(title);
  e.links.push_back(FeedLink{kUrl, {}, {}});
  return e;
}

// Applies `change` to a fresh default entry, so each case states only what differs.
template <typename F>
FeedEntry entry_with(F change) {
  FeedEntry e = entry();
  change(e);
  return e;
}

FeedEntry titled(const std::string& title) { return entry(title); }

// Builds one media object; a `std::nullopt` content is a content with no address, which image
// choice skips.
MediaObject media(std::vector<std::string> thumbnails, std::vector<std::optional<std::string>> contents) {
  MediaObject m;
  for (auto& t : thumbnails) m.thumbnails.push_back(MediaThumbnail{t});
  for (auto& c : contents) m.contents.push_back(MediaContent{c, {}});
  return m;
}

// The defaults are what the unchanged entry yields: headline as given, no lead or image, publish
// time `kNow` and format "articulo".
struct Expected {
  std::string titulo = kHeadline;
  std::string bajada;
  std::optional<std::string> imagen_url;
  int64_t publicado_ts = kNow;
  std::string formato = "articulo";
  std::string url = kUrl;
};

// `formato` is the outlet's format, and `youtube` marks the feed as a YouTube channel feed.
struct Case {
  const char* name;
  FeedEntry entry;
  std::optional<Expected> expected;  // absent: the entry is dropped
  std::string formato = "prensa";
  bool youtube = false;
};

Expected with_title(std::string t) {
  Expected e;
  e.titulo = std::move(t);
  return e;
}

TEST(EntriesToArticulos, OneEntryAtATime) {
  const std::string lead18 = "Dieciocho bytes ok";  // 18 bytes
  const std::string lead17 = "Diecisiete bytes!";   // 17 bytes
  // 34 + 7 = 41 bytes and 35 + 7 = 42 bytes, the two sides of the longest suffix that is removed.
  const std::string suffix41 = std::string(34, 'x') + "reuters";
  const std::string suffix42 = std::string(35, 'x') + "reuters";
  // Headlines lose markup, decode entities and are trimmed. Only the text after the last " - " is
  // a suffix. It is removed when it names the outlet in any case, is part of its name, or contains
  // a known alias, and only up to 41 bytes. What remains must be at least 12 bytes, counted in
  // bytes, not letters.
  const Case cases[] = {
      // headline and outlet suffix
      {"plain headline", entry(), Expected{}},
      {"markup and references cleaned", titled("  <b>Senado</b> aprueba &amp; celebra la reforma "),
       with_title("Senado aprueba & celebra la reforma")},
      {"own name in other case", titled(std::string(kHeadline) + " - DIARIO EJEMPLO"), Expected{}},
      {"part of own name", titled(std::string(kHeadline) + " - Ejemplo"), Expected{}},
      {"alias whatever the outlet", titled(std::string(kHeadline) + " - Emol"), Expected{}},
      {"alias inside a longer suffix", titled(std::string(kHeadline) + " - Agencia Reuters"), Expected{}},
      {"alias with accent-free lower casing", titled(std::string(kHeadline) + " - T13 Noticias"), Expected{}},
      {"foreign suffix stays", titled(std::string(kHeadline) + " - Otro Medio"),
       with_title(std::string(kHeadline) + " - Otro Medio")},
      {"only the last separator counts", titled("Primera parte - segunda parte - Diario Ejemplo"),
       with_title("Primera parte - segunda parte")},
      {"suffix of 41 bytes is cut", titled(std::string(kHeadline) + " - " + suffix41), Expected{}},
      {"suffix of 42 bytes stays", titled(std::string(kHeadline) + " - " + suffix42),
       with_title(std::string(kHeadline) + " - " + suffix42)},
      {"hyphen without spaces is no separator", titled("Santiago-Emol inaugura línea"),
       with_title("Santiago-Emol inaugura línea")},
      {"headline of 12 bytes after the cut", titled("Doce bytes!! - Emol"), with_title("Doce bytes!!")},
      {"headline of 11 bytes after the cut", titled("Once bytes! - Emol"), std::nullopt},
      {"headline of 12 bytes in two-byte letters", titled("ññññññ"), with_title("ññññññ")},
      {"no title", entry(std::nullopt), std::nullopt},
      // address
      {"no link", entry_with([](FeedEntry& e) { e.links.clear(); }), std::nullopt},
      {"only empty links", entry_with([](FeedEntry& e) { e.links = {FeedLink{"", {}, {}}}; }), std::nullopt},
      {"empty link skipped", entry_with([](FeedEntry& e) { e.links.insert(e.links.begin(), FeedLink{"", {}, {}}); }),
       Expected{}},
      {"page link before comment links",
       entry_with([](FeedEntry& e) {
         // A "replies" link placed first is passed over for the page link after it.
         e.links.insert(e.links.begin(), FeedLink{"https://www.diarioejemplo.cl/comments/feed", "replies", {}});
       }),
       Expected{}},
      {"any link when none is the page",
       entry_with([](FeedEntry& e) { e.links = {FeedLink{"https://x.example/enclosure.mp3", "enclosure", {}}}; }),
       [] {
         // With no page link at all, the only link is used even though it is an enclosure.
         Expected x;
         x.url = "https://x.example/enclosure.mp3";
         return x;
       }()},
      // lead
      {"lead of 18 bytes", entry_with([&](FeedEntry& e) { e.summary = lead18; }),
       [&] {
         // A lead is kept from 18 bytes up, so the 17-byte one is dropped. A lead equal to the
         // headline once markup is removed is dropped too.
         Expected x;
         x.bajada = lead18;
         return x;
       }()},
      {"lead of 17 bytes", entry_with([&](FeedEntry& e) { e.summary = lead17; }), Expected{}},
      {"lead equal to headline", entry_with([](FeedEntry& e) { e.summary = std::string("<p>") + kHeadline + "</p>"; }),
       Expected{}},
      {"content when no summary", entry_with([&](FeedEntry& e) { e.content = FeedContent{"<p>" + lead18 + "</p>", {}}; }),
       [&] {
         Expected x;
         x.bajada = lead18;
         return x;
       }()},
      {"empty summary wins over content",
       entry_with([&](FeedEntry& e) {
         // An empty summary still counts as the source, so the content is not read for lead or
         // image.
         e.summary = "";
         e.content = FeedContent{"<img src=\"https://x.example/a.jpg\"> " + lead18, {}};
       }),
       Expected{}},
      // image
      {"first thumbnail", entry_with([](FeedEntry& e) { e.media = {media({"https://x.example/t.jpg"}, {})}; }),
       [] {
         Expected x;
         x.imagen_url = "https://x.example/t.jpg";
         return x;
       }()},
      {"empty thumbnail gives way to a png content of the same object",
       entry_with([](FeedEntry& e) {
         // The empty thumbnail is skipped and the contents are tried in order. The .mp4 is not an
         // image, so the .png is chosen.
         e.media = {media({""}, {"https://x.example/video.mp4", "https://x.example/still.png"})};
       }),
       [] {
         Expected x;
         x.imagen_url = "https://x.example/still.png";
         return x;
       }()},
      {"youtube image host counts as an image",
       entry_with([](FeedEntry& e) { e.media = {media({}, {"https://i4.ytimg.com/vi/abc/hq"})}; }),
       [] {
         Expected x;
         x.imagen_url = "https://i4.ytimg.com/vi/abc/hq";
         return x;
       }()},
      {"image endings are case-sensitive",
       entry_with([](FeedEntry& e) { e.media = {media({}, {"https://x.example/A.JPG"})}; }), Expected{}},
      {"media before markup",
       entry_with([](FeedEntry& e) {
         // The first media object has no usable address, and media still wins over the image tag
         // in the summary.
         e.media = {media({}, {std::nullopt}), media({"https://x.example/m.webp"}, {})};
         e.summary = "<img src='https://x.example/s.jpg'>";
       }),
       [] {
         Expected x;
         x.imagen_url = "https://x.example/m.webp";
         return x;
       }()},
      {"image tag in the summary",
       entry_with([](FeedEntry& e) { e.summary = "<IMG class=\"a\" SRC='https://x.example/s.jpg'>"; }),
       [] {
         // Tag and attribute names match in any case and either quote. The address must start with
         // a lower-case http scheme, so relative and upper-case ones give no image.
         Expected x;
         x.imagen_url = "https://x.example/s.jpg";
         return x;
       }()},
      {"relative image tag gives no image",
       entry_with([](FeedEntry& e) { e.summary = "<img src=\"/uploads/s.jpg\">"; }), Expected{}},
      {"upper-case scheme gives no image",
       entry_with([](FeedEntry& e) { e.summary = "<img src=\"HTTPS://x.example/s.jpg\">"; }), Expected{}},
      // dates
      {"exactly seven days old", entry_with([](FeedEntry& e) { e.published = kNow - 604800; }),
       [] {
         // 604800 seconds is seven days: an entry exactly that old is kept, and one second older
         // is dropped.
         Expected x;
         x.publicado_ts = kNow - 604800;
         return x;
       }()},
      {"one second older", entry_with([](FeedEntry& e) { e.published = kNow - 604801; }), std::nullopt},
      {"future date becomes now", entry_with([](FeedEntry& e) { e.published = kNow + 3600; }), Expected{}},
      {"updated when no published", entry_with([](FeedEntry& e) { e.updated = kNow - 60; }),
       [] {
         Expected x;
         x.publicado_ts = kNow - 60;
         return x;
       }()},
      {"published wins over updated",
       entry_with([](FeedEntry& e) {
         e.published = kNow - 120;
         e.updated = kNow - 60;
       }),
       [] {
         Expected x;
         x.publicado_ts = kNow - 120;
         return x;
       }()},
      {"old published is not saved by a recent update",
       entry_with([](FeedEntry& e) {
         // The published date decides when both are present, so a 700000-second-old entry is
         // dropped despite its recent update.
         e.published = kNow - 700000;
         e.updated = kNow - 60;
       }),
       std::nullopt},
      // format
      {"youtube watch address", entry_with([](FeedEntry& e) { e.links[0].href = "https://www.youtube.com/watch?v=x"; }),
       [] {
         // A YouTube watch address is a video whatever the outlet.
         Expected x;
         x.url = "https://www.youtube.com/watch?v=x";
         x.formato = "video";
         return x;
       }()},
      {"youtube channel feed", entry(), [] {
         // In a YouTube channel feed every entry is a video, here with the default link.
         Expected x;
         x.formato = "video";
         return x;
       }(), "prensa", true},
      {"radio podcast", entry_with([](FeedEntry& e) { e.links[0].href = "https://radio.example/podcast/1"; }),
       [] {
         // A podcast or audio path is audio only for a radio outlet; the same link from the press
         // outlet stays "articulo".
         Expected x;
         x.url = "https://radio.example/podcast/1";
         x.formato = "audio";
         return x;
       }(), "radio"},
      {"radio audio", entry_with([](FeedEntry& e) { e.links[0].href = "https://radio.example/audio/1"; }),
       [] {
         Expected x;
         x.url = "https://radio.example/audio/1";
         x.formato = "audio";
         return x;
       }(), "radio"},
      {"press podcast", entry_with([](FeedEntry& e) { e.links[0].href = "https://radio.example/podcast/1"; }),
       [] {
         Expected x;
         x.url = "https://radio.example/podcast/1";
         return x;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ParsedFeed feed;
    feed.entries.push_back(c.entry);
    const std::vector<Articulo> out = entries_to_articulos(outlet(c.formato), c.youtube, feed, kNow);
    if (!c.expected) {
      EXPECT_TRUE(out.empty());
      continue;
    }
    ASSERT_EQ(out.size(), 1u);
    const Articulo& a = out[0];
    EXPECT_EQ(a.titulo, c.expected->titulo);
    EXPECT_EQ(a.bajada, c.expected->bajada);
    EXPECT_EQ(a.url, c.expected->url);
    EXPECT_EQ(a.imagen_url, c.expected->imagen_url);
    EXPECT_EQ(a.publicado_ts, c.expected->publicado_ts);
    EXPECT_EQ(a.formato, c.expected->formato);
    // The id is derived from the outlet slug and the chosen address.
    EXPECT_EQ(a.id, article_id("diario-ejemplo", c.expected->url));
    EXPECT_EQ(a.medio_slug, "diario-ejemplo");
    EXPECT_EQ(a.capturado_ts, kNow);
    // Translation, story, agency and read flags all start unset.
    EXPECT_FALSE(a.titulo_es || a.bajada_es || a.historia_id || a.es_cable_agencia || a.leido);
  }
}

// Only the first 22 entries of a feed are examined, or 6 for a YouTube feed.
TEST(EntriesToArticulos, ExaminesOnlyTheFirstEntries) {
  ParsedFeed feed;
  for (int i = 0; i < 30; ++i) {
    FeedEntry e = entry("Titular número " + std::to_string(i) + " del día");
    e.links[0].href = "https://x.example/" + std::to_string(i);
    feed.entries.push_back(e);
  }
  EXPECT_EQ(entries_to_articulos(outlet(), false, feed, kNow).size(), 22u);
  EXPECT_EQ(entries_to_articulos(outlet(), true, feed, kNow).size(), 6u);
  // Dropped entries count towards the limit: with the first 20 too short, only two remain.
  for (int i = 0; i < 20; ++i) feed.entries[static_cast<size_t>(i)].title = "corto";
  const std::vector<Articulo> out = entries_to_articulos(outlet(), false, feed, kNow);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].url, "https://x.example/20");
  EXPECT_EQ(out[1].url, "https://x.example/21");
}

TEST(EntriesToArticulos, IdsHashOutletAndAddress) {
  EXPECT_EQ(article_id("abc", "xyz"), "88b940381c2eed0b");
  // Ids are 16 characters, and slug and address are joined so that ("ab", "c") and ("a", "bc")
  // differ.
  EXPECT_EQ(article_id("a", "b").size(), 16u);
  EXPECT_NE(article_id("diario-uno", kUrl), article_id("diario-dos", kUrl));
  EXPECT_NE(article_id("ab", "c"), article_id("a", "bc"));
}

TEST(EntriesToArticulos, FromParsedFixtures) {
  const Result<ParsedFeed> rss = parse_feed(testing::read_feed_fixture("rss2.xml"));
  ASSERT_TRUE(rss) << rss.error();
  // The RSS fixture is read one hour later than `kNow`; it yields three articles, with images from
  // media and from markup and one without a lead.
  const std::vector<Articulo> out = entries_to_articulos(outlet(), false, *rss, kNow + 3600);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].imagen_url, "https://cdn.diarioejemplo.cl/2026/12/senado-300.jpg");
  EXPECT_EQ(out[0].bajada, "La votación terminó con 30 votos a favor y 12 en contra.");
  EXPECT_EQ(out[1].imagen_url, "https://cdn.diarioejemplo.cl/2026/12/bc.png");
  EXPECT_EQ(out[2].bajada, "");

  const Result<ParsedFeed> yt = parse_feed(testing::read_feed_fixture("youtube.xml"));
  ASSERT_TRUE(yt) << yt.error();
  // The YouTube fixture gives one video, whose thumbnail and publish time come from the fixture.
  const std::vector<Articulo> videos = entries_to_articulos(outlet("tv"), true, *yt, kNow);
  ASSERT_EQ(videos.size(), 1u);
  EXPECT_EQ(videos[0].formato, "video");
  EXPECT_EQ(videos[0].imagen_url, "https://i2.ytimg.com/vi/AbCdEfGhIjK/hqdefault.jpg");
  EXPECT_EQ(videos[0].publicado_ts, 1797210003);
}

}  // namespace
}  // namespace zelvra
