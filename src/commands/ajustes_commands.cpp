/*
 * Settings commands. Saving stores the whole record and then purges expired data by the retention
 * it carries. purge_now purges by a given retention and answers the database file's size
 * afterwards.
 */
#include "commands/ajustes_commands.h"

#include <optional>


#include "platform/folders.h"
#include "storage/ajustes_store.h"
#include "storage/storage_read.h"
#include "storage/storage_write.h"

namespace zelvra {

Status save_ajustes(const AppState& state, const Ajustes& ajustes, const KeyProtector* keys) {
  // A store failure returns at once, so nothing is purged with settings that were not saved.
  if (Status s = store_ajustes(state.db_path, ajustes, keys); !s) return s;
  return purge_expired(state.db_path, ajustes.retention_days);
}

Result<std::string> save_ajustes_command(const CommandContext& ctx) {
  auto ajustes = ctx.args.record<Ajustes>("ajustes", parse_ajustes);
  if (!ajustes) return Error{ajustes.error()};
  std::optional<KeyProtector> keys;
  // A KeyProtector is only built when an AI key is sent; otherwise a null protector is passed. A
  // failure to build one rejects the command before anything is stored.
  if (!ajustes->ai_api_key.empty()) {
    auto user_keys = KeyProtector::for_user(process_env());
    if (!user_keys) return Error{user_keys.error()};
    keys = std::move(*user_keys);
  }
  if (Status s = save_ajustes(ctx.state, *ajustes, keys ? &*keys : nullptr); !s) return Error{s.error()};
  return std::string("null");
}

Result<std::string> purge_now_command(const CommandContext& ctx) {
  auto retention = ctx.args.integer("retentionDays");
  if (!retention) return Error{retention.error()};
  if (Status s = purge_expired(ctx.state.db_path, *retention); !s) return Error{s.error()};
  // The size is read after the purge, so it reflects what the purge removed.
  return std::to_string(db_file_size_kb(ctx.state.db_path));
}

}  // namespace zelvra
