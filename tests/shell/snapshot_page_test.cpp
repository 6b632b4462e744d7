// The snapshot as the pages receive it: from the page, through the real shell and the command
// dispatcher, out of a real database.
#include <string>

#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

// Fixture for reading the snapshot through the real shell. The dispatcher reads from `state_`,
// which is seeded before each test talks to the page.
class SnapshotPageTest : public ShellTest {
 protected:
  void start_on_database() {
    // Seeds one outlet, one article, the story that article belongs to, and one reading. The
    // outlet name and the headline carry a quote, an ñ and a closing script tag, and the
    // expectations below require the page to receive them unchanged. The seed SQL writes no
    // `ajustes` row.
    start_on_seeded_database(state_, R"sql(
      INSERT INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, sesgo, factualidad,
        propiedad, propietario, sitio_web, rss_urls_json, youtube_channel_id, redes_json, tiene_paywall, suscrito,
        favorito, activo, descripcion, fuente_rating)
      VALUES ('el-diario', 'El "Diario" ñ', 'ED', 'Chile', 'chile', 'nacional', 'es', 'prensa', 'centro', 'alta',
        'independiente', 'Dueño', 'https://diario.example', '["https://diario.example/feed"]', NULL,
        '{"x":null,"instagram":null,"youtube":null,"bluesky":null}', 0, 0, 1, 1, 'Un diario.', 'Catálogo');
      INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, historia_id)
        VALUES ('0123456789abcdef', 'el-diario', 'Titular </script> "citado"', '', 'https://diario.example/1',
                strftime('%s','now'), strftime('%s','now'), 'h-000000000001');
      INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, publicado_ts,
        articulos_count, medios_count, timeline_json)
        VALUES ('h-000000000001', 'Titular', 'E', 'R', 'Política', 'chile', strftime('%s','now'), 0, 1, 1,
                '[0,0,0,0,0,0,0,0,0,0,0,1]');
      INSERT INTO lecturas (medio_slug, sesgo, articulo_url, leido_ts)
        VALUES ('el-diario', 'centro', 'https://diario.example/1', strftime('%s','now'));
    )sql");
  }

  AppState state_;
};

// The script reads fields straight off the object the page gets from `invoke`. So a rename or
// reorder in the snapshot shows up here.
TEST_F(SnapshotPageTest, PageReceivesTheSnapshotInKeyOrder) {
  start_on_database();
  const auto seen = run_script(R"(
    const s = await window.__ZELVRA__.invoke('get_snapshot', {});
    return {
      keys: Object.keys(s),
      dieta: Object.keys(s.dieta),
      medio: s.medios[0].nombre,
      hoy: s.medios[0].articulos_hoy,
      titular: s.historias[0].titulares[0].texto,
      fuentes: s.historias[0].fuentes,
      top: s.dieta.medios_top,
      ajustes: s.ajustes.active_regions,
      kb: typeof s.db_size_kb,
    };)");
  // `Object.keys` lists string keys in insertion order. That makes this check pin the order in
  // which the snapshot's fields were written, not just their presence.
  EXPECT_EQ(seen.at("keys"), nlohmann::json({"historias", "medios", "ajustes", "dieta", "db_size_kb", "sincronizando"}));
  EXPECT_EQ(seen.at("dieta"), nlohmann::json({"total_lecturas", "izquierda", "centro_izquierda", "centro",
                                              "centro_derecha", "derecha", "medios_top"}));
  EXPECT_EQ(seen.at("medio"), "El \"Diario\" ñ");
  // One article, because the only article was stamped with `strftime('%s','now')` and so counts as
  // today's.
  EXPECT_EQ(seen.at("hoy"), 1);
  EXPECT_EQ(seen.at("titular"), "Titular </script> \"citado\"");
  EXPECT_EQ(seen.at("fuentes"), nlohmann::json({"el-diario"}));
  // Each `medios_top` entry is a triple of slug, name and reading count. The single `lecturas` row
  // gives a count of 1.
  EXPECT_EQ(seen.at("top"), nlohmann::json::parse(R"([["el-diario","El \"Diario\" ñ",1]])"));
  // The seed SQL sets no regions, yet these three arrive as `active_regions`.
  EXPECT_EQ(seen.at("ajustes"), nlohmann::json({"chile", "americas", "internacional"}));
  // The database size changes from run to run, so only its type is checked.
  EXPECT_EQ(seen.at("kb"), "number");
}

// Every failure reaches the page as a rejected call whose value is the error's text, word for
// word.
TEST_F(SnapshotPageTest, FailuresReachThePageAsTheirTexts) {
  start_on_database();
  // `retentionDays` must be an integer. A fractional 7.5 is refused before the command runs, and
  // the refusal names the argument, the command and the expected type.
  const auto bad_args = invoke("purge_now", {{"retentionDays", 7.5}});
  EXPECT_FALSE(bad_args.ok);
  EXPECT_EQ(bad_args.value,
            "invalid args `retentionDays` for command `purge_now`: invalid type: floating point `7.5`, expected i64");
  // Command lookup is case sensitive, so this capitalised name matches nothing.
  const auto unknown = invoke("Get_snapshot");
  EXPECT_FALSE(unknown.ok);
  EXPECT_EQ(unknown.value, "Command Get_snapshot not found");

  // Drops a table through a separate connection, so the next snapshot read fails inside the
  // database. The database's own message goes to the page.
  ASSERT_TRUE(open_db(state_.db_path)->exec("DROP TABLE ajustes").ok());
  const auto failed = invoke("get_snapshot");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.value, "no such table: ajustes");
}

}  // namespace
}  // namespace zelvra::testing
