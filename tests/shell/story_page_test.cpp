// A story opened from the home page in the real shell, on a seeded database: the page router
// follows the card's link inside the app's own scheme and the story page shows its coverage; its
// picture card downloads into the download folder.
#include <fstream>
#include <iterator>
#include <string>

#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"
#include "main/setup.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

Medio outlet(const std::string& slug, const std::string& nombre, const std::string& sesgo, const std::string& formato) {
  Medio m;
  m.slug = slug;
  m.nombre = nombre;
  m.siglas = nombre.substr(0, 2);
  m.pais = "Chile";
  m.region = "chile";
  m.subregion = "sur";
  m.idioma = "es";
  m.formato = formato;
  m.sesgo = sesgo;
  m.factualidad = "alta";
  m.propiedad = "independiente";
  m.propietario = "Dueño de " + nombre;
  m.sitio_web = "https://" + slug + ".example";
  m.rss_urls = {"https://" + slug + ".example/feed"};
  m.activo = true;
  m.descripcion = "Un medio del sur.";
  m.fuente_rating = "Catálogo";
  return m;
}

// Page-side helper: waits up to a minute for `find` to return something.
const std::string kUntil = R"(
    const until = async (find) => {
      const deadline = Date.now() + 60000;
      while (Date.now() < deadline) {
        const found = find();
        if (found) return found;
        await new Promise((r) => setTimeout(r, 100));
      }
      return null;
    };)";

// Fixture that builds its own database rather than using the harness's seeding. It then starts the
// shell with the real dispatcher behind the page's commands.
class StoryPageTest : public ShellTest {
 protected:
  void start_on_seeded_database() {
    // `temp_` comes from `ShellTest`, so each test gets a fresh database file.
    state_.db_path = temp_ / "zelvra.db";
    auto conn = open_db(state_.db_path);
    ASSERT_TRUE(conn.ok());
    ASSERT_TRUE(apply_schema(*conn).ok());
    // Three formats at three different biases. The story page's bias section can then split the
    // coverage into thirds.
    for (const Medio& m : {outlet("diario-sur", "Diario del Sur", "izquierda", "prensa"),
                           outlet("radio-lagos", "Radio Los Lagos", "centro", "radio"),
                           outlet("canal-austral", "Canal Austral", "derecha", "tv")}) {
      ASSERT_TRUE(insert_medio(*conn, m).ok());
    }
    // Two stories of the south, the first covered across the spectrum; a sync that just ended, so
    // the pages start no sync of their own.
    ASSERT_TRUE(conn->exec(R"sql(
      INSERT INTO articulos (id, medio_slug, titulo, bajada, url, publicado_ts, capturado_ts, historia_id) VALUES
        ('00000000000000a1', 'diario-sur', 'Puerto Montt estrena su nuevo hospital regional', 'Abre en marzo.',
         'https://diario-sur.example/1', strftime('%s','now') - 600, strftime('%s','now'), 'h-00000000000a'),
        ('00000000000000a2', 'radio-lagos', 'Nuevo hospital de Puerto Montt abre sus puertas', '',
         'https://radio-lagos.example/2', strftime('%s','now') - 1200, strftime('%s','now'), 'h-00000000000a'),
        ('00000000000000a3', 'canal-austral', 'Hospital regional: los costos de la obra', '',
         'https://canal-austral.example/3', strftime('%s','now') - 1800, strftime('%s','now'), 'h-00000000000a'),
        ('00000000000000b1', 'radio-lagos', 'Lluvias cortan la ruta a Chiloé', '',
         'https://radio-lagos.example/4', strftime('%s','now') - 2400, strftime('%s','now'), 'h-00000000000b');
      INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, subregion, actualizado_ts,
        publicado_ts, articulos_count, medios_count, timeline_json) VALUES
        ('h-00000000000a', 'Puerto Montt estrena su nuevo hospital regional', 'Abre en marzo.',
         'Tres medios del sur cubren la apertura.', 'Salud', 'chile', 'sur', strftime('%s','now') - 600,
         strftime('%s','now') - 1800, 3, 3, '[0,0,0,0,0,0,0,0,0,0,1,2]'),
        ('h-00000000000b', 'Lluvias cortan la ruta a Chiloé', 'Ruta cortada.', 'Un medio.', 'Sociedad', 'chile',
         'sur', strftime('%s','now') - 2400, strftime('%s','now') - 2400, 1, 1, '[0,0,0,0,0,0,0,0,0,0,0,1]');
      INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', CAST(strftime('%s','now') AS TEXT));
    )sql").ok());
    // Each page command goes to `dispatch_command` over `state_`. The reply is moved in so the
    // dispatcher can answer when it finishes.
    start([this](std::string_view name, const nlohmann::json& args, Reply reply) {
      return dispatch_command(state_, name, args, std::move(reply));
    });
  }

  AppState state_;
};

// Starts on the home page and clicks the lead card's title. It then waits until the bias section
// has its stats before reading the story page.
TEST_F(StoryPageTest, StoryOpenedFromTheHomePageShowsItsCoverage) {
  start_on_seeded_database();
  // `kUntil` is prepended so the script can poll with `until`. A missing element yields an `error`
  // object with the page text instead of a throw.
  const auto seen = run_script(kUntil + R"(
    const texts = (sel) => [...document.querySelectorAll(sel)].map((e) => e.textContent);
    const link = await until(() => document.querySelector('.story-card.lead .story-title a'));
    if (!link) return { error: 'home page', text: document.body.innerText.slice(0, 1500) };
    window.__sameDocument = true;
    link.click();
    const bias = await until(() => {
      const s = document.querySelector('section#sesgo');
      return s && s.querySelectorAll('.stat').length ? s : null;
    });
    if (!bias) return { error: 'story page', url: location.href, text: document.body.innerText.slice(0, 1500) };
    return {
      address: location.pathname + location.search,
      sameDocument: window.__sameDocument === true,
      kept: sessionStorage.getItem('mirvale-last-story'),
      title: document.querySelector('h1.detail-title').textContent,
      outlets: texts('.detail-outlets-box .outlet-chip'),
      coverage: texts('section#cobertura .stat'),
      bars: document.querySelectorAll('section#cobertura .chart-col').length,
      lastBar: document.querySelector('section#cobertura .chart-col:last-child').getAttribute('title'),
      bias: texts('section#sesgo .stat'),
      owners: texts('section#propiedad tbody tr'),
      related: texts('.related .story-title'),
    };)");
  ASSERT_FALSE(seen.contains("error")) << seen.dump(2);
  EXPECT_EQ(seen.at("address"), "/historia/?id=h-00000000000a");
  // The flag set on `window` before the click survives only if the router changed pages without a
  // fresh document load.
  EXPECT_EQ(seen.at("sameDocument"), true);
  // The opened story's id is kept in `sessionStorage` under this key.
  EXPECT_EQ(seen.at("kept"), "h-00000000000a");
  // The title's text includes the trailing arrow of its outside link.
  EXPECT_EQ(seen.at("title"), "Puerto Montt estrena su nuevo hospital regional↗");
  EXPECT_EQ(seen.at("outlets"), nlohmann::json({"Diario del Sur · Izq.", "Radio Los Lagos · Centro", "Canal Austral · Der."}));
  // `textContent` joins each stat's number and label with no space, giving for example "3" and
  // "Artículos / Videos".
  EXPECT_EQ(seen.at("coverage"),
            nlohmann::json({"3Artículos / Videos", "3Medios distintos", "3Redacción propia", "0Cables de agencia"}));
  // One bar per entry of the story's twelve-entry `timeline_json`.
  EXPECT_EQ(seen.at("bars"), 12);
  // The last bar is the latest slot. Its value of 2 in `timeline_json` becomes this tooltip.
  EXPECT_EQ(seen.at("lastBar"), "ahora: 2 publicaciones");
  // Each of the three outlets covers one bias. Each bias gets one of three, shown as 33%, so the
  // shares need not add to 100.
  EXPECT_EQ(seen.at("bias"), nlohmann::json({"33%Izquierda", "33%Centro", "33%Derecha"}));
  EXPECT_EQ(seen.at("owners").size(), 3u);
  // Only the other seeded story is listed as related, not the one on screen.
  EXPECT_EQ(seen.at("related"), nlohmann::json({"Lluvias cortan la ruta a Chiloé"}));
}

// The bytes of a file; empty when it cannot be read.
std::string file_bytes(const std::filesystem::path& path) {
  // A stream that fails to open yields no characters, so the range below is empty and the result
  // is "".
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads four bytes starting at `at` as an unsigned big-endian number. The caller must make sure
// `at + 4` is within `bytes`. For example, bytes 00 00 04 B0 give 1200.
std::uint32_t big_endian_at(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// An older card already has the download's file name. The new card must land under a numbered name
// and leave the old one untouched.
TEST_F(StoryPageTest, PictureCardIsSavedBesideAnEarlierOne) {
  const std::string earlier = "una tarjeta anterior";
  std::filesystem::create_directories(downloads());
  // Written before the shell starts, so the name is taken before any download is saved.
  std::ofstream(downloads() / "zelvra-h-00000000000a.png") << earlier;
  start_on_seeded_database();
  bool navigated = false;
  // `loads_after` runs the lambda and waits for the resulting load of the main window. `navigated`
  // records whether the registry accepted the address.
  ASSERT_TRUE(loads_after(app_->main_label(), [&] {
    navigated = app_->windows().navigate(app_->main_label(), "zelvra://localhost/historia/?id=h-00000000000a");
  }));
  ASSERT_TRUE(navigated);
  const auto clicked = run_script(kUntil + R"(
    const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.includes(text));
    // Until the page has come to life a click on "Compartir" does nothing: click until the dialog opens.
    const download = await until(() => {
      const b = button('Descargar tarjeta PNG');
      if (!b) button('📤 Compartir')?.click();
      return b && !b.disabled ? b : null;
    });
    if (!download) return { error: 'share dialog', text: document.body.innerText.slice(0, 1500) };
    download.click();
    return { address: location.pathname + location.search };)");
  ASSERT_FALSE(clicked.contains("error")) << clicked.dump(2);

  // The taken name gets " (1)" inserted before the extension.
  const auto saved = downloads() / "zelvra-h-00000000000a (1).png";
  const std::string iend("IEND\xae\x42\x60\x82", 8);
  std::string png;
  // The download may be read before it is fully written, so this polls until the file ends with
  // the PNG end chunk. The size above 33 (an 8-byte signature plus a 25-byte IHDR chunk) also
  // keeps the tail compare and the header reads below in range.
  ASSERT_TRUE(pump_until([&] {
    png = file_bytes(saved);
    return png.size() > 33 && png.compare(png.size() - iend.size(), iend.size(), iend) == 0;
  })) << "no complete picture in " << saved << " (" << png.size() << " bytes)";
  // The standard PNG signature. The first chunk type, at offset 12 after the signature and the
  // 4-byte length, must be IHDR.
  ASSERT_EQ(png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)), 0);
  ASSERT_EQ(png.compare(12, 4, "IHDR"), 0);
  // IHDR stores width at offset 16 and height at offset 20, so the card is 1200 by 675 pixels.
  EXPECT_EQ(big_endian_at(png, 16), 1200u);
  EXPECT_EQ(big_endian_at(png, 20), 675u);
  EXPECT_EQ(file_bytes(downloads() / "zelvra-h-00000000000a.png"), earlier);
  // The page stays where it was: the picture was saved, not shown.
  EXPECT_EQ(clicked.at("address"), "/historia/?id=h-00000000000a");
  // Asked again after the download finished, so a late navigation to the picture would show here.
  EXPECT_EQ(run_script("return location.pathname + location.search;"), "/historia/?id=h-00000000000a");
}

}  // namespace
}  // namespace zelvra::testing
