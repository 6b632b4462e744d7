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
#include "platform/unique_fd.h"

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

// Makes one of the database's files private to us: when absent and `create` is set, it is made
// empty with mode 0600 (SQLite gives its -wal and -shm the mode of the main file, and takes an
// empty file for a new database); one that exists must be ours and, when it is a regular file, is
// set to 0600 without following a link. A link or folder of ours is left as it is, for the open
// to use or refuse as it always has.
Status protect_db_file(const fs::path& file, bool create) {
  const auto failed = [&file](std::string_view what) {
    const int err = errno;
    return Error{std::string(what) + " " + file.string() + ": " + std::strerror(err)};
  };
  struct stat st {};
  if (::lstat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return failed("No se pudo leer");
    if (!create) return {};
    UniqueFd fd(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd || ::fchmod(fd.get(), 0600) != 0) return failed("No se pudo crear");
    return {};
  }
  if (st.st_uid != ::geteuid()) return Error{"La base de datos pertenece a otro usuario: " + file.string()};
  if (!S_ISREG(st.st_mode) || (st.st_mode & 07777) == 0600) return {};
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || ::fchmod(fd.get(), 0600) != 0) return failed("No se pudo proteger");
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
  if (Status s = ensure_private_dir(data_dir); !s) return fatal(std::string(kFolderFailed) + s.error());

  const fs::path db_path = data_dir / kDbFileName;
  migrate_legacy_db(data_dir, db_path);
  for (std::string_view suffix : {"", "-wal", "-shm"}) {
    if (Status s = protect_db_file(db_path.string() + std::string(suffix), suffix.empty()); !s) return fatal(s.error());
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
  (void)ensure_private_dir(config_dir);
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
