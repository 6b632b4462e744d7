#include "main/setup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "main/catalogue.h"
#include "storage/legacy_copy.h"
#include "storage/medios_write.h"
#include "core/records_json.h"
#include "storage/schema.h"
#include "platform/folders.h"
#include "platform/opened_path.h"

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

Error file_failure(std::string_view what, const std::string& shown, int err) {
  return Error{std::string(what) + " " + shown + ": " + std::strerror(err)};
}

// Makes the database file private to us and answers where it really is (SQLite keeps its -wal and
// -shm beside that). Absent, it is made empty with mode 0600 (SQLite gives its -wal and -shm the
// mode of the main file, and takes an empty file for a new database); one that appears meanwhile is
// opened and checked like any other. One that exists, or what a link of ours at its path leads to,
// must be a regular file of ours, and is set to 0600 through the descriptor that was checked. A
// folder of ours at the path itself is left for the open to refuse, as it always was.
Result<fs::path> protect_db_file(const fs::path& file) {
  OpenedPath db = open_once(file, O_RDONLY, Links::FollowOurs);
  const bool absent = !db.fd && !db.link && db.error == ENOENT;
  if (absent) db = open_once(file, O_RDONLY | O_CREAT, Links::FollowOurs);
  if (auto refused = link_refusal(db)) return Error{std::move(*refused)};
  const std::string theirs = "La base de datos pertenece a otro usuario: " + db.shown;
  if (!db.fd) {
    if (db.seen && db.st.st_uid != ::geteuid()) return Error{theirs};
    return file_failure(absent ? "No se pudo crear" : "No se pudo leer", db.shown, db.error);
  }
  const bool regular = S_ISREG(db.st.st_mode);
  if (!regular && (db.link || !S_ISDIR(db.st.st_mode))) {
    return Error{"La base de datos no es un archivo normal: " + db.shown};
  }
  if (db.st.st_uid != ::geteuid()) return Error{theirs};
  if (!regular) return file;
  if ((db.st.st_mode & 07777) != 0600 && ::fchmod(db.fd.get(), 0600) != 0) {
    return file_failure("No se pudo proteger", db.shown, errno);
  }
  if (!db.link) return file;
  std::error_code ec;
  fs::path real = fs::canonical(file, ec);
  return ec ? file : real;
}

// A -wal or -shm that exists must be ours and, when it is a regular file, is set to 0600. A link is
// never followed: one of ours is left as it is, for the open to use or refuse as it always has.
Status protect_db_companion(const fs::path& file) {
  const OpenedPath companion = open_once(file, O_RDONLY, Links::Refuse);
  if (companion.seen && companion.st.st_uid != ::geteuid()) {
    return Error{"La base de datos pertenece a otro usuario: " + companion.shown};
  }
  if (!companion.fd) {
    if (companion.error == ENOENT || companion.link) return {};
    return file_failure("No se pudo leer", companion.shown, companion.error);
  }
  if (!S_ISREG(companion.st.st_mode) || (companion.st.st_mode & 07777) == 0600) return {};
  if (::fchmod(companion.fd.get(), 0600) != 0) return file_failure("No se pudo proteger", companion.shown, errno);
  return {};
}

}  // namespace

Status insert_medio(Connection& conn, const Medio& m) { return write_medio(conn, m, OnSlugConflict::Keep); }

Status seed_medios(Connection& conn) {
  for (const Medio& m : builtin_medios()) {
    if (Status s = insert_medio(conn, m); !s) {
      return Error{"Error insertando catálogo: " + s.error()};
    }
    run_ignoring(conn, "UPDATE medios SET subregion = ?1 WHERE slug = ?2", {m.subregion, m.slug});
    if (m.slug == "emol") {
      run_ignoring(conn, "UPDATE medios SET nombre = 'Emol', tiene_paywall = 0 WHERE slug = 'emol'", {});
    }
    if (m.slug == "radio-sago" || m.slug == "el-boyaldia") {
      run_ignoring(conn, "UPDATE medios SET rss_urls_json = ?1 WHERE slug = ?2", {string_list_json(m.rss_urls), m.slug});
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
  constexpr std::string_view kFolderFailed = "Error creando directorio: ";
  if (const fs::path parent = data_dir.parent_path(); !parent.empty()) {
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) return fatal(std::string(kFolderFailed) + "No se pudo crear " + parent.string() + ": " + ec.message());
  }
  if (Status s = ensure_private_dir(data_dir, Links::FollowOurs); !s) {
    return fatal(std::string(kFolderFailed) + s.error());
  }

  const fs::path db_path = data_dir / kDbFileName;
  migrate_legacy_db(data_dir, db_path);
  Result<fs::path> real_db = protect_db_file(db_path);
  if (!real_db) return fatal(real_db.error());
  for (std::string_view suffix : {"-wal", "-shm"}) {
    if (Status s = protect_db_companion(real_db->string() + std::string(suffix)); !s) return fatal(s.error());
  }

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

void prepare_config_folder(const fs::path& config_dir) {
  std::error_code ec;
  fs::create_directories(config_dir.parent_path(), ec);
  (void)ensure_private_dir(config_dir, Links::FollowOurs);
}

AppState setup_app() {
  const EnvLookup env = process_env();
  Result<fs::path> data_dir = resolve_data_dir(env);
  if (!data_dir) end_setup(data_dir.error());
  Result<AppState> state = prepare_database(*data_dir);
  if (!state) end_setup(state.error());
  if (Result<fs::path> config_dir = resolve_config_dir(env)) prepare_config_folder(*config_dir);
  return std::move(*state);
}

void end_setup(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(1);  // no static destructors while the event loop and workers may still run
}

}  // namespace zelvra
