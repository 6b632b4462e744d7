// Start-up set-up: runs once per start, before any command is dispatched, and leaves behind a
// database with the full schema, every catalogue outlet and, on the first start, the default
// favourites.
//
// prepare_database does the work for an already resolved data folder, in order:
//   1. create the folder's missing parents, then the folder itself as a private one (0700; see
//      ensure_private_dir: an open folder of ours is closed, another user's is refused; a link of
//      ours to a folder of ours, for data moved elsewhere and linked back, is followed and the
//      folder it leads to is made 0700; any other link is refused);
//   2. when zelvra.db does not exist, copy mirvale.db from the sibling folder com.mirvale.noticias
//      (errors ignored; see legacy_copy.h);
//   3. make zelvra.db private, checking and changing what one descriptor refers to: created empty
//      with mode 0600 when absent (its -wal and -shm then take that mode from it; one that appears
//      meanwhile is checked like any other), or set to 0600 when it is a regular file of ours or a
//      link of ours to one (then followed). Another user's file or link, a link that leads nowhere
//      or to anything but a regular file, and a fifo or device are refused at once. The existing
//      -wal and -shm beside the file it really is must be ours and are set to 0600 without
//      following a link;
//   4. open the database, run the schema (fatal on failure) and the column migrations (ignored);
//   5. seed the catalogue with insert-if-absent (an insert failure is fatal), then rewrite every
//      catalogue subregion and the fixed corrections (ignored on failure);
//   6. mark the default favourites once (ignored on failure).
// It answers the AppState, or the fatal text the program ends with:
//   No se pudo inicializar SQLite: "<step message>"
// where the step message is "Error creando directorio: " and the text of ensure_private_dir,
// "La base de datos pertenece a otro usuario: <file>", "La base de datos no es un archivo normal:
// <file>", "El enlace pertenece a otro usuario: <file>", "El enlace apunta a algo que no existe:
// <file>", "No se pudo leer|crear|proteger <file>: ...", "SQLite open error: ...", "Error en
// migración SQLite: ..." or "Error insertando catálogo: ..."; <file> is "<path> -> <where it
// leads>" for a link.
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "storage/app_state.h"
#include "storage/db.h"
#include "core/records.h"
#include "core/result.h"

namespace zelvra {

inline constexpr std::string_view kDbFileName = "zelvra.db";
inline constexpr std::string_view kFavouritesMarker = "favs_seeded_v1";

// The outlets marked as favourites on a first start, in the order they are marked.
inline constexpr std::array<std::string_view, 15> kDefaultFavourites = {
    "nytimes",     "the-guardian", "washington-post", "el-pais",        "latercera",
    "el-mercurio", "la-segunda",   "emol",            "interferencia",  "elmostrador",
    "the-clinic",  "the-new-yorker", "the-atlantic",  "the-economist",  "financial-times",
};

Result<AppState> prepare_database(const std::filesystem::path& data_dir);

// The seeding steps on an open connection with the schema in place. An insert failure is returned
// as "Error insertando catálogo: " and the library's message; the remaining outlets are then not
// seeded.
Status seed_medios(Connection& conn);
void seed_favoritos(Connection& conn);

// Inserts one outlet unless its slug is already stored (the form seeding uses for every row).
Status insert_medio(Connection& conn, const Medio& m);

// Makes the configuration folder (where the key file lives) one that only we can use, as the data
// folder is: created 0700 with any missing parents, or an open one of ours closed to 0700 (also
// through a link of ours to a folder of ours). Errors are
// ignored here: the key's own steps report them when a key is stored or read.
void prepare_config_folder(const std::filesystem::path& config_dir);

// The set-up hook of the program: resolves the data folder from the process environment and
// prepares the database there. On a failure it ends the program itself (end_setup) with
// "No se pudo resolver app_data_dir" or the text of prepare_database; it never returns an error.
// After the database, it prepares the configuration folder (prepare_config_folder).
AppState setup_app();

// Writes a fatal set-up text to the standard error stream and ends the process at once with status
// 1 (it may be called from inside the event loop, so no exit handlers run).
[[noreturn]] void end_setup(std::string_view message);

}  // namespace zelvra
