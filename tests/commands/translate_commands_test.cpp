/*
 * Tests the story and article translation commands against a temporary database and a fake
 * translator whose endpoints are placed in AppState. The fixture builds one story with two
 * headlines from an English outlet and one from a Spanish outlet, runs translate_story,
 * translate_historia or a command body, then reads the stored *_es columns back. The expectations
 * show that the fake answers each text with an "ES:" prefix, answers HTTP 500 for texts containing
 * "FALLA", and records every text it was asked. SetUp must run before add_story, and add_story
 * before any translation.
 */
#include "commands/translate_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "storage/storage_fixture.h"
#include "storage/storage_write.h"
#include "translate/translate_fixture.h"
#include "translate/translate_items.h"

namespace zelvra {
namespace {

using ::testing::UnorderedElementsAre;
using testing::FakeTranslator;
using testing::StorageFixture;

// Id of every story the fixture stores; UnknownStory asks for a different id of the same shape.
constexpr const char* kStory = "h-000000000001";

// A story with two English headlines (e1, e2) and one Spanish headline (s1).
class StoryTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    db.add_medio("diario", "Diario", "chile");
    // Only "paper" is given language "en", so e1 and e2 are the headlines foreign to a Spanish
    // story.
    db.add_medio("paper", "Paper", "internacional", "prensa", false, false, false, "en");
    // Pointing state at the fixture database and the fake's endpoints keeps every request inside
    // the test.
    state.db_path = db.db();
    state.endpoints = translator.endpoints();
  }

  // An ASSERT failure here only returns from this helper, so the calling test keeps running. The
  // three articles get timestamps 1000, 1001 and 1002.
  void add_story(const std::string& idioma) {
    Historia h = testing::historia(kStory);
    h.idioma = idioma;
    h.titulo = "Story title";
    h.entradilla = "Story lead";
    ASSERT_TRUE(store_historias(db.db(), {h}, {}).ok());
    db.add_articulo("e1", "paper", 1000, kStory);
    db.add_articulo("e2", "paper", 1001, kStory);
    db.add_articulo("s1", "diario", 1002, kStory);
  }

  // Returns the column's text for one row; the expectations show a NULL column reads back as
  // "<null>".
  std::string article(const std::string& column, const std::string& id) const {
    return db.text("SELECT " + column + " FROM articulos WHERE id = '" + id + "'");
  }
  std::string story(const std::string& column) const {
    return db.text("SELECT " + column + " FROM historias WHERE id = '" + std::string(kStory) + "'");
  }

  StorageFixture db;
  FakeTranslator translator;
  AppState state;
};

// Count 2 means e1 and e2, not requests: four texts were asked because each headline's lead
// ("Bajada") is sent separately. s1 and the story itself are already Spanish and stay NULL.
TEST_F(StoryTranslation, SpanishStoryTranslatesOnlyItsForeignHeadlines) {
  add_story("es");
  auto count = translate_story(state, kStory);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 2u);
  EXPECT_THAT(translator.asked(), UnorderedElementsAre("Titulo e1", "Bajada", "Titulo e2", "Bajada"));
  EXPECT_EQ(article("titulo_es", "e1"), "ES:Titulo e1");
  EXPECT_EQ(article("bajada_es", "e1"), "ES:Bajada");
  EXPECT_EQ(article("titulo_es", "e2"), "ES:Titulo e2");
  EXPECT_EQ(article("titulo_es", "s1"), "<null>");
  EXPECT_EQ(story("titulo_es"), "<null>");
}

TEST_F(StoryTranslation, LanguageOfTheStoryIsComparedExactly) {
  struct Case {
    const char* idioma;
    bool translated;
  };
  // Only the exact text "es" skips the story; "ES" and "es-CL" count as foreign. A translated
  // story gives 3: the story plus e1 and e2.
  const Case cases[] = {{"es", false}, {"ES", true}, {"es-CL", true}, {"en", true}};
  for (const Case& c : cases) {
    // Clearing both tables keeps one case's stored translations from suppressing the next case's
    // requests.
    db.exec("DELETE FROM articulos");
    db.exec("DELETE FROM historias");
    add_story(c.idioma);
    auto count = translate_story(state, kStory);
    ASSERT_TRUE(count) << c.idioma << ": " << count.error();
    EXPECT_EQ(*count, c.translated ? 3u : 2u) << c.idioma;
    EXPECT_EQ(story("titulo_es"), c.translated ? "ES:Story title" : "<null>") << c.idioma;
    EXPECT_EQ(story("entradilla_es"), c.translated ? "ES:Story lead" : "<null>") << c.idioma;
  }
}

TEST_F(StoryTranslation, AlreadyTranslatedMakesNoRequest) {
  add_story("en");
  // Only titles are stored, with no leads, yet nothing is asked: a stored title is enough to mark
  // the story and each headline as done.
  ASSERT_TRUE(store_historia_traduccion(db.db(), kStory, "Título", std::nullopt).ok());
  for (const char* id : {"e1", "e2"}) ASSERT_TRUE(store_articulo_traduccion(db.db(), id, "T", std::nullopt).ok());
  auto count = translate_story(state, kStory);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 0u);
  EXPECT_TRUE(translator.asked().empty());
}

TEST_F(StoryTranslation, UnknownStory) {
  add_story("en");
  // The lookup fails with this message before any text reaches the translator.
  auto count = translate_story(state, "h-ffffffffffff");
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error(), "Historia no encontrada");
  EXPECT_TRUE(translator.asked().empty());
}

// A failing headline title drops that whole headline, lead included, from storage and from the
// count, but the command still succeeds (1 = only e1).
TEST_F(StoryTranslation, FailingHeadlineIsNeitherStoredNorCounted) {
  add_story("es");
  db.exec("UPDATE articulos SET titulo = 'FALLA aquí' WHERE id = 'e2'");
  auto count = translate_story(state, kStory);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 1u);
  EXPECT_EQ(article("titulo_es", "e1"), "ES:Titulo e1");
  EXPECT_EQ(article("titulo_es", "e2"), "<null>");
  EXPECT_EQ(article("bajada_es", "e2"), "<null>");
}

// The story's own title is translated before any headline, so its failure returns the translator's
// error with "FALLA" as the only request.
TEST_F(StoryTranslation, FailingStoryTitleFailsBeforeAnyHeadline) {
  add_story("en");
  db.exec("UPDATE historias SET titulo = 'FALLA'");
  auto count = translate_story(state, kStory);
  ASSERT_FALSE(count);
  EXPECT_EQ(count.error(), "Google Translate respondió HTTP 500 Internal Server Error");
  EXPECT_EQ(translator.asked(), std::vector<std::string>{"FALLA"});
  EXPECT_EQ(story("titulo_es"), "<null>");
}

TEST_F(StoryTranslation, FailingLeadKeepsTheStoredOne) {
  add_story("en");
  ASSERT_TRUE(store_articulo_traduccion(db.db(), "e1", "Viejo", std::string("Bajada vieja")).ok());
  // Clearing titulo_es forces e1 to be translated again while its stored lead is kept; both leads
  // now fail.
  db.exec("UPDATE articulos SET titulo_es = NULL, bajada = 'FALLA' WHERE id = 'e1'");
  db.exec("UPDATE historias SET entradilla = 'FALLA'");
  // Failing leads do not remove items from the count: 3 is the story plus e1 and e2, while e1
  // keeps "Bajada vieja" and the story's lead stays NULL.
  auto count = translate_story(state, kStory);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 3u);
  EXPECT_EQ(article("titulo_es", "e1"), "ES:Titulo e1");
  EXPECT_EQ(article("bajada_es", "e1"), "Bajada vieja");
  EXPECT_EQ(story("titulo_es"), "ES:Story title");
  EXPECT_EQ(story("entradilla_es"), "<null>");
}

TEST_F(StoryTranslation, StoryTaskTranslatesSilently) {
  add_story("en");
  Semaphore semaphore(5);
  // A blank lead is never sent. In the second call the title fails, so its lead "Lead" is never
  // asked and the earlier title stays stored.
  translate_historia(semaphore, state, kStory, "Title", "  ");
  EXPECT_EQ(story("titulo_es"), "ES:Title");
  EXPECT_EQ(story("entradilla_es"), "<null>");
  translate_historia(semaphore, state, kStory, "FALLA", "Lead");
  EXPECT_EQ(story("titulo_es"), "ES:Title");
  EXPECT_EQ(translator.asked(), (std::vector<std::string>{"Title", "FALLA"}));
}

// Wraps the payload as translate_article arguments and calls the command body directly, without
// the dispatcher.
Result<std::string> run_article_command(const AppState& state, const Json& payload) {
  CommandArgs args("translate_article", payload);
  return translate_article_command(CommandContext{state, "translate_article", args});
}

TEST_F(StoryTranslation, ArticleCommandStoresAndAnswers) {
  add_story("es");
  struct Case {
    const char* id;
    const char* titulo;
    const char* bajada;
    const char* answer;
    const char* stored_titulo;
    const char* stored_bajada;
  };
  // s1 already holds a Spanish lead; a blank or failing lead leaves it in place.
  ASSERT_TRUE(store_articulo_traduccion(db.db(), "s1", "T", std::string("Guardada")).ok());
  // The answer is a JSON array of the title and lead translations, with null for a lead that is
  // blank or fails. A failing lead keeps the stored "Guardada".
  const Case cases[] = {
      {"e1", "Hello", "World", R"(["ES:Hello","ES:World"])", "ES:Hello", "ES:World"},
      {"e2", "Hello \"you\"", "  ", R"(["ES:Hello \"you\"",null])", "ES:Hello \"you\"", "<null>"},
      {"s1", "", "FALLA", R"(["",null])", "", "Guardada"},
  };
  for (const Case& c : cases) {
    auto answer = run_article_command(state, Json{{"articuloId", c.id}, {"titulo", c.titulo}, {"bajada", c.bajada}});
    ASSERT_TRUE(answer) << c.id << ": " << answer.error();
    EXPECT_EQ(*answer, c.answer) << c.id;
    EXPECT_EQ(article("titulo_es", c.id), c.stored_titulo) << c.id;
    EXPECT_EQ(article("bajada_es", c.id), c.stored_bajada) << c.id;
  }
  const auto asked = translator.asked();
  // The blank lead of e2 must never have been sent.
  EXPECT_EQ(std::count(asked.begin(), asked.end(), std::string("  ")), 0);
}

TEST_F(StoryTranslation, ArticleCommandFailingTitleStoresNothing) {
  add_story("es");
  // A failing title ends the command before its lead "Lead" is sent, so nothing is stored.
  auto answer = run_article_command(state, Json{{"articuloId", "e1"}, {"titulo", "FALLA"}, {"bajada", "Lead"}});
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Google Translate respondió HTTP 500 Internal Server Error");
  EXPECT_EQ(article("titulo_es", "e1"), "<null>");
  EXPECT_EQ(translator.asked(), std::vector<std::string>{"FALLA"});
}

TEST(StoryTranslationLimit, AtMostSixHeadlinesAtOnce) {
  StorageFixture db;
  // The 50 ms delay keeps requests overlapping, so the in-flight peak reflects the concurrency
  // limit.
  FakeTranslator translator(std::chrono::milliseconds(50));
  db.add_medio("paper", "Paper", "internacional", "prensa", false, false, false, "en");
  ASSERT_TRUE(store_historias(db.db(), {testing::historia(kStory)}, {}).ok());
  for (int i = 0; i < 10; ++i) db.add_articulo("e" + std::to_string(i), "paper", 1000 + i, kStory);
  const AppState state{db.db(), translator.endpoints()};
  auto count = translate_story(state, kStory);
  ASSERT_TRUE(count) << count.error();
  EXPECT_EQ(*count, 10u);
  // Twenty requests are ten titles plus ten leads. The story itself is not counted, since ten
  // headlines give a count of 10.
  EXPECT_EQ(translator.asked().size(), 20u);
  EXPECT_LE(translator.server().max_in_flight(), 6);
}

TEST_F(StoryTranslation, StoryCommandAnswersTheCount) {
  add_story("es");
  const Json payload{{"historiaId", kStory}};
  CommandArgs args("translate_story", payload);
  auto answer = translate_story_command(CommandContext{state, "translate_story", args});
  ASSERT_TRUE(answer) << answer.error();
  // The count is answered as decimal text.
  EXPECT_EQ(*answer, "2");
}

TEST(TranslationCommands, AreTheDispatcherEntries) {
  ASSERT_NE(find_command("translate_story"), nullptr);
  ASSERT_NE(find_command("translate_article"), nullptr);
  // The registry must hold these exact function bodies under their command names.
  EXPECT_EQ(find_command("translate_story")->body, &translate_story_command);
  EXPECT_EQ(find_command("translate_article")->body, &translate_article_command);
}

}  // namespace
}  // namespace zelvra
