#include "fetcher/discovery_helpers.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace zelvra {
namespace {

using Opt = std::optional<std::string>;

TEST(HtmlAttr, FindsValuesInEveryQuotingStyle) {
  struct Case {
    const char* tag;
    const char* name;
    Opt want;
  };
  const Case cases[] = {
      {R"(<link rel="alternate" href="/feed">)", "href", "/feed"},
      {R"(<meta content='  Diario &amp; Radio  ' name=x>)", "content", "Diario & Radio"},
      {R"(<link href=/rss.xml type=application/rss+xml>)", "href", "/rss.xml"},
      {R"(<link href=/rss.xml>)", "href", "/rss.xml"},
      {R"(<LINK HREF="/Feed">)", "href", "/Feed"},
      {R"(<meta name = "og:site_name">)", "name", "og:site_name"},
      {R"(<meta property="og:title" content="">)", "content", std::nullopt},
      {R"(<meta content="   ">)", "content", std::nullopt},
      {R"(<meta property="og:title">)", "content", std::nullopt},
      // A boundary is needed before the name only: the end of a hyphenated name matches too.
      {R"(<div data-name="x" name="y">)", "name", "x"},
      {R"(<div rename="x" name="y">)", "name", "y"},
      // A letter outside ASCII before the name is a word character: no boundary there.
      {R"(<div éname="x" name="y">)", "name", "y"},
      // Unicode white space around "=" is skipped; markup inside a value is cleaned.
      {"<meta content\u00a0=\u00a0\"<b>Hola</b>  mundo\">", "content", "Hola mundo"},
      // Meta-characters in the name are taken literally.
      {R"(<x a.b="1" axb="2">)", "a.b", "1"},
      {R"(<x axb="2">)", "a.b", std::nullopt},
      {R"(<x data(1)="v">)", "(1)", "v"},

      // Double quotes keep what is inside, white space and single quotes included; single quotes
      // may hold double quotes; a quoted value may span lines and hold ">".
      {R"(<a href="/a b" x>)", "href", "/a b"},
      {R"(<a href="it's">)", "href", "it's"},
      {R"(<a href='/a "b"'>)", "href", "/a \"b\""},
      {"<a href=\"a\n b\">", "href", "a b"},
      {R"(<a content="a > b">)", "content", "a > b"},
      // A bare value runs to white space (Unicode's too) or ">", quotes and "=" included.
      {R"(<a href=/a b>)", "href", "/a"},
      {"<a href=/a\u3000b>", "href", "/a"},
      {R"(<a href=a"b'c=d>)", "href", "a\"b'c=d"},
      {R"(<link href=/rss.xml/>)", "href", "/rss.xml/"},
      // A quote that is never closed is read as the start of a bare value.
      {R"(<a href="abc>)", "href", "\"abc"},
      {R"(<a href='a b>)", "href", "'a"},
      {R"(<a href="a'>)", "href", "\"a'"},

      // Names without case: any mix in the tag or in the name asked for, with Unicode's case
      // folding (long s for "s", the Kelvin sign for "k").
      {R"(<a HrEf="x">)", "href", "x"},
      {R"(<a href="x">)", "HREF", "x"},
      {"<a cla\u017Fs=\"x\">", "class", "x"},
      {"<a \u212Aey=1>", "key", "1"},

      // White space around "=": ASCII, next line, line separator, ideographic space; a zero-width
      // space is not white space.
      {"<a href\t=\n'x'>", "href", "x"},
      {"<a href\u0085=\u2028x>", "href", "x"},
      {"<a href\u3000=\u00a0\"x\">", "href", "x"},
      {"<a href\u200b=x>", "href", std::nullopt},

      // The boundary before the name: any character that is not a word character, or the start.
      {R"(<a xlink:href="x">)", "href", "x"},
      {R"(<a _href="x" href="y">)", "href", "y"},
      {R"(<a x1href="x" href="y">)", "href", "y"},
      {"<a \u0301href=x href=y>", "href", "y"},  // a combining mark is a word character
      {"<a \u200dhref=x href=y>", "href", "y"},  // so is the zero-width joiner
      {"href=x", "href", "x"},
      {"(1)=v", "(1)", std::nullopt},  // a name that begins with a non-word character needs one before
      {R"(<a x="1">)", "", "1"},         // an empty name: the first "=" after a word boundary

      // The first place where the name is followed by "=" and a value wins, blank or not, even
      // inside an earlier quoted value; a longer name that begins with the name is passed over, and
      // so is the name with no value after its "=".
      {R"(<a href="" href="x">)", "href", std::nullopt},
      {R"(<a href=' ' href="x">)", "href", std::nullopt},
      {R"(<meta content="ver href=x" href="y">)", "href", "x\""},
      {R"(<a hreflang="es" href="/es">)", "href", "/es"},
      {R"(<a href=> data-href=z>)", "href", "z"},
      {R"(<a href data-href="z">)", "href", "z"},
      {R"(<a href= href=x>)", "href", "href=x"},  // white space after "=" is skipped first

      // Blank is decided before cleaning: a value of markup or a space reference is present and empty.
      {R"(<meta content="<br>">)", "content", ""},
      {R"(<meta content="&nbsp;">)", "content", ""},

      // Bytes that are not UTF-8 belong to no class: they end a value, close no quote and are no
      // boundary; a name that is not UTF-8 finds nothing.
      {"<a href=\"a\xff b\">", "href", "\"a"},
      {"<a href=a\xff" "b>", "href", "a"},
      {"<a \xffhref=a>", "href", std::nullopt},
      {R"(<a href=x>)", "\xff", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(html_attr(c.tag, c.name), c.want) << c.tag << " / " << c.name;
    // The name asked for in capitals finds the same.
    std::string upper = c.name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(html_attr(c.tag, upper), c.want) << c.tag << " / " << upper;
  }
}

TEST(SiteNames, FromTitleThenHost) {
  struct Case {
    const char* title;
    const char* host;
    const char* want;
  };
  const Case cases[] = {
      {"El Diario | Noticias de Chile", "eldiario.cl", "El Diario"},
      {"La Tercera \u2014 Portada - Hoy", "latercera.com", "La Tercera"},
      {"Radio Uno - Lo último", "radiouno.cl", "Radio Uno"},
      {"  <b>Emol</b> | x ", "emol.com", "Emol"},
      {"X", "www.diario.cl", "Diario"},
      {"", "m.noticias.pe", "Noticias"},
      {"Un nombre de medio tan largo que pasa de los cuarenta y ocho bytes", "largo.cl", "Largo"},
      {"ab", "h.cl", "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(site_name_from_title(c.title, c.host), c.want) << c.title;
  }
}

TEST(SiteNames, FromHost) {
  struct Case {
    const char* host;
    const char* want;
  };
  const Case cases[] = {
      {"www.m.diario.cl", "Diario"},
      {"www.www.diario.cl", "Diario"},
      {"m.www.diario.cl", "Www"},  // prefixes come off in a fixed order
      {"m.m.radio.cl", "Radio"},
      {".diario.cl", ".diario.cl"},
      {"www.", "www."},
      {"localhost", "Localhost"},
      {"ñandú.cl", "Ñandú"},
      {"straße.de", "Straße"},
      {"ßtraße.de", "SStraße"},  // full upper-casing may give more than one character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(site_name_from_host(c.host), c.want) << c.host;
  }
}

TEST(GuessLocation, ByHostEnding) {
  struct Case {
    const char* host;
    LocationGuess want;
  };
  const LocationGuess other{"internacional", "europa", "Internacional", "es"};
  const Case cases[] = {
      {"biobiochile.cl", {"chile", "nacional", "Chile", "es"}},
      {"clarin.com.ar", {"americas", "latam", "Argentina", "es"}},
      {"bbc.co.uk", {"internacional", "europa", "Reino Unido", "en"}},
      {"ELTIEMPO.CO", {"americas", "latam", "Colombia", "es"}},
      {"globo.com.br", {"americas", "latam", "Brasil", "pt"}},
      {"cbc.ca", {"americas", "norteamerica", "Canadá", "en"}},
      {"abc.net.au", {"internacional", "oceania", "Australia / Oceanía", "en"}},
      {"stuff.co.nz", {"internacional", "oceania", "Australia / Oceanía", "en"}},
      {"korea.kr", {"internacional", "asia", "Asia", "en"}},
      {"spiegel.de", {"internacional", "europa", "Alemania", "de"}},
      {"nytimes.com", other},
      {"cl", other},
      {"", other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(guess_location(c.host), c.want) << c.host;
  }
}

TEST(NormalizeLang, KnownCodesOrFallback) {
  struct Case {
    const char* text;
    const char* want;
  };
  const Case cases[] = {
      {" EN-us ", "en"}, {"pt_BR", "pt"}, {"es", "es"}, {"\u00a0fr\t", "fr"}, {"De-AT", "de"},
      {"it", "xx"},      {"spa", "xx"},   {"", "xx"},   {"-es", "xx"},        {"eng-US", "xx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_lang(c.text, "xx"), c.want) << c.text;
  }
}

Medio outlet(const std::string& sitio_web, const std::string& idioma, const std::string& region) {
  Medio m;
  m.sitio_web = sitio_web;
  m.idioma = idioma;
  m.region = region;
  return m;
}

TEST(GoogleNewsUrl, HostAndLocale) {
  struct Case {
    Medio medio;
    Opt want;
  };
  const Case cases[] = {
      {outlet("https://www.latercera.com/", "es", "chile"),
       "https://news.google.com/rss/search?q=site:latercera.com&hl=es-419&gl=CL&ceid=CL:es-419"},
      {outlet("https://www.www.nytimes.com/section", "en", "internacional"),
       "https://news.google.com/rss/search?q=site:nytimes.com&hl=en-US&gl=US&ceid=US:en"},
      {outlet("https://Chile.Example.COM", "en", "chile"),
       "https://news.google.com/rss/search?q=site:chile.example.com&hl=es-419&gl=CL&ceid=CL:es-419"},
      {outlet("https://lemonde.fr", "fr", "internacional"),
       "https://news.google.com/rss/search?q=site:lemonde.fr&hl=es-419&gl=CL&ceid=CL:es-419"},
      {outlet("no es una dirección", "es", "chile"), std::nullopt},
      {outlet("", "es", "chile"), std::nullopt},
      {outlet("mailto:a@b.cl", "es", "chile"), std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(google_news_url(c.medio, default_endpoints()), c.want) << c.medio.sitio_web;
  }
}

TEST(GoogleNewsUrl, BaseComesFromTheEndpointsTable) {
  Endpoints endpoints;
  endpoints.google_news = "http://127.0.0.1:9";
  EXPECT_EQ(google_news_url(outlet("https://diario.cl", "es", "chile"), endpoints),
            "http://127.0.0.1:9/rss/search?q=site:diario.cl&hl=es-419&gl=CL&ceid=CL:es-419");
}

TEST(ChannelAddresses, PathAndQuery) {
  EXPECT_EQ(find_channel_path("/channel/UCabc"), std::optional<size_t>(0));
  EXPECT_EQ(find_channel_path("/c/x/channel/UCabc"), std::optional<size_t>(4));
  EXPECT_EQ(find_channel_path("/@canal"), std::nullopt);
  EXPECT_EQ(find_channel_path("/channels/x"), std::nullopt);

  EXPECT_EQ(find_channel_id_param("a=1&channel_id=UC%2Bx+y&channel_id=2"), Opt("UC+x y"));
  EXPECT_EQ(find_channel_id_param("Channel_id=1&channel_idx=2"), std::nullopt);
  EXPECT_EQ(find_channel_id_param(""), std::nullopt);
  EXPECT_EQ(find_channel_id_param("channel_id="), Opt(""));
}

TEST(Patterns, MatchPageParts) {
  const std::string page =
      "<HTML data-x=1 Lang=\"es-CL\"><head><Title data-a>Diario\n Uno</title>"
      "<link rel=alternate href=/rss><linkage><meta\nname=x><metadata><metaé>"
      "<script>{\"externalId\" :\u00a0\"UC0123456789abcdefghij_-\"}</script>";
  std::string group;
  EXPECT_TRUE(RE2::PartialMatch(page, HTML_LANG_RE(), &group));
  EXPECT_EQ(group, "es-CL");
  EXPECT_TRUE(RE2::PartialMatch(page, TITLE_TAG_RE(), &group));
  EXPECT_EQ(group, "Diario\n Uno");
  EXPECT_TRUE(RE2::PartialMatch(page, CHANNEL_ID_RE(), &group));
  EXPECT_EQ(group, "UC0123456789abcdefghij_-");

  auto all = [](const std::string& text, const RE2& re) {
    std::vector<std::string> found;
    re2::StringPiece input(text);
    re2::StringPiece match;
    while (RE2::FindAndConsume(&input, "(" + re.pattern() + ")", &match)) found.emplace_back(match);
    return found;
  };
  EXPECT_EQ(all(page, LINK_TAG_RE()), std::vector<std::string>{"<link rel=alternate href=/rss>"});
  EXPECT_EQ(all(page, META_TAG_RE()), std::vector<std::string>{"<meta\nname=x>"});

  std::string none;
  EXPECT_FALSE(RE2::PartialMatch("<html xlang=es>", HTML_LANG_RE(), &none));
  EXPECT_FALSE(RE2::PartialMatch("<html élang=es>", HTML_LANG_RE(), &none));
  EXPECT_FALSE(RE2::PartialMatch(R"("channelId":"UC123")", CHANNEL_ID_RE(), &none));
}

std::string rss(const std::string& channel_extra, const std::vector<std::string>& titles) {
  std::string out = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel>" + channel_extra;
  for (const std::string& t : titles) out += "<item><title>" + t + "</title><link>https://d.cl/a</link></item>";
  return out + "</channel></rss>";
}

TEST(SummarizeFeed, TitleLinkLanguageAndSamples) {
  std::vector<std::string> titles(50, "");
  for (int i = 10; i < 50; ++i) titles[i] = "T&lt;b&gt;" + std::to_string(i + 1) + "&lt;/b&gt;  x";
  const auto summary =
      summarize_feed(rss("<title> Diario  &amp; Uno </title><link>https://d.cl/</link><language>es-CL</language>",
                         titles));
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->title, "Diario & Uno");
  EXPECT_EQ(summary->link, Opt("https://d.cl/"));
  EXPECT_EQ(summary->language, Opt("es-CL"));
  EXPECT_EQ(summary->item_count, 50u);
  EXPECT_EQ(summary->sample_titles, (std::vector<std::string>{"T 11 x", "T 12 x", "T 13 x"}));
}

TEST(SummarizeFeed, LinkChoice) {
  struct Case {
    const char* links;
    Opt want;
  };
  const Case cases[] = {
      {R"(<link rel="self" href="https://d.cl/feed"/>)", "https://d.cl/feed"},
      {R"(<link rel="self" href="https://d.cl/feed"/><link rel="alternate" href=""/><link href="https://d.cl/"/>)",
       "https://d.cl/"},
      {R"(<link rel="hub" href=""/><link rel="self" href="https://d.cl/feed"/>)", ""},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string atom = std::string(R"(<feed xmlns="http://www.w3.org/2005/Atom">)") + c.links +
                             "<entry><title>Uno</title><id>1</id></entry></feed>";
    const auto summary = summarize_feed(atom);
    ASSERT_TRUE(summary) << c.links;
    EXPECT_EQ(summary->link, c.want) << c.links;
    EXPECT_EQ(summary->title, "");
    EXPECT_EQ(summary->language, std::nullopt);
  }
}

TEST(SummarizeFeed, NothingForFeedsWithoutEntriesOrNotFeeds) {
  EXPECT_EQ(summarize_feed(rss("<title>Vacío</title>", {})), std::nullopt);
  EXPECT_EQ(summarize_feed("<html><body>no</body></html>"), std::nullopt);
  EXPECT_EQ(summarize_feed(""), std::nullopt);
}

}  // namespace
}  // namespace zelvra
