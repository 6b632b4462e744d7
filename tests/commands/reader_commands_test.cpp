// The commands that open the reader window, on a small database and with a recording stand-in for
// the window: the reading-diet row, the article marked read, the titles and the options handed on.
#include "commands/reader_commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <mutex>

#include "core/clock.h"
#include "storage/storage_fixture.h"

namespace zelvra {
namespace {

using testing::StorageFixture;

// Records every request under a mutex, so requests() can be read while a worker may still be
// calling open. Setting fail_ makes it return an error after the request has already been
// recorded.
class RecordingOpener : public ReaderOpener {
 public:
  Status open(const ReaderWindowRequest& request) override {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    if (fail_) return Error{"Solo se permiten enlaces http/https"};
    return {};
  }
  std::vector<ReaderWindowRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  bool fail_ = false;

 private:
  mutable std::mutex mutex_;
  std::vector<ReaderWindowRequest> requests_;
};

struct Answer {
  bool ok = false;
  std::string payload;
};

// dispatch_command returns true for a known command, and its answer comes through the reply
// callback. The callback holds the promise by shared pointer, so it stays valid on whichever
// thread replies. The wait is capped at 30 seconds.
Answer call(const AppState& state, std::string_view name, const Json& args, ReaderOpener* reader) {
  auto promise = std::make_shared<std::promise<Answer>>();
  auto future = promise->get_future();
  Reply reply([promise](bool ok, std::string payload) { promise->set_value(Answer{ok, std::move(payload)}); });
  EXPECT_TRUE(dispatch_command(state, name, args, reply, reader));
  EXPECT_EQ(future.wait_for(std::chrono::seconds(30)), std::future_status::ready);
  return future.get();
}

class ReaderCommands : public ::testing::Test {
 protected:
  // The outlet's bias is changed from the default so the test can see that the reading row takes
  // its sesgo from the outlet. The article's url matches the one opened, so the article can be
  // marked read.
  void SetUp() override {
    f_.add_medio("la-tercera", "La Tercera");
    f_.exec("UPDATE medios SET sesgo = 'centro-derecha' WHERE slug = 'la-tercera'");
    f_.exec(
        "INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, formato) "
        "VALUES ('00000000000000aa', 'la-tercera', 'T', 'B', 'https://diario.cl/nota?a=1', 1, 1, 'articulo')");
  }
  Answer open_reader(const Json& args) { return call(state_, "open_reader", args, &opener_); }

  StorageFixture f_;
  AppState state_{f_.db()};
  RecordingOpener opener_;
};

TEST_F(ReaderCommands, ReadingRowWithTheOutletsBiasThenTheArticleMarkedRead) {
  const Answer a = open_reader(
      {{"url", "https://diario.cl/nota?a=1"}, {"titulo", "Nota"}, {"medioSlug", "la-tercera"}, {"translated", false}});
  ASSERT_TRUE(a.ok) << a.payload;
  EXPECT_EQ(a.payload, "null");
  EXPECT_EQ(f_.text("SELECT medio_slug || '|' || sesgo || '|' || articulo_url FROM lecturas"),
            "la-tercera|centro-derecha|https://diario.cl/nota?a=1");
  EXPECT_EQ(f_.count("SELECT leido FROM articulos WHERE id = '00000000000000aa'"), 1);
  // leido_ts must be within five seconds of the current clock.
  EXPECT_LE(std::abs(f_.count("SELECT leido_ts FROM lecturas") - unix_now()), 5);
}

TEST_F(ReaderCommands, ReadingRowOnlyWhenThePageNamesTheOutlet) {
  struct Case {
    Json slug;  // null: the key is absent
    bool absent;
    std::string row;  // the row written, empty for none
  };
  // An absent or null medioSlug writes no reading row and marks nothing read. An unknown slug or
  // an empty one still writes a row; because that slug matches no outlet, the bias falls back to
  // "centro". The article is found by its url, not its outlet.
  const Case cases[] = {
      {nullptr, true, ""},
      {nullptr, false, ""},
      {"desconocido", false, "desconocido|centro"},
      {"", false, "|centro"},
  };
  for (const auto& c : cases) {
    // Each case starts with no reading rows and the article unread.
    f_.exec("DELETE FROM lecturas; UPDATE articulos SET leido = 0;");
    Json args = {{"url", "https://diario.cl/nota?a=1"}, {"titulo", "Nota"}, {"translated", false}};
    if (!c.absent) args["medioSlug"] = c.slug;
    ASSERT_TRUE(open_reader(args).ok);
    if (c.row.empty()) {
      EXPECT_EQ(f_.count("SELECT COUNT(*) FROM lecturas"), 0) << args.dump();
      EXPECT_EQ(f_.count("SELECT leido FROM articulos"), 0) << args.dump();
    } else {
      EXPECT_EQ(f_.text("SELECT medio_slug || '|' || sesgo FROM lecturas"), c.row) << args.dump();
      EXPECT_EQ(f_.count("SELECT leido FROM articulos"), 1) << args.dump();
    }
  }
  // The window opens in each case, whether or not a reading was written.
  EXPECT_EQ(opener_.requests().size(), std::size(cases));
}

TEST_F(ReaderCommands, ArticleNotMarkedReadWhenTheReadingWasNotWritten) {
  // Without the lecturas table the insert fails. The command still answers ok and opens the
  // window, but it skips marking the article read.
  f_.exec("DROP TABLE lecturas");
  const Answer a = open_reader(
      {{"url", "https://diario.cl/nota?a=1"}, {"titulo", "Nota"}, {"medioSlug", "la-tercera"}, {"translated", false}});
  EXPECT_TRUE(a.ok) << a.payload;  // silent: the window still opens
  EXPECT_EQ(f_.count("SELECT leido FROM articulos"), 0);
  EXPECT_EQ(opener_.requests().size(), 1u);
}

TEST_F(ReaderCommands, ReadingIsRecordedEvenWhenTheWindowRefusesTheAddress) {
  // The reading row is written before the opener is called. The opener's error text becomes the
  // command's answer.
  opener_.fail_ = true;
  const Answer a = open_reader(
      {{"url", "ftp://diario.cl/nota"}, {"titulo", "Nota"}, {"medioSlug", "la-tercera"}, {"translated", false}});
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "Solo se permiten enlaces http/https");
  EXPECT_EQ(f_.count("SELECT COUNT(*) FROM lecturas"), 1);
}

TEST_F(ReaderCommands, OptionsFromTheSettingsAndTheTranslationChoice) {
  // The whitelist setting reaches the window unchanged: blanks and capitals are kept. With no
  // adblock_enabled setting the blocker is on, and the translated choice sets auto_translate.
  f_.exec(R"(INSERT INTO ajustes (clave, valor) VALUES ('adblock_whitelist', '[" WWW.Diario.cl/x ","radio.cl"]'))");
  ASSERT_TRUE(open_reader({{"url", "https://a.cl/"}, {"titulo", "Uno"}, {"translated", true}}).ok);
  f_.exec("INSERT INTO ajustes (clave, valor) VALUES ('adblock_enabled', 'false')");
  ASSERT_TRUE(open_reader({{"url", "https://a.cl/"}, {"titulo", "Dos"}, {"translated", false}}).ok);
  // A sign-in window gets no blocker, no whitelist and no translation, and it writes no reading
  // row.
  ASSERT_TRUE(call(state_, "open_outlet_login", {{"url", "https://a.cl/login"}, {"nombre", "El Mercurio"}}, &opener_).ok);

  const auto r = opener_.requests();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].url, "https://a.cl/");
  EXPECT_EQ(r[0].title, "Lector Zelvra (Traducido ES) · Uno");
  EXPECT_TRUE(r[0].adblock);
  EXPECT_EQ(r[0].whitelist, (std::vector<std::string>{" WWW.Diario.cl/x ", "radio.cl"}));
  EXPECT_TRUE(r[0].auto_translate);
  EXPECT_TRUE(r[0].translation_bar);

  EXPECT_EQ(r[1].title, "Lector Zelvra · Dos");
  EXPECT_FALSE(r[1].adblock);
  EXPECT_FALSE(r[1].auto_translate);
  EXPECT_TRUE(r[1].translation_bar);

  // A sign-in window: nothing injected, no reading.
  EXPECT_EQ(r[2].url, "https://a.cl/login");
  EXPECT_EQ(r[2].title, "Iniciar sesión en El Mercurio (sesión guardada localmente)");
  EXPECT_FALSE(r[2].adblock);
  EXPECT_TRUE(r[2].whitelist.empty());
  EXPECT_FALSE(r[2].auto_translate);
  EXPECT_FALSE(r[2].translation_bar);
  EXPECT_EQ(f_.count("SELECT COUNT(*) FROM lecturas"), 0);
}

TEST(ReaderTitles, PrefixAndTheFirst64Characters) {
  // 60 'a' characters, then 5 for "ñandú", then 6 for "€€€€€€", make 71 characters. The title
  // keeps 64, so the cut falls inside "ñandú" after "ñand". This shows the count is in characters,
  // not bytes.
  const std::string seventy = std::string(60, 'a') + "ñandú€€€€€€";  // 71 characters, multi-byte at the cut
  struct Case {
    std::string titulo;
    bool translated;
    bool adblock;
    std::string title;
  };
  // The shield appears only when the blocker is on and the page is not translated. A translated
  // title carries the "(Traducido ES)" label instead, even with the blocker on.
  const Case cases[] = {
      {"Nota", false, false, "Lector Zelvra · Nota"},
      {"Nota", false, true, "Lector Zelvra · 🛡️ · Nota"},
      {"Nota", true, true, "Lector Zelvra (Traducido ES) · Nota"},
      {"", false, false, "Lector Zelvra · "},
      {seventy, false, false, "Lector Zelvra · " + std::string(60, 'a') + "ñand"},
  };
  for (const auto& c : cases) EXPECT_EQ(reader_title(c.titulo, c.translated, c.adblock), c.title) << c.titulo;
  // The sign-in title keeps the whole name, so all 80 characters stay.
  EXPECT_EQ(login_title(std::string(80, 'x')),
            "Iniciar sesión en " + std::string(80, 'x') + " (sesión guardada localmente)");
}

// Without an opener the command answers with an error and opens nothing.
TEST(ReaderCommandsWithoutWindows, SayTheReaderIsNotAvailable) {
  StorageFixture f;
  AppState state{f.db()};
  const Answer a = call(state, "open_outlet_login", {{"url", "https://a.cl/"}, {"nombre", "A"}}, nullptr);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.payload, "La ventana lectora no está disponible");
}

}  // namespace
}  // namespace zelvra
