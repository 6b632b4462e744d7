// The state registered at set-up and handed to every command that touches the database.
#pragma once

#include <filesystem>

namespace zelvra {

struct AppState {
  std::filesystem::path db_path;  // the database file, zelvra.db in the data folder
};

}  // namespace zelvra
