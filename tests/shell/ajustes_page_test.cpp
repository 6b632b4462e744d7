// The settings page in the real shell: the user chooses a cloud provider, types a key and saves;
// the settings land in the database within their limits, the key only in protected form, and the
// next snapshot hands the page the same key back.
#include <ctime>
#include <optional>
#include <string>

#include "storage/ajustes.h"
#include "storage/app_state.h"
#include "storage/db.h"
#include "commands/dispatcher.h"
#include "storage/schema.h"
#include "shell_harness.h"

namespace zelvra::testing {
namespace {

// A distinctive key, so the stored value can be searched for it in clear text at the end.
constexpr const char* kClave = "sk-prueba-0123456789abcdef";

// The fixture's state_ points the shell at the seeded database, which stored() then reads
// directly.
class AjustesPageTest : public ShellTest {
 protected:
  // A database with one fresh story and a recent sync, so the pages start no sync of their own; it
  // has no outlets and the form calls no AI provider, so nothing leaves this machine.
  void start_on_database() {
    start_on_seeded_database(state_, R"sql(
      INSERT INTO historias (id, titulo, entradilla, resumen, categoria, region, actualizado_ts, publicado_ts,
        articulos_count, medios_count, timeline_json)
        VALUES ('h-000000000001', 'Titular', 'E', 'R', 'Política', 'chile', strftime('%s','now'), 0, 0, 0,
                '[0,0,0,0,0,0,0,0,0,0,0,1]');
      INSERT INTO ajustes (clave, valor) VALUES ('last_sync_ts', strftime('%s','now'));
    )sql");
  }

  // Reads one setting's raw stored text over its own connection, bypassing load_ajustes, so the
  // test sees the form the key is kept in; a failed step and a missing row both give nullopt.
  std::optional<std::string> stored(const std::string& clave) {
    auto conn = open_db(state_.db_path);
    if (!conn.ok()) return std::nullopt;
    auto st = conn->prepare("SELECT valor FROM ajustes WHERE clave = ?1");
    if (!st.ok() || !st->bind_text(1, clave).ok()) return std::nullopt;
    auto row = st->step();
    if (!row.ok() || !*row) return std::nullopt;
    auto v = st->text(0);
    if (!v.ok()) return std::nullopt;
    return *v;
  }

  AppState state_;
};

// Stored values are checked only after the page shows the saved status and the reloaded form, so
// the save has reached the database by then.
TEST_F(AjustesPageTest, SavesTheFormAndKeepsTheKeyProtected) {
  start_on_database();

  // The store command answers for the settings the program started with.
  const auto snapshot = invoke("get_snapshot");
  ASSERT_TRUE(snapshot.ok) << snapshot.value.dump();
  // Saving the unchanged start-up settings must succeed before the form is exercised.
  const auto probe = invoke("save_ajustes", {{"ajustes", snapshot.value.at("ajustes")}});
  ASSERT_TRUE(probe.ok) << probe.value.dump();

  // wait polls its test every 50 ms for up to 30 seconds and throws naming what it sought; type
  // sets the value through the HTMLInputElement prototype's setter and then fires a bubbling input
  // event, so the page's input listeners see the change.
  const std::string script = std::string(R"(
    const clave = ')") + kClave + R"(';
    const wait = async (what, test) => {
      const deadline = Date.now() + 30000;
      while (Date.now() < deadline) {
        const found = test();
        if (found) return found;
        await new Promise((r) => setTimeout(r, 50));
      }
      throw new Error('not found: ' + what);
    };
    const type = (input, value) => {
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      setter.call(input, value);
      input.dispatchEvent(new Event('input', { bubbles: true }));
    };
    const button = (text) => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === text);

    // Through the footer, as a user would, so the shared state stays as it is.
    const link = await wait('footer link', () => [...document.querySelectorAll('a')].find((a) => a.textContent === 'Ajustes e IA'));
    link.click();
    await wait('settings page', () => document.body.innerText.includes('Base local actual:'));
    const card = await wait('DeepSeek card', () =>
      [...document.querySelectorAll('.provider-card')].find((c) => c.querySelector('strong').textContent === 'DeepSeek'));
    card.click();
    type(await wait('key field', () => document.getElementById('ajustes-clave')), clave);
    type(document.getElementById('ajustes-retencion'), '45');
    const entry = document.querySelector('input[aria-label="Sitio para la lista blanca"]');
    type(entry, 'https://www.Emol.com/portada');
    button('+ Permitir sitio').click();
    await wait('whitelist chip', () => button('emol.com ✕'));
    const americas = button('🌎 Américas');
    americas.click();
    await wait('form state', () => card.getAttribute('aria-pressed') === 'true' && americas.getAttribute('aria-pressed') === 'false');
    button('💾 Guardar ajustes').click();
    await wait('saved status', () => document.body.innerText.includes('Guardado y activo: DeepSeek (deepseek-chat).'));
    // The reload after saving refilled the form from the database, the retention within its limit.
    await wait('reloaded form', () => document.getElementById('ajustes-retencion').value === '30');
    return { key: document.getElementById('ajustes-clave').value, provider: card.getAttribute('aria-pressed') };)";
  const auto seen = run_script(script);
  // The key field, refilled from the database after saving, shows the key in clear again.
  EXPECT_EQ(seen.at("key"), kClave);
  EXPECT_EQ(seen.at("provider"), "true");

  EXPECT_EQ(stored("ai_provider"), "deepseek");
  EXPECT_EQ(stored("ai_model"), "deepseek-chat");
  // The typed 45 comes back as 30, the retention's limit.
  EXPECT_EQ(stored("retention_days"), "30");
  EXPECT_EQ(stored("adblock_whitelist"), R"(["emol.com"])");
  // With Américas turned off, only these two regions remain active.
  EXPECT_EQ(stored("active_regions"), R"(["chile","internacional"])");

  // The raw stored key must be present but must not contain the clear key, while load_ajustes must
  // still return the clear key, so the protection is undone on read.
  const auto key = stored("ai_api_key");
  ASSERT_TRUE(key.has_value());
  EXPECT_FALSE(key->empty());
  EXPECT_EQ(key->find(kClave), std::string::npos) << "the key is stored in clear";
  auto loaded = load_ajustes(state_.db_path);
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(loaded->ai_api_key, kClave);
  EXPECT_EQ(loaded->ai_provider, "deepseek");
}

}  // namespace
}  // namespace zelvra::testing
