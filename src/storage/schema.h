// The database layout: six tables and five indexes, created with IF NOT EXISTS so the text can run
// on every start, and the column migrations that bring a database of an earlier version up to date.
#pragma once

#include <array>

#include "storage/db.h"

namespace zelvra {

// One batch of eleven statements; no PRAGMA.
extern const char* const kSchemaSql;

// Each adds one column; on a database that already has it the statement fails and nothing changes.
extern const std::array<const char*, 8> kColumnMigrations;

// Runs the schema batch (its failure is returned with the library's message), then every column
// migration in order, ignoring each one's failure.
Status apply_schema(Connection& conn);

}  // namespace zelvra
