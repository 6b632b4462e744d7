// Writing outlets: the row of an outlet as a whole (seeding keeps an existing row, adding an outlet
// replaces it), the user's ratings and flags of one outlet, and the removal of an outlet with its
// articles. Each path-taking operation opens its own connection and closes it before returning.
// Errors: "SQLite open error: ..." when the database cannot be opened, otherwise the database
// library's message. An unknown slug changes nothing and is no error.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/result.h"
#include "storage/db.h"

namespace zelvra {

enum class OnSlugConflict {
  Keep,     // a stored outlet with the same slug stays as it is
  Replace,  // the stored row is replaced as a whole (its articles stay)
};

// Writes the 22 stored columns of `m` (feeds and social links as their JSON texts).
Status write_medio(Connection& conn, const Medio& m, OnSlugConflict on_conflict);
Status replace_medio(const std::filesystem::path& db, const Medio& m);

// What the user may change of an outlet, texts written as given.
struct MedioRatings {
  std::string slug;
  std::string sesgo;
  std::string factualidad;
  std::string propiedad;
  std::string propietario;
  bool suscrito = false;
  bool activo = true;
};
Status update_medio_ratings(const std::filesystem::path& db, const MedioRatings& r);

enum class MedioFlag { Favorito, Suscrito };
Status set_medio_flag(const std::filesystem::path& db, std::string_view slug, MedioFlag flag, bool value);

// Deletes the outlet's articles and then the outlet in one transaction: both or neither.
// Reading-diet and feed-cache rows are left alone.
Status delete_medio(const std::filesystem::path& db, std::string_view slug);

}  // namespace zelvra
