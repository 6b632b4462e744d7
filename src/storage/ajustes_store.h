// Saving the settings record into table `ajustes`, one upsert per key in record order, all in one
// transaction.
//
// The two intervals are kept within their limits (retention 1..30 days, automatic refresh 5..180
// minutes; anything beyond, however large, takes the nearer limit). Flags are stored as "true" or
// "false", lists as compact JSON arrays, every other text as given. The AI key is stored only in
// its protected form: when it cannot be protected nothing at all is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "platform/key_protection.h"
#include "storage/ajustes.h"

namespace zelvra {

inline constexpr int64_t kMinRetentionDays = 1;
inline constexpr int64_t kMaxRetentionDays = 30;
inline constexpr int64_t kMinAutoRefreshMin = 5;
inline constexpr int64_t kMaxAutoRefreshMin = 180;

// The 15 (key, stored text) rows of `a`, in record order. `keys` protects a non-empty AI key;
// without it, or when protecting fails, the rows are not made.
Result<std::vector<std::pair<std::string, std::string>>> ajustes_rows(const Ajustes& a, const KeyProtector* keys);

// Upserts the 15 rows in one transaction: when any of them fails (or the program ends midway) every
// stored setting stays as it was.
Status store_ajustes(const std::filesystem::path& db, const Ajustes& a, const KeyProtector* keys);

}  // namespace zelvra
