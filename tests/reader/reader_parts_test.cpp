// The reader's parts that need no window: whitelist hosts, option keys, the composed page script,
// reading a batch from a navigation address, translating a batch and writing the answer script.
#include <gtest/gtest.h>

#include <chrono>

#include "core/json_reader.h"
#include "reader/adblock_script.h"
#include "reader/page_translation.h"
#include "reader/reader_window.h"
#include "reader/translation_bar.h"
#include "reader/whitelist_hosts.h"
#include "translate/translate_fixture.h"

namespace zelvra {
namespace {

using Texts = std::vector<std::string>;

TEST(WhitelistHosts, BareHostsInOrder) {
  struct Case {
    std::string entry;
    Texts hosts;
  };
  const Case cases[] = {
      {"https://WWW.Diario.CL/opinion/", {"diario.cl"}},
      {"  www.radio.cl/envivo  ", {"radio.cl"}},
      {"biobiochile.cl", {"biobiochile.cl"}},
      {"www.www.tv.cl", {"tv.cl"}},
      {"https://www.www.tv.cl/x", {"tv.cl"}},
      {"http://usuario:clave@blog.cl:8080/a", {"blog.cl"}},
      {"https://[::1]:9000/", {"[::1]"}},
      {"https://", {}},
      {"   ", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(whitelist_hosts({c.entry}), c.hosts) << c.entry;
  EXPECT_EQ(whitelist_hosts({"b.cl", "", "a.cl", "b.cl"}), (Texts{"b.cl", "a.cl", "b.cl"}));
}

TEST(ReaderOptions, KeyOfEachOpening) {
  ReaderWindowRequest article;
  article.adblock = true;
  article.translation_bar = true;
  EXPECT_EQ(reader_option_key(article), "true|false|true|[]");
  article.auto_translate = true;
  article.whitelist = {" Diario.cl ", "x\"y"};
  EXPECT_EQ(reader_option_key(article), R"(true|true|true|[" Diario.cl ","x\"y"])");
  EXPECT_EQ(reader_option_key(ReaderWindowRequest{}), "false|false|false|[]");

  // The key ignores the address and the title, so those never force a new window.
  ReaderWindowRequest other = article;
  other.url = "https://otro.cl/";
  other.title = "Otro";
  EXPECT_EQ(reader_option_key(other), reader_option_key(article));
}

TEST(ReaderOptions, PageScriptOfEachOpening) {
  ReaderWindowRequest r;
  EXPECT_EQ(reader_init_script(r), "");

  r.adblock = true;
  r.whitelist = {"https://www.Diario.cl/", "x\"y');"};
  const std::string adblock_only = reader_init_script(r);
  EXPECT_EQ(adblock_only, adblock_script({"diario.cl", "x\"y');"}));
  EXPECT_EQ(adblock_only.front(), '\n');
  EXPECT_NE(adblock_only.find(R"(var whitelist = ["diario.cl","x\"y');"];)"), std::string::npos);

  r.translation_bar = true;
  r.auto_translate = true;
  EXPECT_EQ(reader_init_script(r), adblock_only + "\n" + translation_bar_script(true));

  r.adblock = false;
  r.auto_translate = false;
  EXPECT_EQ(reader_init_script(r), "\n" + translation_bar_script(false));
  EXPECT_NE(translation_bar_script(false).find("var AUTO_TRANSLATE = false;"), std::string::npos);
  EXPECT_NE(translation_bar_script(true).find("var AUTO_TRANSLATE = true;"), std::string::npos);
  EXPECT_NE(translation_bar_script(true).find("'traduccion.zelvra.invalid'"), std::string::npos);
  EXPECT_EQ(adblock_script({}).find("__ZELVRA"), std::string::npos);
  EXPECT_NE(adblock_script({}).find("var whitelist = [];"), std::string::npos);
}

std::string batch_address(const std::string& query) { return "https://traduccion.zelvra.invalid/?" + query; }

// The token that ends every batch id of one document.
constexpr const char* kToken = "0123456789abcdef";
std::string id(int n) { return "b" + std::to_string(n) + "-" + kToken; }

TEST(PageTranslationBatch, ReadFromTheNavigationAddress) {
  struct Case {
    std::string uri;
    std::optional<PageTranslationBatch> batch;
  };
  const std::string q_a = "&q=%5B%22a%22%5D";
  const Case cases[] = {
      {batch_address("id=" + id(1) + "&q=%5B%22Hello%20world%22%2C%22Bye%22%5D"),
       PageTranslationBatch{id(1), {"Hello world", "Bye"}}},
      {batch_address("q=%5B%22a+b%22%5D&id=" + id(7) + "&x=1"), PageTranslationBatch{id(7), {"a b"}}},
      // The last pair of a key counts.
      {batch_address("id=" + id(1) + "&q=%5B%22uno%22%5D&id=" + id(2) + "&q=%5B%22dos%22%5D"),
       PageTranslationBatch{id(2), {"dos"}}},
      {"http://traduccion.zelvra.invalid:81/otro?id=" + id(3) + "&q=%5B%5D", PageTranslationBatch{id(3), {}}},
      {batch_address("id=b123456789-fedcba9876543210" + q_a), PageTranslationBatch{"b123456789-fedcba9876543210", {"a"}}},
      {batch_address("id=" + id(1)), std::nullopt},
      {batch_address("q=%5B%22a%22%5D"), std::nullopt},
      {batch_address("id=" + q_a), std::nullopt},
      {batch_address("id=" + id(1) + "&q="), std::nullopt},
      {batch_address("id=" + id(1) + "&q=%5B1%5D"), std::nullopt},
      {batch_address("id=" + id(1) + "&q=%7B%7D"), std::nullopt},
      {batch_address("id=" + id(1) + "&q=no-json"), std::nullopt},
      // More texts than the bar ever sends in one batch.
      {batch_address("id=" + id(1) + "&q=%5B%22a%22%2C%22b%22%2C%22c%22%2C%22d%22%2C%22e%22%2C%22f%22%5D"),
       PageTranslationBatch{id(1), {"a", "b", "c", "d", "e", "f"}}},
      {batch_address("id=" + id(1) + "&q=%5B%22a%22%2C%22b%22%2C%22c%22%2C%22d%22%2C%22e%22%2C%22f%22%2C%22g%22%5D"),
       std::nullopt},
      // Ids other than the page's own form never reach the answer script: without the document's
      // token (an answer to it would complete the batch of any document), with a token of another
      // length or other characters, a sequence that does not count from 1, or a script.
      {batch_address("id=b1" + q_a), std::nullopt},
      {batch_address("id=b1-" + q_a), std::nullopt},
      {batch_address("id=b1-0123456789abcde" + q_a), std::nullopt},
      {batch_address("id=b1-0123456789abcdef0" + q_a), std::nullopt},
      {batch_address("id=b1-0123456789ABCDEF" + q_a), std::nullopt},
      {batch_address("id=b1-0123456789abcdeg" + q_a), std::nullopt},
      {batch_address("id=b1-01234567-9abcdef" + q_a), std::nullopt},
      {batch_address("id=b-0123456789abcdef" + q_a), std::nullopt},
      {batch_address("id=b0-0123456789abcdef" + q_a), std::nullopt},
      {batch_address("id=b01-0123456789abcdef" + q_a), std::nullopt},
      {batch_address("id=b1234567890-0123456789abcdef" + q_a), std::nullopt},
      {batch_address("id=c1-0123456789abcdef" + q_a), std::nullopt},
      {batch_address("id=-0123456789abcdef" + q_a), std::nullopt},
      {batch_address("id=%22)%3Balert(1)%2F%2F" + q_a), std::nullopt},
      {batch_address("id=b1-0123456789abcdef%22)%3Balert(1)%2F%2F" + q_a), std::nullopt},
      {"https://diario.cl/?id=" + id(1) + q_a, std::nullopt},
      {"https://sub.traduccion.zelvra.invalid/?id=" + id(1) + q_a, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = page_translation_batch(c.uri);
    ASSERT_EQ(got.has_value(), c.batch.has_value()) << c.uri;
    if (got) {
      EXPECT_EQ(got->id, c.batch->id) << c.uri;
      EXPECT_EQ(got->texts, c.batch->texts) << c.uri;
    }
  }
}

TEST(ReaderNavigation, WhereTheReaderMayGo) {
  const Endpoints nowhere{.translate = "http://127.0.0.1:9"};
  struct Case {
    std::string uri;
    bool proceeds;
  };
  const Case cases[] = {
      {"https://diario.cl/nota", true},
      {"http://diario.cl/", true},
      {"HTTPS://Diario.cl/", true},
      {"about:blank", true},
      {"about:srcdoc", true},
      {"data:text/html,hola", true},
      {"blob:https://diario.cl/0f1e", true},
      {"zelvra://localhost/", false},
      {"file:///etc/passwd", false},
      {"ftp://diario.cl/", false},
      {"mailto:a@b.cl", false},
      {"no es una dirección", false},
      // The translation host never loads, with or without a batch.
      {"https://traduccion.zelvra.invalid/", false},
      {"http://traduccion.zelvra.invalid/?id=b1", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(on_reader_navigation(c.uri, nowhere), c.proceeds) << c.uri;
    EXPECT_EQ(reader_may_visit(c.uri), c.proceeds) << c.uri;
  }
}

TEST(PageTranslationAnswer, OnlyJsonFromOurWriter) {
  EXPECT_EQ(page_translation_answer("b1", {"Hola", ""}),
            R"(window.__zelvraApplyTr && window.__zelvraApplyTr("b1", ["Hola",""]);)");
  EXPECT_EQ(page_translation_answer("b2", {}), R"(window.__zelvraApplyTr && window.__zelvraApplyTr("b2", []);)");
  // Quotes, a closing script tag, a line separator and control characters stay inside the strings.
  const std::string hostile = "\"]);alert(1);//</script>\u2028\n\\";
  const std::string script = page_translation_answer("b3", {hostile});
  EXPECT_EQ(script, "window.__zelvraApplyTr && window.__zelvraApplyTr(\"b3\", [\"\\\"]);alert(1);//</script>\u2028\\n\\\\\"]);");
}

TEST(PageTranslationTexts, InOrderFourAtATimeFailuresAnswerNoTranslation) {
  testing::FakeTranslator translator(std::chrono::milliseconds(150));
  const Texts texts = {"one", "two FALLA", "three", "four", "five", "six", "  "};
  const Texts got = translate_page_texts(texts, translator.endpoints());
  EXPECT_EQ(got, (Texts{"ES:one", "", "ES:three", "ES:four", "ES:five", "ES:six", ""}));
  EXPECT_LE(translator.server().max_in_flight(), 4);
  EXPECT_GE(translator.server().max_in_flight(), 2);
  EXPECT_EQ(translator.asked().size(), 6u);  // the blank text needs no request
  EXPECT_EQ(page_translation_answer("b1", translate_page_texts({"Fine text", "A FALLA text"}, translator.endpoints())),
            R"(window.__zelvraApplyTr && window.__zelvraApplyTr("b1", ["ES:Fine text",""]);)");

  // A service that refuses every text, or that cannot be reached: no translation at all, never the
  // texts themselves (which the page would take for translations).
  translator.refuse(true);
  EXPECT_EQ(translate_page_texts({"one", "two"}, translator.endpoints()), (Texts{"", ""}));
  EXPECT_EQ(translate_page_texts({"one", "two"}, Endpoints{.translate = "http://127.0.0.1:9"}), (Texts{"", ""}));
}

}  // namespace
}  // namespace zelvra
