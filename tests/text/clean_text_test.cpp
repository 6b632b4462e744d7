/*
 * Checks clean_text, which turns feed markup into plain text. Tags become spaces, a listed set of
 * character references is decoded, white space is trimmed and collapsed, bad UTF-8 is repaired,
 * and the result is cut to 360 characters. Each case names the one rule it checks.
 */
#include "text/clean_text.h"

#include <gtest/gtest.h>

#include <string>

namespace zelvra {
namespace {

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(CleanText, CleansTagsReferencesAndSpace) {
  // The "&amp;lt;" case shows that references are decoded twice, with &amp; first. The "&lt;b&gt;"
  // case shows that decoding comes after tag removal, so escaped tags survive as text.
  const Case cases[] = {
      {"tags become spaces", "<p>Hola</p><p>mundo</p>", "Hola mundo"},
      {"tag spanning lines", "a<img\nsrc='x'>b", "a b"},
      {"unclosed tag stays", "menor <que nada", "menor <que nada"},
      {"lone closing bracket stays", "a > b", "a > b"},
      {"escaped reference decodes twice, amp first", "x &amp;lt; y", "x < y"},
      {"listed references", "&quot;a&quot; &#39;b&#39; &apos;c&apos; &#8216;d&#8217;",
       "\"a\" 'b' 'c' 'd'"},
      {"guillemets and dashes", "&#8220;Sí&#8221; &#8211; no &#8212; tal vez",
       "\u00ABSí\u00BB \u2013 no \u2014 tal vez"},
      {"references outside the list stay", "caf&eacute; &#233; &#x41;", "caf&eacute; &#233; &#x41;"},
      {"nbsp is a space and collapses", "uno&nbsp;&nbsp; dos", "uno dos"},
      {"escaped tag is decoded after tag removal", "&lt;b&gt;negrita&lt;/b&gt;", "<b>negrita</b>"},
      {"unicode white space trimmed and collapsed", "\u3000 hola\u00A0\u2003 mundo\u2028\n", "hola mundo"},
      {"tabs and newlines", "\tuno\r\n\tdos\n", "uno dos"},
      {"empty", "", ""},
      {"only markup", "<br/><hr>", ""},
      {"bad utf-8 repaired", "canci\xF3n", "canci\xEF\xBF\xBDn"},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_text(c.input), c.expected) << c.name;
}

TEST(CleanText, KeepsFirst360Characters) {
  std::string s;
  for (int i = 0; i < 400; ++i) s += "\u00F1";  // two bytes each
  const std::string out = clean_text(s);
  // 400 two-byte letters make 800 bytes; keeping 360 characters leaves 720 bytes, so the limit
  // counts characters, not bytes.
  EXPECT_EQ(out.size(), 720u);
  EXPECT_EQ(clean_text(std::string(360, 'a')), std::string(360, 'a'));
  EXPECT_EQ(clean_text(std::string(361, 'a')), std::string(360, 'a'));
  // The cut comes after collapsing: 300 letters, a long run of spaces, 100 more letters.
  const std::string spaced = std::string(300, 'a') + std::string(50, ' ') + std::string(100, 'b');
  // 300 a's and 50 spaces collapse to 301 characters, which leaves room for 59 b's within 360.
  EXPECT_EQ(clean_text(spaced), std::string(300, 'a') + " " + std::string(59, 'b'));
}

}  // namespace
}  // namespace zelvra
