// Editing, marking and removing an outlet through the page commands.
#include "commands/medio_commands.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "clustering/regroup.h"
#include "commands/command_call.h"
#include "storage/storage_fixture.h"

namespace zelvra {
namespace {

using testing::run_command;
using testing::StorageFixture;

// Every column of an outlet row, joined, to see exactly what a command changed.
std::string row_of(const StorageFixture& db, const std::string& slug) {
  // The columns are joined with '|' so that one string comparison catches a change in any column.
  // youtube_channel_id is wrapped in IFNULL because SQLite's || returns NULL when any operand is
  // NULL, which would turn the whole row into NULL.
  return db.text(
      "SELECT slug || '|' || nombre || '|' || siglas || '|' || pais || '|' || region || '|' || subregion || '|' || "
      "idioma || '|' || formato || '|' || sesgo || '|' || factualidad || '|' || propiedad || '|' || propietario || "
      "'|' || sitio_web || '|' || rss_urls_json || '|' || IFNULL(youtube_channel_id, '-') || '|' || redes_json || "
      "'|' || tiene_paywall || '|' || suscrito || '|' || favorito || '|' || activo || '|' || descripcion || '|' || "
      "fuente_rating FROM medios WHERE slug = '" + slug + "'");
}

class MedioCommandsTest : public ::testing::Test {
 protected:
  // The state is pointed at the fixture database before anything runs. "dos" is a control row that
  // each test checks is left exactly as it was.
  MedioCommandsTest() {
    state_.db_path = db_.db();
    db_.add_medio("uno", "Diario Uno");
    db_.add_medio("dos", "Diario Dos");
  }

  StorageFixture db_;
  AppState state_;
};

TEST_F(MedioCommandsTest, EditWritesExactlyTheSixColumnsAsReceived) {
  const std::string before = row_of(db_, "uno");
  const std::string other = row_of(db_, "dos");
  // The object form of the input. The values are stored as sent: " derecha " keeps its blanks,
  // "Mixta" keeps its capital, and "cualquiera" is accepted. The extra "nombre" key is ignored, so
  // the name column stays unchanged.
  auto answer = run_command(state_, "editar_medio",
                            Json{{"input",
                                  {{"slug", "uno"},
                                   {"sesgo", " derecha "},
                                   {"factualidad", "Mixta"},
                                   {"propiedad", "cualquiera"},
                                   {"propietario", "Grupo Ñandú"},
                                   {"suscrito", true},
                                   {"activo", false},
                                   {"nombre", "ignored"}}}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  std::string expected = before;
  // The expected row is made by text substitution on the row before the command. The "from"
  // strings are the defaults written by add_medio. The flags change from 0,0,0,1 to 0,1,0,0:
  // suscrito goes on and activo goes off.
  const std::pair<std::string, std::string> changes[] = {
      {"|centro|alta|independiente|Dueño|", "| derecha |Mixta|cualquiera|Grupo Ñandú|"},
      {"|0|0|0|1|Desc|", "|0|1|0|0|Desc|"},  // paywall, subscribed, favourite, active
  };
  for (const auto& [from, to] : changes) {
    // This fails loudly if the fixture's defaults ever stop matching, so the comparison below can
    // never pass by accident.
    ASSERT_NE(expected.find(from), std::string::npos) << expected;
    expected.replace(expected.find(from), from.size(), to);
  }
  EXPECT_EQ(row_of(db_, "uno"), expected);
  EXPECT_EQ(row_of(db_, "dos"), other);

  // The same record as an array of its seven values.
  answer = run_command(state_, "editar_medio",
                       Json{{"input", {"uno", "centro", "alta", "independiente", "Dueño", false, true}}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(row_of(db_, "uno"), before);
}

// Argument errors are answered with the parser's exact text. An unknown slug such as "nadie" is
// not an error: the command succeeds with "null" and changes nothing.
TEST_F(MedioCommandsTest, BadArgumentsAndUnknownSlugsChangeNothing) {
  const std::string before = row_of(db_, "uno");
  const struct {
    std::string command;
    Json args;
    std::string answer;  // the error text, or "null"
  } cases[] = {
      {"editar_medio",
       {{"input",
         {{"slug", "uno"}, {"sesgo", "x"}, {"factualidad", "x"}, {"propiedad", "x"}, {"propietario", "x"},
          {"suscrito", true}}}},
       "invalid args `input` for command `editar_medio`: missing field `activo`"},
      {"editar_medio",
       {{"input", {"uno", "x", "x", "x", "x", true}}},
       "invalid args `input` for command `editar_medio`: invalid length 6, expected struct EditarMedioInput with 7 "
       "elements"},
      {"editar_medio",
       {{"input",
         {{"slug", "nadie"}, {"sesgo", "x"}, {"factualidad", "x"}, {"propiedad", "x"}, {"propietario", "x"},
          {"suscrito", true}, {"activo", false}}}},
       "null"},
      {"toggle_favorito", {{"slug", "uno"}},
       "invalid args `favorito` for command `toggle_favorito`: command toggle_favorito missing required key favorito"},
      {"toggle_favorito", {{"slug", "nadie"}, {"favorito", true}}, "null"},
      {"toggle_suscripcion", {{"slug", "nadie"}, {"suscrito", true}}, "null"},
      {"eliminar_medio", {{"slug", "nadie"}}, "null"},
      {"eliminar_medio", {{"slug", 5}}, "invalid args `slug` for command `eliminar_medio`: invalid type: integer `5`, "
                                        "expected a string"},
  };
  for (const auto& c : cases) {
    auto answer = run_command(state_, c.command, c.args);
    // A case counts as a success exactly when its expected answer is "null".
    EXPECT_EQ(answer.ok, c.answer == "null") << c.command << " " << c.args.dump();
    EXPECT_EQ(answer.payload, c.answer) << c.command << " " << c.args.dump();
  }
  EXPECT_EQ(row_of(db_, "uno"), before);
  // The count stays at 2, which shows that removing "nadie" deleted no outlet.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM medios"), 2);
}

TEST_F(MedioCommandsTest, TogglesSetOneFlagOfOneOutlet) {
  const struct {
    std::string command;
    std::string key;
    std::string column;
  } cases[] = {{"toggle_favorito", "favorito", "favorito"}, {"toggle_suscripcion", "suscrito", "suscrito"}};
  for (const auto& c : cases) {
    // The value goes true, false, then true again. This shows the command writes the value it is
    // given rather than flipping the current one, and it checks each step against the untouched
    // "dos" row.
    for (bool value : {true, false, true}) {
      const std::string other = row_of(db_, "dos");
      auto answer = run_command(state_, c.command, Json{{"slug", "uno"}, {c.key, value}});
      ASSERT_TRUE(answer.ok) << answer.payload;
      EXPECT_EQ(answer.payload, "null");
      EXPECT_EQ(db_.count("SELECT " + c.column + " FROM medios WHERE slug = 'uno'"), value ? 1 : 0) << c.command;
      EXPECT_EQ(row_of(db_, "dos"), other);
    }
  }
}

TEST_F(MedioCommandsTest, RemovingDeletesTheArticlesAndRegroupsTheRest) {
  const int64_t now = unix_now();
  // "uno" gets 50 articles one second apart and at least an hour old, and "dos" gets one. The
  // assertion below requires the regrouping to make more than one story before the removal.
  for (int i = 0; i < 50; ++i) db_.add_articulo("u" + std::to_string(i), "uno", now - 3600 - i);
  db_.add_articulo("d1", "dos", now - 7200);
  db_.exec("INSERT INTO lecturas (medio_slug, sesgo, articulo_url, leido_ts) VALUES ('uno', 'centro', 'u', 1)");
  ASSERT_TRUE(recluster_historias(db_.db()).ok());
  ASSERT_GT(db_.count("SELECT COUNT(*) FROM historias"), 1);

  auto answer = run_command(state_, "eliminar_medio", Json{{"slug", "uno"}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(answer.payload, "null");
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos WHERE medio_slug = 'uno'"), 0);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM medios WHERE slug = 'uno'"), 0);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos"), 1);
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM historias"), 1);  // only the other outlet's story is left
  // Reading rows name their outlet only by its slug and are not deleted with it.
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM lecturas"), 1);   // the reading diet keeps its rows

  // An outlet without articles is removed and the stories are regrouped all the same.
  db_.exec("DELETE FROM historias");
  answer = run_command(state_, "eliminar_medio", Json{{"slug", "nadie"}});
  ASSERT_TRUE(answer.ok) << answer.payload;
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM historias"), 1);
}

TEST_F(MedioCommandsTest, RemovalIsAllOrNothingAndARegroupingFailureIsAnswered) {
  db_.add_articulo("u1", "uno", unix_now() - 3600);
  // The trigger aborts any delete on medios. The article was deleted earlier in the same command,
  // and it is still present afterwards, so both deletions share one transaction that the abort
  // rolls back.
  db_.exec("CREATE TRIGGER keep_uno BEFORE DELETE ON medios BEGIN SELECT RAISE(ABORT, 'bloqueado'); END");
  auto refused = run_command(state_, "eliminar_medio", Json{{"slug", "uno"}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.payload, "bloqueado");
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos WHERE medio_slug = 'uno'"), 1);  // rolled back

  // With historias gone, the deletion commits and then the regrouping fails. The command answers
  // with the SQLite error while the outlet and its article stay deleted.
  db_.exec("DROP TRIGGER keep_uno; DROP TABLE historias");
  auto regroup_failed = run_command(state_, "eliminar_medio", Json{{"slug", "uno"}});
  EXPECT_FALSE(regroup_failed.ok);
  EXPECT_EQ(regroup_failed.payload, "no such table: historias");
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM medios WHERE slug = 'uno'"), 0);  // the deletion stays
  EXPECT_EQ(db_.count("SELECT COUNT(*) FROM articulos"), 0);
}

}  // namespace
}  // namespace zelvra
