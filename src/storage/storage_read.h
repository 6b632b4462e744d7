// Reading outlets, stories and recent articles. Each operation opens its own connection, closes it
// before returning and builds fresh records; nothing is cached. Errors: "SQLite open error: ..."
// when the database cannot be opened, otherwise the database library's message.
//
// `now` is the wall clock in Unix seconds; tests pass their own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/clock.h"
#include "storage/db.h"
#include "core/records.h"
#include "core/result.h"

namespace zelvra {

inline constexpr size_t kMaxHistorias = 480;
inline constexpr size_t kMaxArticulosRecientes = 2800;

// Size of the main database file in KB, rounded down; 0 when it cannot be read.
uint64_t db_file_size_kb(const std::filesystem::path& db);

// Every outlet, favourites first, then by region, subregion and name (byte order), each with its
// number of articles published in the last 48 hours. One unreadable outlet row fails the whole list;
// unreadable feed or social-link JSON reads as empty.
Result<std::vector<Medio>> load_medios(const std::filesystem::path& db, int64_t now = unix_now());

// One row of the outlet query (the 22 columns of table medios in order).
Result<Medio> medio_from_row(const Statement& row, const std::unordered_map<std::string, uint64_t>& counts_48h);

// At most 480 stories, most outlets first, then most recently updated, each with its sources,
// formats and headlines rebuilt from its stored articles (newest first). An unreadable story row
// fails the whole list; unreadable article rows are skipped.
Result<std::vector<Historia>> load_historias(const std::filesystem::path& db, int64_t now = unix_now());
// The same with the outlets already loaded by the caller (the snapshot needs them anyway).
Result<std::vector<Historia>> load_historias(const std::filesystem::path& db, const std::vector<Medio>& medios);

// One row of the story query (the 21 stored columns in order), without the rebuilt fields.
Result<Historia> historia_from_row(const Statement& row);

// Fills `fuentes`, `formatos` and `titulares` of `h` from its articles (newest first) and the
// outlets by slug; an unknown outlet counts as language "es", format "digital", no paywall.
void rebuild_coverage(Historia& h, std::vector<Articulo>&& articles,
                      const std::unordered_map<std::string, const Medio*>& medios);

// One row of an article query (the 14 columns of table articulos in order).
Result<Articulo> articulo_from_row(const Statement& row);

// The articles published in the last `hours` hours, newest first, at most 2800, with or without
// story. Any unreadable row fails the operation.
Result<std::vector<Articulo>> load_articulos_recientes(const std::filesystem::path& db, int64_t hours,
                                                      int64_t now = unix_now());

}  // namespace zelvra
