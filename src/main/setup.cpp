#include "main/setup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "main/catalogue.h"
#include "storage/legacy_copy.h"
#include "core/records_json.h"
#include "storage/schema.h"
#include "platform/folders.h"

namespace zelvra {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSetupFailed = "No se pudo inicializar SQLite";

Error fatal(std::string_view step_message) {
  std::string text(kSetupFailed);
  text += ": \"";
  text += step_message;
  text += '"';
  return Error{std::move(text)};
}

constexpr const char* kInsertMedio =
    "INSERT OR IGNORE INTO medios (slug, nombre, siglas, pais, region, subregion, idioma, formato, "
    "sesgo, factualidad, propiedad, propietario, sitio_web, rss_urls_json, youtube_channel_id, "
    "redes_json, tiene_paywall, suscrito, favorito, activo, descripcion, fuente_rating) VALUES "
    "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
    "?21, ?22)";

Status insert_medio_row(Connection& conn, const Medio& m, const std::string& feeds_json) {
  Result<Statement> st = conn.prepare(kInsertMedio);
  if (!st) return Error{st.error()};
  const std::string redes = redes_json(m.redes);
  const std::string_view texts_before_feeds[] = {m.slug, m.nombre, m.siglas, m.pais, m.region,
                                                 m.subregion, m.idioma, m.formato, m.sesgo,
                                                 m.factualidad, m.propiedad, m.propietario,
                                                 m.sitio_web};
  int index = 1;
  for (std::string_view text : texts_before_feeds) {
    if (Status s = st->bind_text(index++, text); !s) return s;
  }
  Status bound[] = {
      st->bind_text(14, feeds_json),
      st->bind_optional_text(15, m.youtube_channel_id),
      st->bind_text(16, redes),
      st->bind_flag(17, m.tiene_paywall),
      st->bind_flag(18, m.suscrito),
      st->bind_flag(19, m.favorito),
      st->bind_flag(20, m.activo),
      st->bind_text(21, m.descripcion),
      st->bind_text(22, m.fuente_rating),
  };
  for (Status& s : bound) {
    if (!s) return s;
  }
  return st->run();
}

// Runs a statement whose failure the caller ignores.
void run_ignoring(Connection& conn, std::string_view sql, std::initializer_list<std::string_view> params) {
  Result<Statement> st = conn.prepare(sql);
  if (!st) return;
  int index = 1;
  for (std::string_view p : params) {
    if (!st->bind_text(index++, p)) return;
  }
  (void)st->run();
}

int64_t count_or_zero(Connection& conn, std::string_view sql) {
  Result<Statement> st = conn.prepare(sql);
  if (!st) return 0;
  Result<bool> row = st->step();
  if (!row || !*row) return 0;
  Result<int64_t> n = st->integer(0);
  return n ? *n : 0;
}

}  // namespace

Status insert_medio(Connection& conn, const Medio& m) {
  return insert_medio_row(conn, m, string_list_json(m.rss_urls));
}

Status seed_medios(Connection& conn) {
  for (const Medio& m : builtin_medios()) {
    const std::string feeds_json = string_list_json(m.rss_urls);
    if (Status s = insert_medio_row(conn, m, feeds_json); !s) {
      return Error{"Error insertando catálogo: " + s.error()};
    }
    run_ignoring(conn, "UPDATE medios SET subregion = ?1 WHERE slug = ?2", {m.subregion, m.slug});
    if (m.slug == "emol") {
      run_ignoring(conn, "UPDATE medios SET nombre = 'Emol', tiene_paywall = 0 WHERE slug = 'emol'", {});
    }
    if (m.slug == "radio-sago" || m.slug == "el-boyaldia") {
      run_ignoring(conn, "UPDATE medios SET rss_urls_json = ?1 WHERE slug = ?2", {feeds_json, m.slug});
    }
  }
  return {};
}

void seed_favoritos(Connection& conn) {
  const int64_t favourites = count_or_zero(conn, "SELECT COUNT(*) FROM medios WHERE favorito = 1");
  const int64_t marker =
      count_or_zero(conn, "SELECT COUNT(*) FROM ajustes WHERE clave = 'favs_seeded_v1'");
  if (favourites != 0 || marker != 0) return;
  for (std::string_view slug : kDefaultFavourites) {
    run_ignoring(conn, "UPDATE medios SET favorito = 1 WHERE slug = ?1", {slug});
  }
  run_ignoring(conn, "INSERT OR REPLACE INTO ajustes (clave, valor) VALUES ('favs_seeded_v1', '1')", {});
}

Result<AppState> prepare_database(const fs::path& data_dir) {
  std::error_code ec;
  fs::create_directories(data_dir, ec);
  if (ec) return fatal("Error creando directorio: " + ec.message());

  const fs::path db_path = data_dir / kDbFileName;
  migrate_legacy_db(data_dir, db_path);

  {
    Result<Connection> conn = open_db(db_path);
    if (!conn) return fatal(conn.error());
    if (Status s = apply_schema(*conn); !s) return fatal("Error en migración SQLite: " + s.error());
  }
  {
    Result<Connection> conn = open_db(db_path);
    if (!conn) return fatal(conn.error());
    if (Status s = seed_medios(*conn); !s) return fatal(s.error());
    seed_favoritos(*conn);
  }
  return AppState{db_path};
}

AppState setup_app() {
  Result<fs::path> data_dir = resolve_data_dir(process_env());
  if (!data_dir) end_setup(data_dir.error());
  Result<AppState> state = prepare_database(*data_dir);
  if (!state) end_setup(state.error());
  return std::move(*state);
}

void end_setup(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(1);  // no static destructors while the event loop and workers may still run
}

}  // namespace zelvra
