/*
 * Turns a settings record into the text rows of table ajustes and writes them in one transaction.
 * ajustes_rows protects the AI key first, then clamps the two intervals and formats flags and
 * lists; store_ajustes opens a connection, builds the rows, starts an immediate transaction and
 * upserts each row through one prepared statement reused for every row. Any failure returns early,
 * and the Transaction destructor rolls back whatever was already written.
 */
#include "storage/ajustes_store.h"

#include <algorithm>

#include "core/records_json.h"
#include "storage/db.h"

namespace zelvra {

namespace {

// Produces "true" and "false", which stored_flag in the reader turns back into true and false.
std::string flag_text(bool b) { return b ? "true" : "false"; }

}  // namespace

Result<std::vector<std::pair<std::string, std::string>>> ajustes_rows(const Ajustes& a, const KeyProtector* keys) {
  // Stays empty when the record has no key, so an empty key is stored as an empty text and needs
  // no protector.
  std::string stored_key;
  if (!a.ai_api_key.empty()) {
    // A non-empty key without a protector fails the whole save instead of being stored in plain
    // text.
    if (keys == nullptr) return Error{"No se pudo proteger la clave de IA"};
    auto protected_key = keys->protect(a.ai_api_key);
    if (!protected_key) return Error{protected_key.error()};
    stored_key = std::move(*protected_key);
  }
  // For example retention_days 0 is stored as "1" and 500 as "30"; last_sync_ts is stored without
  // limits.
  return std::vector<std::pair<std::string, std::string>>{
      {"retention_days", std::to_string(std::clamp(a.retention_days, kMinRetentionDays, kMaxRetentionDays))},
      {"auto_refresh_min", std::to_string(std::clamp(a.auto_refresh_min, kMinAutoRefreshMin, kMaxAutoRefreshMin))},
      {"ai_provider", a.ai_provider},
      {"ai_api_key", std::move(stored_key)},
      {"ai_model", a.ai_model},
      {"ai_reasoning_effort", a.ai_reasoning_effort},
      {"ai_base_url", a.ai_base_url},
      {"ollama_url", a.ollama_url},
      {"lmstudio_url", a.lmstudio_url},
      {"cli_command", a.cli_command},
      {"auto_translate", flag_text(a.auto_translate)},
      {"adblock_enabled", flag_text(a.adblock_enabled)},
      {"adblock_whitelist", string_list_json(a.adblock_whitelist)},
      {"active_regions", string_list_json(a.active_regions)},
      {"last_sync_ts", std::to_string(a.last_sync_ts)},
  };
}

Status store_ajustes(const std::filesystem::path& db, const Ajustes& a, const KeyProtector* keys) {
  auto conn = open_db(db);
  if (!conn) return Error{conn.error()};
  // The rows are made before BEGIN, so a protection failure ends the save before any lock is
  // taken.
  auto rows = ajustes_rows(a, keys);
  if (!rows) return Error{rows.error()};
  // All 15 rows or none: a provider and key must never be stored beside another save's base address.
  auto tx = Transaction::begin(*conn, Transaction::Kind::Immediate);
  if (!tx) return Error{tx.error()};
  {
    auto st = conn->prepare(
        "INSERT INTO ajustes (clave, valor) VALUES (?1, ?2) ON CONFLICT(clave) DO UPDATE SET valor = excluded.valor");
    if (!st) return Error{st.error()};
    for (const auto& [clave, valor] : *rows) {
      // The statement is prepared once; reset lets it run again with the next row's bindings.
      st->reset();
      if (Status s = st->bind_text(1, clave); !s) return s;
      if (Status s = st->bind_text(2, valor); !s) return s;
      // A failed bind or run returns early: the statement is finalized at block exit, then the
      // Transaction destructor rolls back the rows already upserted.
      if (Status s = st->run(); !s) return s;
    }
  }
  // When COMMIT fails the transaction is rolled back and its error returned.
  return tx->commit();
}

}  // namespace zelvra
