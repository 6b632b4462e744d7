// The snapshot every page renders from: the stories, the outlets, the settings, the reading diet of
// the last 14 days, the size of the database file and whether a sync runs on the database right now
// (`sincronizando`, so that a page loaded while one runs can wait for it), as one JSON object in that
// key order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/json_writer.h"
#include "core/result.h"
#include "platform/key_protection.h"

namespace zelvra {

inline constexpr int64_t kDietaWindow = 1'209'600;  // 14 days in seconds

struct MedioLeido {
  std::string slug;
  std::string nombre;  // the slug when the outlet no longer exists
  uint64_t lecturas = 0;
};

// Reading rows since the cut-off by bias step; every text that is none of the four outer steps
// counts as centro, so the five buckets add up to the total.
struct Dieta {
  uint64_t total_lecturas = 0;
  uint64_t izquierda = 0;
  uint64_t centro_izquierda = 0;
  uint64_t centro = 0;
  uint64_t centro_derecha = 0;
  uint64_t derecha = 0;
  std::vector<MedioLeido> medios_top;  // at most 5, most read first
};

// The reading rows with leido_ts >= now - 14 days. Unreadable rows are skipped.
Result<Dieta> load_dieta(const std::filesystem::path& db, int64_t now = unix_now());
void write_dieta_json(JsonWriter& w, const Dieta& d);

// The snapshot JSON, or the first failing step's error text (never a partial snapshot).
// `keys` decrypts the stored AI key for the settings page.
Result<std::string> get_snapshot(const std::filesystem::path& db, const KeyProtector* keys,
                                 int64_t now = unix_now());
// The same with the current user's key protection.
Result<std::string> get_snapshot(const std::filesystem::path& db);

}  // namespace zelvra
