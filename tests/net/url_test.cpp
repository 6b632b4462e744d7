#include "net/url.h"

#include <gtest/gtest.h>

#include "net/url_host.h"

namespace zelvra {
namespace {

struct Case {
  const char* input;
  const char* base;  // nullptr: parsed on its own
  const char* href;  // nullptr: the parse fails
};

void expect_cases(std::initializer_list<Case> cases) {
  for (const auto& c : cases) {
    const auto url = c.base ? Url::parse(c.input, std::string_view(c.base)) : Url::parse(c.input);
    const std::string label = std::string("input \"") + c.input + "\" base \"" + (c.base ? c.base : "-") + "\"";
    if (c.href == nullptr) {
      EXPECT_FALSE(url) << label << " gave " << url->href();
    } else if (url) {
      EXPECT_EQ(url->href(), c.href) << label;
      // A serialisation parses back to itself.
      const auto again = Url::parse(url->href());
      ASSERT_TRUE(again) << label;
      EXPECT_EQ(again->href(), url->href()) << label;
    } else {
      ADD_FAILURE() << label << " failed, expected " << c.href;
    }
  }
}

TEST(Url, FeedLinksResolvedAgainstThePageAddress) {
  // The base is the final address of a page after redirects; links come from its <link> tags.
  const char* page = "https://www.diario.cl/portada/index.html?utm=x#top";
  expect_cases({
      {"/feed/", page, "https://www.diario.cl/feed/"},
      {"rss.xml", page, "https://www.diario.cl/portada/rss.xml"},
      {"./rss.xml", page, "https://www.diario.cl/portada/rss.xml"},
      {"../rss.xml", page, "https://www.diario.cl/rss.xml"},
      {"../../../../rss.xml", page, "https://www.diario.cl/rss.xml"},
      {"//feeds.diario.cl/rss", page, "https://feeds.diario.cl/rss"},
      {"?format=rss", page, "https://www.diario.cl/portada/index.html?format=rss"},
      {"#x", page, "https://www.diario.cl/portada/index.html?utm=x#x"},
      {"", page, "https://www.diario.cl/portada/index.html?utm=x"},
      {"http://otro.cl/feed", page, "http://otro.cl/feed"},
      {"https:feed.xml", page, "https://www.diario.cl/portada/feed.xml"},  // same special scheme: relative
      {"http:feed.xml", page, "http://feed.xml/"},
      {"  /rss\t\n ", page, "https://www.diario.cl/rss"},
      {"feed/%7Euser/a b", page, "https://www.diario.cl/portada/feed/%7Euser/a%20b"},
      {"\\rss\\noticias.xml", page, "https://www.diario.cl/rss/noticias.xml"},
      {"mailto:x@diario.cl", page, "mailto:x@diario.cl"},
      {"http://[::1", page, nullptr},
      {"rss.xml", "not a url", nullptr},
      {"rss.xml", "mailto:x@diario.cl", nullptr},  // a base with an opaque path takes only fragments
      {"#f", "mailto:x@diario.cl", "mailto:x@diario.cl#f"},
      {"g;x?y#s", "http://a/b/c/d;p?q", "http://a/b/c/g;x?y#s"},
      {"..", "http://a/b/c/d;p?q", "http://a/b/"},
  });
}

TEST(Url, HostsAndPorts) {
  expect_cases({
      {"HTTPS://WWW.Diario.CL/Portada", nullptr, "https://www.diario.cl/Portada"},
      {"https://ñuñoa.cl/", nullptr, "https://xn--uoa-6mab.cl/"},
      {"https://MÜNCHEN.de/", nullptr, "https://xn--mnchen-3ya.de/"},
      {"https://faß.de/", nullptr, "https://xn--fa-hia.de/"},  // non-transitional mapping
      {"https://ＥＸＡＭＰＬＥ．ｃｌ/", nullptr, "https://example.cl/"},
      {"https://%C3%B1and%C3%BA.cl/", nullptr, "https://xn--and-6ma2c.cl/"},
      {"https://xn--and-6ma2c.cl/", nullptr, "https://xn--and-6ma2c.cl/"},
      {"https://a\u00ADb.cl/", nullptr, "https://ab.cl/"},
      {"https://diario.cl:443/", nullptr, "https://diario.cl/"},
      {"http://diario.cl:80/", nullptr, "http://diario.cl/"},
      {"http://diario.cl:443/", nullptr, "http://diario.cl:443/"},
      {"https://diario.cl:0080/", nullptr, "https://diario.cl:80/"},
      {"https://diario.cl:/", nullptr, "https://diario.cl/"},
      {"https://diario.cl:8443", nullptr, "https://diario.cl:8443/"},
      {"ws://diario.cl:80/", nullptr, "ws://diario.cl/"},
      {"ftp://diario.cl:21/", nullptr, "ftp://diario.cl/"},
      {"https://diario.cl:65535/", nullptr, "https://diario.cl:65535/"},
      {"https://diario.cl:65536/", nullptr, nullptr},
      {"https://diario.cl:8o/", nullptr, nullptr},
      {"https://diario.cl:99999999999999999999/", nullptr, nullptr},
      {"diario.cl:443", nullptr, "diario.cl:443"},  // "diario.cl" is taken as the scheme
      {"diario.cl", nullptr, nullptr},
      {"http://user:pa ss@diario.cl/", nullptr, "http://user:pa%20ss@diario.cl/"},
      {"http://us@er:p:w@diario.cl/", nullptr, "http://us%40er:p%3Aw@diario.cl/"},
      {"http://:@diario.cl/", nullptr, "http://diario.cl/"},
      {"http://user@/", nullptr, nullptr},
      {"http://@diario.cl/", nullptr, "http://diario.cl/"},
      {"http://[2001:DB8::1]:8080/x", nullptr, "http://[2001:db8::1]:8080/x"},
      {"http://[::1]/", nullptr, "http://[::1]/"},
      {"http://[0:0:0:0:0:0:0:1]/", nullptr, "http://[::1]/"},
      {"http://[1:0:0:2:0:0:0:3]/", nullptr, "http://[1:0:0:2::3]/"},
      {"http://[1:0:0:2:0:0:3:4]/", nullptr, "http://[1::2:0:0:3:4]/"},  // first longest run
      {"http://[1:2:3:4:5:6:7:0]/", nullptr, "http://[1:2:3:4:5:6:7:0]/"},  // a single zero stays
      {"http://[::ffff:192.168.0.1]/", nullptr, "http://[::ffff:c0a8:1]/"},
      {"http://[1::2::3]/", nullptr, nullptr},
      {"http://[1:2:3:4:5:6:7:8:9]/", nullptr, nullptr},
      {"http://[::1.2.3.04]/", nullptr, nullptr},
      {"http://[::1]x/", nullptr, nullptr},
      {"http://[fe80::1%25eth0]/", nullptr, nullptr},
      {"http://127.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://0x7F.1/", nullptr, "http://127.0.0.1/"},
      {"http://0177.0.0.1/", nullptr, "http://127.0.0.1/"},
      {"http://2130706433/", nullptr, "http://127.0.0.1/"},
      {"http://192.168.257/", nullptr, "http://192.168.1.1/"},
      {"http://1.2.3.4./", nullptr, "http://1.2.3.4/"},
      {"http://1.2.3.256/", nullptr, nullptr},
      {"http://1.2.3.4.5/", nullptr, nullptr},
      {"http://4294967296/", nullptr, nullptr},
      {"http://09.1/", nullptr, nullptr},
      {"http://foo.09/", nullptr, nullptr},
      {"http://foo.0x/", nullptr, nullptr},
      {"http://1.2.3.09.cl/", nullptr, "http://1.2.3.09.cl/"},  // not a number in the last label
      {"https://exa mple.cl/", nullptr, nullptr},
      {"https://exa%20mple.cl/", nullptr, nullptr},
      {"https://ex%41mple.cl/", nullptr, "https://example.cl/"},
      {"https://ex|ample.cl/", nullptr, nullptr},
      {"https://ex%00ample.cl/", nullptr, nullptr},
      {"https://%ff.cl/", nullptr, nullptr},
      {"https://\u200B.cl/", nullptr, "https://.cl/"},
      {"https://\u00AD/", nullptr, nullptr},  // maps to nothing at all
      {"https://a\u05D0.cl/", nullptr, nullptr},  // a label mixing directions
      {"https://xn--a.cl/", nullptr, nullptr},   // broken Punycode
      {"https:///", nullptr, nullptr},
      {"https://", nullptr, nullptr},
      {"https:", nullptr, nullptr},
      {"https://_dmarc.diario.cl/", nullptr, "https://_dmarc.diario.cl/"},
      {"sc://Ex%41mple/", nullptr, "sc://Ex%41mple/"},  // opaque hosts keep their case and escapes
      {"sc://ñ/", nullptr, "sc://%C3%B1/"},
      {"sc://a b/", nullptr, nullptr},
      {"sc://%/", nullptr, "sc://%/"},
  });
}

TEST(Url, PathsQueriesAndFragments) {
  expect_cases({
      {"https://d.cl/a/./b/../c", nullptr, "https://d.cl/a/c"},
      {"https://d.cl/a/%2e/b/%2E%2e/c", nullptr, "https://d.cl/a/c"},
      {"https://d.cl/a/..", nullptr, "https://d.cl/"},
      {"https://d.cl/a/.", nullptr, "https://d.cl/a/"},
      {"https://d.cl/../../x", nullptr, "https://d.cl/x"},
      {"https://d.cl//a//b", nullptr, "https://d.cl//a//b"},
      {"https://d.cl\\a\\b", nullptr, "https://d.cl/a/b"},
      {"https:\\\\d.cl\\a", nullptr, "https://d.cl/a"},
      {"sc://d.cl\\a\\b", nullptr, nullptr},  // a backslash is no separator there
      {"sc://d.cl/a\\b", nullptr, "sc://d.cl/a\\b"},
      {"https://d.cl/a b/ñ/\"<>`{}", nullptr, "https://d.cl/a%20b/%C3%B1/%22%3C%3E%60%7B%7D"},
      {"https://d.cl/a^b", nullptr, "https://d.cl/a%5Eb"},
      {"https://d.cl/50%/%41", nullptr, "https://d.cl/50%/%41"},  // escapes are kept as written
      {"https://d.cl/?q=a b&c=ñ'\"<>", nullptr, "https://d.cl/?q=a%20b&c=%C3%B1%27%22%3C%3E"},
      {"sc://d.cl/?q='", nullptr, "sc://d.cl/?q='"},  // ' is escaped in special queries only
      {"https://d.cl/?a?b/c`{}", nullptr, "https://d.cl/?a?b/c`{}"},
      {"https://d.cl/#a b`<>\"ñ", nullptr, "https://d.cl/#a%20b%60%3C%3E%22%C3%B1"},
      {"https://d.cl/#a#b?c", nullptr, "https://d.cl/#a#b?c"},
      {"https://d.cl/p?#", nullptr, "https://d.cl/p?#"},
      {"https://d.cl", nullptr, "https://d.cl/"},
      {"https://d.cl?x", nullptr, "https://d.cl/?x"},
      {"https://d.cl#x", nullptr, "https://d.cl/#x"},
      {"https://d.cl/\x01\x7F", nullptr, "https://d.cl/%01%7F"},
      {"https://d.cl/canci\xF3n", nullptr, "https://d.cl/canci%EF%BF%BDn"},  // invalid UTF-8 repaired
      {"https://d\n.c\tl/\r", nullptr, "https://d.cl/"},
      {"\x01 https://d.cl/ \x02", nullptr, "https://d.cl/"},
      {"mailto:Contacto@Diario.CL?subject=a b", nullptr, "mailto:Contacto@Diario.CL?subject=a%20b"},
      {"tel:+56 9 1234", nullptr, "tel:+56 9 1234"},
      {"javascript:alert(1)", nullptr, "javascript:alert(1)"},
      {"data:text/html,<b>ñ</b>", nullptr, "data:text/html,<b>%C3%B1</b>"},
      {"web+demo:/.//not-a-host/", nullptr, "web+demo:/.//not-a-host/"},
      {"sc:/..//x", nullptr, "sc:/.//x"},
      {"file:///C:/a/../../b", nullptr, "file:///C:/b"},
      {"file://localhost/etc/hosts", nullptr, "file:///etc/hosts"},
      {"file:c:\\x\\y", nullptr, "file:///c:/x/y"},
      {"file://server/share/x", nullptr, "file://server/share/x"},
      {"/x", nullptr, nullptr},
      {"", nullptr, nullptr},
      {"1http://d.cl/", nullptr, nullptr},
  });
}

TEST(Url, Accessors) {
  const auto url = Url::parse("HTTPS://us%20r:pw@Sub.Diario.CL:8443/a/b?x=1&y=%20#frag");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->scheme(), "https");
  EXPECT_EQ(url->username(), "us%20r");
  EXPECT_EQ(url->password(), "pw");
  EXPECT_EQ(url->host(), "sub.diario.cl");
  EXPECT_EQ(url->port(), 8443);
  EXPECT_EQ(url->port_or_default(), 8443);
  EXPECT_EQ(url->path(), "/a/b");
  EXPECT_EQ(url->query(), "x=1&y=%20");
  EXPECT_EQ(url->fragment(), "frag");
  EXPECT_TRUE(url->is_special());
  EXPECT_FALSE(url->has_opaque_path());
  EXPECT_EQ(url->origin(), "https://sub.diario.cl:8443");

  const auto plain = Url::parse("https://diario.cl");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->port(), std::nullopt);
  EXPECT_EQ(plain->port_or_default(), 443);
  EXPECT_EQ(plain->path(), "/");
  EXPECT_EQ(plain->query(), std::nullopt);
  EXPECT_EQ(plain->fragment(), std::nullopt);
  EXPECT_EQ(plain->origin(), "https://diario.cl");

  const auto empty_parts = Url::parse("https://diario.cl/?#");
  ASSERT_TRUE(empty_parts);
  EXPECT_EQ(empty_parts->query(), "");
  EXPECT_EQ(empty_parts->fragment(), "");

  const auto mail = Url::parse("mailto:a@b.cl");
  ASSERT_TRUE(mail);
  EXPECT_EQ(mail->host(), std::nullopt);
  EXPECT_TRUE(mail->has_opaque_path());
  EXPECT_EQ(mail->path(), "a@b.cl");
  EXPECT_EQ(mail->origin(), "null");

  const auto file = Url::parse("file:///tmp/x");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->host(), "");
  EXPECT_EQ(file->port_or_default(), std::nullopt);
}

TEST(FormUrlencoded, Decode) {
  struct DecodeCase {
    const char* input;
    FormPairs pairs;
  };
  const DecodeCase cases[] = {
      {"channel_id=UC123&x=1", {{"channel_id", "UC123"}, {"x", "1"}}},
      {"q=a+b%2Bc&r=%C3%B1", {{"q", "a b+c"}, {"r", "ñ"}}},
      {"&&a&=b&c=", {{"a", ""}, {"", "b"}, {"c", ""}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"a=%zz%4", {{"a", "%zz%4"}}},
      {"a=%FF", {{"a", "\xEF\xBF\xBD"}}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(form_decode(c.input), c.pairs) << c.input;
}

TEST(FormUrlencoded, EncodeRoundTrips) {
  const FormPairs pairs{{"q", "site:diario.cl"}, {"a b", "ñ&=+*-._~!'()"}, {"", ""}};
  const std::string encoded = form_encode(pairs);
  EXPECT_EQ(encoded, "q=site%3Adiario.cl&a+b=%C3%B1%26%3D%2B*-._%7E%21%27%28%29&=");
  EXPECT_EQ(form_decode(encoded), pairs);
  EXPECT_EQ(form_encode_component("José Pérez"), "Jos%C3%A9+P%C3%A9rez");
}

TEST(UrlHost, Ipv6Serialisation) {
  struct V6 {
    std::array<std::uint16_t, 8> address;
    const char* text;
  };
  const V6 cases[] = {
      {{0, 0, 0, 0, 0, 0, 0, 0}, "::"},
      {{1, 0, 0, 0, 0, 0, 0, 0}, "1::"},
      {{0, 0, 0, 0, 0, 0, 0, 1}, "::1"},
      {{1, 0, 2, 0, 3, 0, 4, 0}, "1:0:2:0:3:0:4:0"},
      {{0xabcd, 0, 0, 1, 0, 0, 0, 2}, "abcd:0:0:1::2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(serialize_ipv6(c.address), c.text);
    EXPECT_EQ(parse_ipv6(c.text), c.address) << c.text;
  }
}

}  // namespace
}  // namespace zelvra
