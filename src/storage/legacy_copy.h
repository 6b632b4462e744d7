// Carries the database of the program's earlier name over to a new data folder.
//
// Only when nothing exists at `db_path` (not when it merely cannot be inspected) and the data
// folder has a parent holding com.mirvale.noticias/mirvale.db: the older database is copied with
// SQLite's backup API (so rows that sit only in its write-ahead log come along) into a temporary
// file beside `db_path`, which is then moved into place without replacing anything that appeared
// there meanwhile; the copy is readable and writable by the user alone (0600) from its creation
// on. The older database is opened read-only and never changed. Every failure is
// ignored: the caller then opens or creates whatever is at `db_path`.
#pragma once

#include <filesystem>

namespace zelvra {

inline constexpr const char* kLegacyDbFileName = "mirvale.db";

// The older database's path for a data folder: its sibling com.mirvale.noticias/mirvale.db, or an
// empty path when the folder has no parent.
std::filesystem::path legacy_db_path(const std::filesystem::path& data_dir);

void migrate_legacy_db(const std::filesystem::path& data_dir, const std::filesystem::path& db_path);

}  // namespace zelvra
