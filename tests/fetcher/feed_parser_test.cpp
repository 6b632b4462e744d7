/*
 * Checks parse_feed, which turns RSS 0.91, 1.0 and 2.0, Atom 0.3 and 1.0, and JSON Feed documents
 * into one ParsedFeed model. That model holds the feed fields and the entries with their links,
 * summary, content, media and dates. Most cases load fixtures from the test data directory. The
 * rest build short documents inline to probe repair of broken XML, byte cleanup, entity handling
 * and namespace resolution. Parse failures return an error text, and the last groups check which
 * inputs are refused and why.
 */
#include "fetcher/feed_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "fetcher/feed_fixtures.h"

namespace zelvra {
namespace {

using testing::read_feed_fixture;

// Records a failure but returns an empty ParsedFeed, so the calling test goes on and its size
// assertions report the missing entries.
ParsedFeed parse_fixture(const std::string& name) {
  Result<ParsedFeed> r = parse_feed(read_feed_fixture(name));
  if (!r) ADD_FAILURE() << name << ": " << r.error();
  return r ? std::move(*r) : ParsedFeed{};
}

TEST(FeedParser, EachFormatGivesTheCommonModel) {
  struct Case {
    const char* file;
    FeedFormat format;
    const char* title;
    std::optional<std::string> language;
    size_t entries;
    const char* first_title;
    const char* first_link;
    std::optional<int64_t> first_published;
  };
  // RSS 0.91 reports the rss2 format. A feed without a language, or an entry without a date, gives
  // nullopt. Dates are epoch seconds.
  const Case cases[] = {
      {"rss2.xml", FeedFormat::rss2, "Diario Ejemplo - Portada", "es-CL", 3,
       "Senado aprueba la reforma de pensiones en general",
       "https://www.diarioejemplo.cl/politica/2026/12/14/senado-aprueba-reforma/", 1797246900},
      {"rss091.xml", FeedFormat::rss2, "Radio Ejemplo", "es", 1, "Podcast semanal: la semana en política",
       "http://radioejemplo.cl/podcast/semana-politica", std::nullopt},
      {"rss1.rdf", FeedFormat::rss1, "Revista Ejemplo", "es", 2, "Crónica de un invierno en Valparaíso",
       "https://revista.example.org/cronica-1", 1797199805},
      {"atom10.xml", FeedFormat::atom, "World Desk", "en-US", 2, "Leaders meet in Geneva &amp; agree on a truce",
       "https://blog.example.net/feeds/1/comments/default", 1797229800},
      {"atom03.xml", FeedFormat::atom, "Journal Exemple", "fr", 1, "Grève des transports à Paris ce lundi",
       "http://journal.example.fr/greve-transports", 1797224400},
      {"youtube.xml", FeedFormat::atom, "Canal Ejemplo TV", std::nullopt, 1,
       "Entrevista completa al ministro de Hacienda", "https://www.youtube.com/watch?v=AbCdEfGhIjK", 1797210003},
      {"feed.json", FeedFormat::json, "Boletín Ejemplo", "es-MX", 2, "Lluvias intensas afectan el centro del país",
       "https://boletin.example.com/2026/12/14/lluvias", 1797246000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ParsedFeed feed = parse_fixture(c.file);
    EXPECT_EQ(feed.format, c.format);
    EXPECT_EQ(feed.title, c.title);
    EXPECT_EQ(feed.language, c.language);
    ASSERT_EQ(feed.entries.size(), c.entries);
    const FeedEntry& first = feed.entries.front();
    EXPECT_EQ(first.title, c.first_title);
    ASSERT_FALSE(first.links.empty());
    EXPECT_EQ(first.links.front().href, c.first_link);
    EXPECT_EQ(first.published, c.first_published);
  }
}

TEST(FeedParser, RssItemDetails) {
  const ParsedFeed feed = parse_fixture("rss2.xml");
  // The first channel link carries rel "self"; the second, the plain channel link, has no rel.
  ASSERT_EQ(feed.links.size(), 2u);
  EXPECT_EQ(feed.links[0].rel, "self");
  EXPECT_EQ(feed.links[1].rel, std::nullopt);
  EXPECT_EQ(feed.links[1].href, "https://www.diarioejemplo.cl");

  const FeedEntry& senado = feed.entries[0];
  ASSERT_TRUE(senado.summary);
  // The summary keeps the description's HTML as markup, so the image tag can be found in it.
  EXPECT_NE(senado.summary->find("<img src=\"https://cdn.diarioejemplo.cl/2026/12/senado.jpg\""), std::string::npos);
  ASSERT_TRUE(senado.content && senado.content->body);
  EXPECT_TRUE(senado.content->body->starts_with("<p>La votación terminó"));
  ASSERT_EQ(senado.media.size(), 1u);  // media:content with its nested thumbnail is one object
  ASSERT_EQ(senado.media[0].thumbnails.size(), 1u);
  EXPECT_EQ(senado.media[0].thumbnails[0].url, "https://cdn.diarioejemplo.cl/2026/12/senado-300.jpg");
  ASSERT_EQ(senado.media[0].contents.size(), 1u);
  EXPECT_EQ(senado.media[0].contents[0].url, "https://cdn.diarioejemplo.cl/2026/12/senado-1200.jpg");
  EXPECT_EQ(senado.links.size(), 1u);  // a guid with isPermaLink="false" is no link

  const FeedEntry& banco = feed.entries[1];
  EXPECT_EQ(banco.links[0].href, "https://www.diarioejemplo.cl/economia/banco-central-tasa/");  // trimmed
  EXPECT_EQ(banco.published, 1797242400);  // dc:date when there is no pubDate
  ASSERT_EQ(banco.media.size(), 1u);       // the enclosure
  EXPECT_EQ(banco.media[0].contents[0].url, "https://cdn.diarioejemplo.cl/2026/12/bc.png");
  EXPECT_EQ(banco.media[0].contents[0].media_type, "image/png");

  const FeedEntry& guid_only = feed.entries[2];
  ASSERT_EQ(guid_only.links.size(), 1u);
  EXPECT_EQ(guid_only.links[0].href, "https://www.diarioejemplo.cl/nacional/solo-guid/");
  EXPECT_EQ(guid_only.summary, "");  // present but empty: not the same as absent
  EXPECT_EQ(guid_only.published, 1797228000);
}

TEST(FeedParser, AtomAndYoutubeDetails) {
  const ParsedFeed atom = parse_fixture("atom10.xml");
  const FeedEntry& leaders = atom.entries[0];
  EXPECT_EQ(leaders.summary, "<p>Talks lasted <b>eleven</b> hours.</p>");
  ASSERT_TRUE(leaders.content && leaders.content->body);
  // The XHTML wrapper div is not part of the content.
  EXPECT_EQ(*leaders.content->body,
            "<p>Talks lasted <b>eleven</b> hours.</p><img src=\"https://img.example.net/geneva.webp\"/>");
  EXPECT_EQ(leaders.updated, 1797230700);
  ASSERT_EQ(leaders.links.size(), 3u);
  EXPECT_EQ(leaders.links[2].rel, "alternate");
  const FeedEntry& markets = atom.entries[1];
  ASSERT_TRUE(markets.content);
  EXPECT_FALSE(markets.content->body);  // content held elsewhere (src=)
  EXPECT_FALSE(markets.summary);
  EXPECT_FALSE(markets.published);
  EXPECT_EQ(markets.updated, 1797184800);

  const ParsedFeed atom03 = parse_fixture("atom03.xml");
  EXPECT_EQ(atom03.entries[0].updated, 1797231600);  // <modified>

  const ParsedFeed yt = parse_fixture("youtube.xml");
  const FeedEntry& video = yt.entries[0];
  ASSERT_EQ(video.media.size(), 1u);
  // The entry's media group gives one object holding both the thumbnail and the video address.
  EXPECT_EQ(video.media[0].thumbnails[0].url, "https://i2.ytimg.com/vi/AbCdEfGhIjK/hqdefault.jpg");
  EXPECT_EQ(video.media[0].contents[0].url, "https://www.youtube.com/v/AbCdEfGhIjK?version=3");
}

TEST(FeedParser, JsonFeedDetails) {
  const ParsedFeed feed = parse_fixture("feed.json");
  // The second feed link is the one marked self.
  ASSERT_EQ(feed.links.size(), 2u);
  EXPECT_EQ(feed.links[1].rel, "self");
  const FeedEntry& first = feed.entries[0];
  EXPECT_EQ(first.summary, "");
  // Two media objects: one with a thumbnail, then one whose content has the type audio/mpeg.
  ASSERT_EQ(first.media.size(), 2u);
  EXPECT_EQ(first.media[0].thumbnails[0].url, "https://boletin.example.com/img/lluvias.jpg");
  EXPECT_EQ(first.media[1].contents[0].media_type, "audio/mpeg");
  const FeedEntry& second = feed.entries[1];
  EXPECT_EQ(second.links[0].href, "https://otro.example.com/nota");
  EXPECT_EQ(second.content->body, "Texto plano del artículo enlazado.");
  // No published date but an updated one: the two dates are kept apart rather than filled from
  // each other.
  EXPECT_FALSE(second.published);
  EXPECT_EQ(second.updated, 1797192000);
}

// Feeds as they come from real servers: broken XML, wrong or missing charsets, cut downloads.
TEST(FeedParser, ReadsFaultyRealWorldFeeds) {
  struct Case {
    const char* file;
    const char* feed_title;
    size_t entries;
    const char* first_title;
    std::optional<std::string> first_summary;
  };
  // Bare ampersands and less-than signs stay as characters. HTML named references are resolved,
  // while an unknown one stays literal. Labels and bytes that disagree are repaired, and a
  // truncated document keeps its complete entries. Here nullopt means the first entry has no
  // summary.
  const Case cases[] = {
      {"bare-ampersand.xml", "Deportes & Cultura", 1, "Colo-Colo & la U empatan en el Monumental",
       "Goles de Pérez & Soto; AT&T patrocina; 5 < 6 & 7 > 3"},
      {"html-entities.xml", "Educación & Ciencia", 1, "La reforma educacional llega a región \u2013 «por fin»",
       "Ministra\u00A0visitó la escuela © 2026 &unknown; éxito"},
      {"iso-8859-1.xml", "Periódico Cañete", 1, "Cañete celebra su aniversario con música",
       "Habrá «fiesta» en la plaza \u2014 dijo el alcalde."},  // windows-1252 byte under a Latin-1 label
      {"windows-1252.xml", "Periódico Cañete", 1, "Cañete celebra su aniversario con música",
       "Habrá \u201Cfiesta\u201D por 5 € en la plaza \u2014 dijo el alcalde."},
      {"utf8-declared-latin1.xml", "Periódico Cañete", 1, "Cañete celebra su aniversario con música",
       "Habrá «fiesta» en la plaza, dijo el alcalde."},
      {"utf16le-bom.xml", "Periódico Cañete", 1, "Cañete celebra su aniversario con música",
       "Habrá «fiesta» en la plaza \u2014 dijo el alcalde."},
      {"windows-1251.xml", "Новости", 1, "Привет мир и всем", std::nullopt},
      {"truncated.xml", "Diario Cortado", 2, "Primera noticia completa del día", std::nullopt},
      {"html-in-description.xml", "Noticias Sueltas", 2, "Temporal deja sin luz a miles de hogares",
       "Vientos de 90 km/h.<br/>La empresa eléctrica trabaja en la reposición.<BR/>"
       "<img src=\"https://sueltas.example.cl/img/temporal.jpg\" alt=\"Poste caído\"/>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ParsedFeed feed = parse_fixture(c.file);
    EXPECT_EQ(feed.title, c.feed_title);
    ASSERT_EQ(feed.entries.size(), c.entries);
    EXPECT_EQ(feed.entries[0].title, c.first_title);
    EXPECT_EQ(feed.entries[0].summary, c.first_summary);
  }
  // The link keeps its query: a bare "&" is a character, not the start of a reference.
  EXPECT_EQ(parse_fixture("bare-ampersand.xml").entries[0].links[0].href, "https://dyc.example.cl/nota?id=9&ref=rss");
  // Markup inside CDATA is text and stays as written.
  EXPECT_EQ(parse_fixture("html-in-description.xml").entries[1].summary, "Habilitados tres recintos.<br>Atención 24 horas.");
  // HTML references inside CDATA are text, as XML says.
  EXPECT_EQ(parse_fixture("html-entities.xml").entries[0].content->body, "<p>Texto con &eacute; literal en CDATA</p>");
}

// One invalid byte among valid UTF-8 sequences becomes U+FFFD, and the rest of the title keeps its
// characters.
TEST(FeedParser, MixedBadBytesInUtf8AreReplaced) {
  const std::string feed =
      "<rss><channel><item><title>Caf\xC3\xA9 y canci\xF3n</title><link>https://x.example/</link></item>"
      "</channel></rss>";
  const Result<ParsedFeed> r = parse_feed(feed);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->entries[0].title, "Café y canci\uFFFDn");
}

TEST(FeedParser, ClosingHtmlTagsNeverBreaksRssElements) {
  // A cut document with an RSS <source> element: repairing HTML must not turn it into a void tag.
  const std::string feed =
      "<rss><channel><item><title>Titular con fuente citada</title><link>https://x.example/a</link>"
      "<source url=\"https://agencia.example/rss\">Agencia</source></item>"
      "<item><title>Segundo titular completo</title><link>https://x.example/b</link></item>"
      "<item><title>Tercer titular con corte</title><link>https://x.example/c</li";
  const Result<ParsedFeed> r = parse_feed(feed);
  ASSERT_TRUE(r) << r.error();
  // The cut third item is dropped. The two complete ones survive, including the item with its
  // source element.
  ASSERT_EQ(r->entries.size(), 2u);
  EXPECT_EQ(r->entries[1].title, "Segundo titular completo");
}

TEST(FeedParser, UnescapedHtmlInsideADescriptionIsKeptAsMarkup) {
  const std::string feed =
      "<rss><channel><item><title>Un titular bastante largo</title><link>https://x.example/a</link>"
      "<description>Texto <b>importante</b> <img src=\"https://x.example/i.jpg\"/></description></item>"
      "</channel></rss>";
  const Result<ParsedFeed> r = parse_feed(feed);
  ASSERT_TRUE(r) << r.error();
  // The nested tags come back as markup, but the space between the closing b tag and the img tag
  // is not kept.
  EXPECT_EQ(r->entries[0].summary, "Texto <b>importante</b><img src=\"https://x.example/i.jpg\"/>");
}

TEST(FeedParser, RefusesWhatIsNoFeed) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* message_part;
  };
  // Each error text must contain its part. A root element that is not a feed is named in the
  // message, empty and white-space input both count as empty, and JSON that is not a feed is told
  // apart from JSON that fails to parse.
  const Case cases[] = {
      {"html page", read_feed_fixture("html-page.html"), "not a feed: the document is <html>"},
      {"empty", "", "empty document"},
      {"white space", " \r\n\t", "empty document"},
      {"plain text", "Service Unavailable", "No document element found"},
      {"other xml", "<?xml version=\"1.0\"?><urlset><url/></urlset>", "not a feed: the document is <urlset>"},
      {"cut before any entry", "<rss><channel><title>Algo</title><item><title>Nada", "mismatch"},
      {"json that is no feed", "{\"status\": \"error\"}", "not a JSON Feed"},
      {"broken json", "{\"version\": \"https://jsonfeed.org/version/1\", \"items\": [", "parse error"},
  };
  for (const auto& c : cases) {
    const Result<ParsedFeed> r = parse_feed(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_NE(r.error().find(c.message_part), std::string::npos) << c.name << ": " << r.error();
  }
}

TEST(FeedParser, NeverExpandsDocumentTypeEntities) {
  const std::string feed =
      "<?xml version=\"1.0\"?>\n"
      "<!DOCTYPE rss [\n"
      "  <!ENTITY secret SYSTEM \"file:///etc/hostname\">\n"
      "  <!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n"
      "]>\n"
      "<rss><channel><item><title>&secret;&lol2;</title><link>https://x.example/a</link></item></channel></rss>";
  const Result<ParsedFeed> r = parse_feed(feed);
  ASSERT_TRUE(r) << r.error();
  // Entity references declared in the DOCTYPE stay as literal text: nothing is read from the
  // SYSTEM address, and the nested entities are not multiplied.
  EXPECT_EQ(r->entries[0].title, "&secret;&lol2;");
}

TEST(FeedParser, NamespacePrefixesAreResolvedNotGuessedFromTheirSpelling) {
  // Media RSS under an unusual prefix, and a "media:" prefix bound to something else.
  const std::string feed =
      "<rss xmlns:m=\"http://search.yahoo.com/mrss/\" xmlns:media=\"urn:not-media\"><channel><item>"
      "<title>Titular con imagen en otro prefijo</title><link>https://x.example/a</link>"
      "<m:thumbnail url=\"https://x.example/good.jpg\"/><media:thumbnail url=\"https://x.example/bad.jpg\"/>"
      "</item></channel></rss>";
  const Result<ParsedFeed> r = parse_feed(feed);
  ASSERT_TRUE(r) << r.error();
  // Only the element whose prefix is bound to the Media RSS namespace counts; the media: prefix
  // bound elsewhere is ignored.
  ASSERT_EQ(r->entries[0].media.size(), 1u);
  EXPECT_EQ(r->entries[0].media[0].thumbnails[0].url, "https://x.example/good.jpg");

  // An undeclared but customary prefix still reads as its namespace.
  const std::string undeclared =
      "<rss><channel><item><title>Titular sin declaración</title><link>https://x.example/b</link>"
      "<media:content url=\"https://x.example/c.jpg\"/><media:content url=\"/relative.jpg\"/></item></channel></rss>";
  const Result<ParsedFeed> u = parse_feed(undeclared);
  ASSERT_TRUE(u) << u.error();
  // Both media:content elements become objects even though the prefix is undeclared.
  ASSERT_EQ(u->entries[0].media.size(), 2u);
  EXPECT_EQ(u->entries[0].media[0].contents[0].url, "https://x.example/c.jpg");
  EXPECT_EQ(u->entries[0].media[1].contents[0].url, std::nullopt);  // relative: no address
}

}  // namespace
}  // namespace zelvra
