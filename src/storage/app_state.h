// The state registered at set-up and handed to every command that touches the database.
#pragma once

#include <filesystem>

#include "net/endpoints.h"

namespace zelvra {

struct AppState {
  std::filesystem::path db_path;  // the database file, zelvra.db in the data folder
  // Where outside services are reached: always the production table in the program; tests put
  // their loopback servers here.
  Endpoints endpoints = default_endpoints();
};

}  // namespace zelvra
