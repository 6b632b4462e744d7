// The translation bar in the reader window of the real shell, against a loopback translation
// endpoint that answers "ES:" and the text (and fails texts containing "FALLA", or every text while
// it refuses).
#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <set>

#include "reader_fixture.h"
#include "support/gate.h"

namespace zelvra::testing {
namespace {

std::string paragraph(char letter, std::size_t length) {
  std::string text = "Paragraph " + std::string(1, letter) + " ";
  text += std::string(length - text.size(), letter);
  return text;
}

std::string page(const std::string& lang, const std::string& body) {
  return "<!doctype html><html" + (lang.empty() ? std::string() : " lang=\"" + lang + "\"") +
         "><head><meta charset=\"utf-8\"><title>Story</title></head><body>" + body + "</body></html>";
}

// `text` as a JavaScript string literal that can stand inside a script element.
std::string script_literal(const std::string& text) {
  std::string literal = nlohmann::json(text).dump();
  for (auto at = literal.find("</"); at != std::string::npos; at = literal.find("</", at)) literal.replace(at, 2, "<\\/");
  return literal;
}

// A page script that notes every status the bar shows, from before the bar exists, in
// window.__statuses.
constexpr const char* kStatusLog =
    "<script>window.__statuses = [];"
    "new MutationObserver(() => {"
    "  const bar = document.getElementById('zelvra-tr-bar');"
    "  const text = bar ? bar.firstChild.textContent : null;"
    "  if (text && text !== window.__statuses[window.__statuses.length - 1])"
    "    window.__statuses.push(text);"
    "}).observe(document.documentElement, {childList: true, subtree: true, characterData: true});"
    "</script>";

// What the bar shows, when it is there.
constexpr const char* kBar = R"((() => {
  const bar = document.getElementById('zelvra-tr-bar');
  if (!bar) return null;
  const [status, toggle, rest, close] = bar.children;
  return { status: status.textContent, toggle: toggle.textContent, rest: rest.style.display, close: close.textContent };
})())";

class TranslationBarTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    if (IsSkipped()) return;
    seed();
    start_reader();
  }

  // What the database holds before the shell starts.
  virtual void seed() {}

  void open(const std::string& path, bool translated = false) {
    const std::string url = "http://diario.test" + path;
    const PageResult r = open_article(url, "Story", nullptr, translated);
    ASSERT_TRUE(r.ok) << r.value;
    ASSERT_TRUE(reader_at(url));
  }

  void click_toggle() { in_reader("document.querySelector('#zelvra-tr-bar button').click(); return null;"); }
  void click_rest() { in_reader("document.querySelectorAll('#zelvra-tr-bar button')[1].click(); return null;"); }

  nlohmann::json wait_status(const std::string& status) {
    return reader_wait("(" + std::string(kBar) + " || {}).status === " + nlohmann::json(status).dump() + " && " +
                       kBar);
  }

  std::vector<std::string> texts(const std::string& selector) {
    return in_reader("return [...document.querySelectorAll(" + nlohmann::json(selector).dump() +
                     ")].map((e) => e.textContent);")
        .get<std::vector<std::string>>();
  }
};

TEST_F(TranslationBarTest, NoticeOnAForeignPageHiddenOnASpanishOne) {
  const std::string article = "<article><p>Lawmakers approved the budget late on Tuesday night.</p></article>";
  site_->page("/en", page("en-US", article));
  site_->page("/es", page("es-CL", article));
  site_->page("/sin-idioma", page("", article));

  open("/en");
  EXPECT_EQ(reader_wait(kBar), nlohmann::json({{"status", "🌐 Idioma extranjero"},
                                               {"toggle", "Traducir (ES)"},
                                               {"rest", "none"},
                                               {"close", "✕"}}));
  for (const char* path : {"/es", "/sin-idioma"}) {
    open(path);
    EXPECT_EQ(in_reader("await new Promise((r) => setTimeout(r, 300)); return " + std::string(kBar) + ";"), nullptr)
        << path;
  }
  EXPECT_TRUE(translator_.asked().empty());
}

TEST_F(TranslationBarTest, ClickTranslatesInBatchesWithinTheLimitsAndSwitchesBack) {
  // A heading outside the article, seven short paragraphs, two of 700 characters, one of 1500, one
  // whose 1200th unit is the first half of an emoji, and text that is never sent.
  std::string body = "<h1>Breaking news from the capital</h1><article>";
  for (char c = 'a'; c <= 'g'; ++c) body += "<p>" + paragraph(c, 100) + "</p>";
  body += "<p>" + paragraph('h', 700) + "</p><p>" + paragraph('i', 700) + "</p>";
  body += "<p>" + paragraph('j', 1500) + "</p>";
  body += "<p>" + paragraph('k', 1199) + "😀 tail</p>";
  body += "<p><code>const answer = fortyTwo;</code></p><p>2024</p><p>https://diario.test/enlace</p></article>";
  site_->page("/largo", page("en", body));
  open("/largo");
  wait_status("🌐 Idioma extranjero");

  in_reader(R"(
    window.__marca = 'misma página';
    window.__batches = [];
    const apply = window.__zelvraApplyTr;
    window.__zelvraApplyTr = (id, list) => {
      window.__batches.push([id, list.length, list.join('').length]);
      return apply(id, list);
    };
    return null;)");
  click_toggle();
  EXPECT_EQ(wait_status("🌐 Traducido al español"),
            nlohmann::json({{"status", "🌐 Traducido al español"},
                            {"toggle", "Ver original"},
                            {"rest", "inline-block"},
                            {"close", "✕"}}));

  // The heading first, at most 6 texts and 1300 characters a batch, each text at most 1200 units.
  // Every id of the page ends with the same token of its own.
  const auto batches = in_reader("return window.__batches;");
  std::vector<std::pair<std::string, int>> sizes;
  std::set<std::string> tokens;
  for (const auto& b : batches) {
    const std::string id = b[0].get<std::string>();
    const auto dash = id.find('-');
    sizes.emplace_back(id.substr(0, dash), b[1].get<int>());
    tokens.insert(dash == std::string::npos ? std::string() : id.substr(dash + 1));
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<std::string, int>>{{"b1", 6}, {"b2", 3}, {"b3", 1}, {"b4", 1}, {"b5", 1}}));
  ASSERT_EQ(tokens.size(), 1u);
  EXPECT_EQ(tokens.begin()->size(), 16u);
  EXPECT_EQ(tokens.begin()->find_first_not_of("0123456789abcdef"), std::string::npos) << *tokens.begin();
  const auto asked = translator_.asked();
  ASSERT_EQ(asked.size(), 12u);
  EXPECT_NE(std::find(asked.begin(), asked.begin() + 6, "Breaking news from the capital"), asked.begin() + 6);
  EXPECT_EQ(asked[10], paragraph('j', 1200));
  EXPECT_EQ(asked[11], paragraph('k', 1199));  // the emoji is not split

  const auto shown = texts("h1, article p");
  EXPECT_EQ(shown[0], "ES:Breaking news from the capital");
  EXPECT_EQ(shown[1], "ES:" + paragraph('a', 100));
  EXPECT_EQ(shown[10], "ES:" + paragraph('j', 1200));
  EXPECT_EQ(std::vector<std::string>(shown.begin() + 12, shown.end()),
            (std::vector<std::string>{"const answer = fortyTwo;", "2024", "https://diario.test/enlace"}));

  // The requests never left the page, and never reached any server.
  EXPECT_EQ(in_reader("return window.__marca;"), "misma página");
  for (const auto& request : site_->requests()) EXPECT_EQ(request.find("invalid"), std::string::npos) << request;

  // Back to the original, then the cached translations again without asking anew.
  click_toggle();
  EXPECT_EQ(wait_status("🌐 Texto original").at("toggle"), "Traducir (ES)");
  EXPECT_EQ(texts("h1")[0], "Breaking news from the capital");
  EXPECT_EQ(texts("article p")[0], paragraph('a', 100));
  click_toggle();
  wait_status("🌐 Traducido al español");
  EXPECT_EQ(texts("h1")[0], "ES:Breaking news from the capital");
  EXPECT_EQ(translator_.asked().size(), 12u);
}

TEST_F(TranslationBarTest, ReaderOpenedTranslatedStartsByItselfAndPicksUpLaterParagraphs) {
  site_->page("/auto", page("en", std::string(kStatusLog) +
                                      "<main><p>The central bank kept its rate unchanged.</p>"
                                      "<p>Markets had expected that outcome for weeks.</p></main>"));
  open("/auto", true);
  wait_status("🌐 Traducido al español");
  EXPECT_EQ(in_reader("return window.__statuses;"),
            nlohmann::json({"🌐 Preparando traducción…", "🌐 Traduciendo (1/1)…", "🌐 Traducido al español"}));
  EXPECT_EQ(texts("main p"), (std::vector<std::string>{"ES:The central bank kept its rate unchanged.",
                                                       "ES:Markets had expected that outcome for weeks."}));
  // A paragraph loaded after the first pass is translated by the second one.
  in_reader("const p = document.createElement('p'); p.textContent = 'Analysts now expect a cut in March.';"
            "document.querySelector('main').appendChild(p); return null;");
  EXPECT_EQ(reader_wait("document.querySelectorAll('main p')[2].textContent.startsWith('ES:') && "
                        "document.querySelectorAll('main p')[2].textContent"),
            "ES:Analysts now expect a cut in March.");
}

// What a failed text leaves on the page: its node exactly as it was, surrounding white space
// included, never "translated" into its own trimmed text.
const std::string kArticleHtml = R"((() => document.querySelector('article').innerHTML)())";

TEST_F(TranslationBarTest, RefusingServiceLeavesThePageAsItWasAndSaysSo) {
  site_->page("/rechazo", page("en", "<article><h1> Storm hits the coast </h1>"
                                     "<p>\n  Thousands were left without power overnight.  \n</p>"
                                     "<p>Schools stay closed on Monday.</p></article>"));
  open("/rechazo");
  wait_status("🌐 Idioma extranjero");
  const auto before = in_reader("return " + kArticleHtml + ";");
  translator_.refuse(true);
  click_toggle();
  EXPECT_EQ(wait_status("🌐 No se pudo traducir"), nlohmann::json({{"status", "🌐 No se pudo traducir"},
                                                                  {"toggle", "Traducir (ES)"},
                                                                  {"rest", "none"},
                                                                  {"close", "✕"}}));
  EXPECT_EQ(in_reader("return " + kArticleHtml + ";"), before);
  EXPECT_EQ(translator_.asked().size(), 3u);

  // The toggle tries again, and every text is asked for anew.
  translator_.refuse(false);
  click_toggle();
  EXPECT_EQ(wait_status("🌐 Traducido al español").at("toggle"), "Ver original");
  EXPECT_EQ(texts("article h1, article p"),
            (std::vector<std::string>{" ES:Storm hits the coast ", "\n  ES:Thousands were left without power overnight.  \n",
                                      "ES:Schools stay closed on Monday."}));
  EXPECT_EQ(translator_.asked().size(), 6u);
}

TEST_F(TranslationBarTest, OneFailingBatchOfSeveralStaysAsItWasTheRestIsTranslated) {
  // Three batches: six texts that translate, six that all fail, then one that translates and one
  // that fails.
  std::string body = "<article>";
  for (char c = 'a'; c <= 'f'; ++c) body += "<p>" + paragraph(c, 40) + "</p>";
  for (char c = 'g'; c <= 'l'; ++c) body += "<p>  FALLA " + paragraph(c, 40) + "  </p>";
  body += "<p>" + paragraph('m', 40) + "</p><p>FALLA " + paragraph('n', 40) + "</p></article>";
  site_->page("/lote", page("en", body));
  open("/lote");
  wait_status("🌐 Idioma extranjero");
  in_reader(R"(
    window.__batches = [];
    const apply = window.__zelvraApplyTr;
    window.__zelvraApplyTr = (id, list) => { window.__batches.push(list.length); return apply(id, list); };
    return null;)");
  const auto original = texts("article p");
  click_toggle();
  EXPECT_EQ(wait_status("🌐 Traducido al español"), nlohmann::json({{"status", "🌐 Traducido al español"},
                                                                    {"toggle", "Ver original"},
                                                                    {"rest", "inline-block"},
                                                                    {"close", "✕"}}));
  EXPECT_EQ(in_reader("return window.__batches;"), nlohmann::json({6, 6, 2}));
  std::vector<std::string> expected = original;
  for (std::size_t i : {0, 1, 2, 3, 4, 5, 12}) expected[i] = "ES:" + original[i];
  EXPECT_EQ(texts("article p"), expected);

  // The failed texts are asked for again by the next pass; failing again, the bar says so and still
  // switches back to the original.
  click_rest();
  EXPECT_EQ(wait_status("🌐 No se pudo traducir"), nlohmann::json({{"status", "🌐 No se pudo traducir"},
                                                                  {"toggle", "Ver original"},
                                                                  {"rest", "inline-block"},
                                                                  {"close", "✕"}}));
  EXPECT_EQ(in_reader("return window.__batches;"), nlohmann::json({6, 6, 2, 6, 1}));
  EXPECT_EQ(texts("article p"), expected);
  click_toggle();
  wait_status("🌐 Texto original");
  EXPECT_EQ(texts("article p"), original);
}

TEST_F(TranslationBarTest, BatchWithoutAnAnswerCountsAsFailed) {
  // A batch the program cannot read (a lone surrogate is no text): no answer comes, nothing is
  // asked, and after its time-out the text is left exactly as it was.
  site_->page("/solitario", page("en", "<article><p id=\"p\"></p></article><script>"
                                       "document.getElementById('p').textContent = '  Lone \\ud800 half of a pair  ';"
                                       "</script>"));
  open("/solitario");
  wait_status("🌐 Idioma extranjero");
  click_toggle();
  EXPECT_EQ(wait_status("🌐 No se pudo traducir").at("toggle"), "Traducir (ES)");
  EXPECT_EQ(in_reader("return document.getElementById('p').textContent === '  Lone \\ud800 half of a pair  ';"), true);
  EXPECT_TRUE(translator_.asked().empty());
}

// Holds the translations of texts that contain "RETENIDO": the n-th such request (1 or 2, in
// arrival order) is answered once let_go(n) was called, or when the holder goes.
class HeldTranslations {
 public:
  explicit HeldTranslations(FakeTranslator& translator) {
    const std::array holds{gates_[0].waiter(), gates_[1].waiter()};
    translator.server().route(kTranslatePath, [arrived = arrived_, holds](const test::RecordedRequest& request) {
      const std::string text = asked_text(request);
      if (text.find("RETENIDO") != std::string::npos) {
        const int n = ++*arrived;
        if (n <= 2) holds[n - 1]();
      }
      return translation_answer(text);
    });
  }

  int arrived() const { return *arrived_; }
  void let_go(int n) { gates_[n - 1].open(); }

 private:
  std::shared_ptr<std::atomic<int>> arrived_ = std::make_shared<std::atomic<int>>(0);
  test::Gate gates_[2];
};

// A page whose one paragraph is new at every load, so the translation of one load is never that of
// another.
const std::string kFreshParagraph = page(
    "en", "<article><p id=\"p\"></p></article><script>document.getElementById('p').textContent = "
          "'RETENIDO paragraph ' + Math.random().toString(36).slice(2);</script>");

TEST_F(TranslationBarTest, AnAnswerReachesOnlyTheDocumentThatAskedForIt) {
  struct Case {
    const char* name;
    std::function<void()> move_on;  // from document A, which waits for its first batch, to B
  };
  const Case cases[] = {
      {"another article opened", [&] { open("/b"); }},
      {"the page process ended and the window loaded the article again",
       [&] {
         ASSERT_TRUE(end_page_process(kReader));
         ASSERT_TRUE(reader_at("http://diario.test/a"));
       }},
  };
  site_->page("/a", kFreshParagraph);
  site_->page("/b", kFreshParagraph);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    HeldTranslations held(translator_);
    open("/a");
    wait_status("🌐 Idioma extranjero");
    click_toggle();
    ASSERT_TRUE(pump_until([&] { return held.arrived() == 1; }, std::chrono::seconds(20)));

    c.move_on();
    if (::testing::Test::HasFatalFailure()) return;
    wait_status("🌐 Idioma extranjero");
    in_reader(R"(
      window.__answers = [];
      const apply = window.__zelvraApplyTr;
      window.__zelvraApplyTr = (id, list) => { window.__answers.push(id); return apply(id, list); };
      return null;)");
    const std::string own = texts("#p").at(0);
    click_toggle();
    ASSERT_TRUE(pump_until([&] { return held.arrived() == 2; }, std::chrono::seconds(20)));

    // A's answer reaches B, whose first batch is still out, and changes nothing there.
    held.let_go(1);
    const auto first = reader_wait("window.__answers.length >= 1 && window.__answers");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(in_reader("return " + std::string(kBar) + ";").at("status"), std::string("🌐 Traduciendo (1/1)…"));
    EXPECT_EQ(texts("#p").at(0), own);

    // B's own answer applies.
    held.let_go(2);
    wait_status("🌐 Traducido al español");
    EXPECT_EQ(texts("#p").at(0), "ES:" + own);
    const auto answers = in_reader("return window.__answers;");
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_NE(answers[0], answers[1]);
    EXPECT_EQ(answers[0].get<std::string>().substr(0, 3), "b1-");
    EXPECT_EQ(answers[1].get<std::string>().substr(0, 3), "b1-");
  }
}

// The story page's "🌐 Leer traducida (ES)" on an English article, with the service refusing.
class TranslatedFromTheStoryPageTest : public TranslationBarTest {
 protected:
  void seed() override {
    sql("INSERT INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad, "
        "propiedad, propietario, sitio_web, rss_urls_json, redes_json, tiene_paywall, suscrito, favorito, activo, "
        "descripcion, fuente_rating) VALUES ('the-daily', 'The Daily', 'TD', 'Reino Unido', 'internacional', "
        "'europa', 'en', 'prensa', 'centro', 'alta', 'independiente', 'Owner', 'http://daily.test', '[]', '{}', 0, "
        "0, 0, 1, 'A daily.', 'Catálogo')");
    sql("INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, historia_id) VALUES "
        "('00000000000000e1', 'the-daily', 'Storm hits the coast', 'Power cuts.', 'http://daily.test/storm', "
        "unixepoch() - 600, unixepoch(), 'h-0000000000e1')");
    // A sync that just ended, so the pages start none of their own.
    sql("INSERT INTO historias (id, titulo, entradilla, idioma, resumen, categoria, region, subregion, "
        "actualizado_ts, publicado_ts, articulos_count, medios_count, timeline_json) VALUES "
        "('h-0000000000e1', 'Storm hits the coast', 'Power cuts.', 'en', 'One outlet.', 'Mundo', 'internacional', "
        "'europa', unixepoch() - 600, unixepoch() - 600, 1, 1, '[0,0,0,0,0,0,0,0,0,0,0,1]');"
        "INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', CAST(unixepoch() AS TEXT))");
  }
};

TEST_F(TranslatedFromTheStoryPageTest, ReaderOpenedTranslatedEndsWithTheFailure) {
  site_->page("/storm", page("en", std::string(kStatusLog) +
                                       "<article><h1>Storm hits the coast</h1>"
                                       "<p>  Thousands were left without power overnight.  </p></article>"));
  translator_.refuse(true);
  const auto clicked = run_script(R"(
    const until = async (find) => {
      for (const deadline = Date.now() + 30000; Date.now() < deadline; await new Promise((r) => setTimeout(r, 100))) {
        const found = find();
        if (found) return found;
      }
      return null;
    };
    const link = await until(() => document.querySelector('.story-card .story-title a'));
    if (!link) return 'home page: ' + document.body.innerText.slice(0, 800);
    link.click();
    const read = await until(() =>
      [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === '🌐 Leer traducida (ES)'));
    if (!read) return 'story page: ' + document.body.innerText.slice(0, 800);
    read.click();
    return 'clicked';)");
  ASSERT_EQ(clicked, "clicked");
  ASSERT_TRUE(reader_at("http://daily.test/storm"));
  EXPECT_EQ(reader_title(), "Lector Zelvra (Traducido ES) · Storm hits the coast");
  const auto before = in_reader("return " + kArticleHtml + ";");

  EXPECT_EQ(wait_status("🌐 No se pudo traducir"), nlohmann::json({{"status", "🌐 No se pudo traducir"},
                                                                  {"toggle", "Traducir (ES)"},
                                                                  {"rest", "none"},
                                                                  {"close", "✕"}}));
  EXPECT_EQ(in_reader("return " + kArticleHtml + ";"), before);
  // The later pass of a translated opening does not run over the failure.
  EXPECT_EQ(in_reader("await new Promise((r) => setTimeout(r, 4500)); return window.__statuses;"),
            nlohmann::json({"🌐 Preparando traducción…", "🌐 Traduciendo (1/1)…", "🌐 No se pudo traducir"}));
  EXPECT_EQ(translator_.asked().size(), 2u);
}

TEST_F(TranslationBarTest, TranslationWithQuotesScriptTagsAndSeparatorsStaysText) {
  const std::string hostile = "Quote \" and ' then \"]);window.__pwned = 1;// and </script><b>bold</b>\u2028end";
  site_->page("/hostil", page("en", "<article><p id=\"p\"></p></article>"
                                    "<script>document.getElementById('p').textContent = " +
                                        script_literal(hostile) + ";</script>"));
  open("/hostil");
  wait_status("🌐 Idioma extranjero");
  click_toggle();
  wait_status("🌐 Traducido al español");
  const auto probe = in_reader(R"(
    const p = document.getElementById('p');
    return { text: p.textContent, elements: p.children.length, pwned: typeof window.__pwned };)");
  EXPECT_EQ(probe, nlohmann::json({{"text", "ES:" + hostile}, {"elements", 0}, {"pwned", "undefined"}}));
}

}  // namespace
}  // namespace zelvra::testing
