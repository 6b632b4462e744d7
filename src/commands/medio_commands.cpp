/*
 * Commands that change one stored outlet. Each reads its arguments, calls one storage writer and
 * maps the resulting Status to the JSON text "null" or to the error. The two toggles share
 * set_flag, which differs only in the argument key and the outlet flag it writes.
 */
#include "commands/medio_commands.h"

#include "clustering/regroup.h"
#include "commands/medio_inputs.h"
#include "storage/medios_write.h"

namespace zelvra {

namespace {

Result<std::string> null_or_error(const Status& s) {
  if (!s) return Error{s.error()};
  return std::string("null");
}

// `key` names the boolean argument to read, and `flag` chooses which outlet flag receives it.
Result<std::string> set_flag(const CommandContext& ctx, std::string_view key, MedioFlag flag) {
  auto slug = ctx.args.text("slug");
  if (!slug) return Error{slug.error()};
  auto value = ctx.args.flag(key);
  if (!value) return Error{value.error()};
  return null_or_error(set_medio_flag(ctx.state.db_path, *slug, flag, *value));
}

}  // namespace

Result<std::string> editar_medio_command(const CommandContext& ctx) {
  auto input = ctx.args.record<EditarMedioInput>("input", parse_editar_medio_input);
  if (!input) return Error{input.error()};
  // The whole edit record, slug included, goes to update_medio_ratings.
  return null_or_error(update_medio_ratings(ctx.state.db_path, *input));
}

Result<std::string> eliminar_medio_command(const CommandContext& ctx) {
  auto slug = ctx.args.text("slug");
  if (!slug) return Error{slug.error()};
  // A failed deletion returns before any regrouping is tried.
  if (Status s = delete_medio(ctx.state.db_path, *slug); !s) return Error{s.error()};
  // The deletion stays even when the regrouping fails; the old stories then wait for the next one.
  return null_or_error(recluster_historias(ctx.state.db_path));
}

Result<std::string> toggle_favorito_command(const CommandContext& ctx) {
  return set_flag(ctx, "favorito", MedioFlag::Favorito);
}

Result<std::string> toggle_suscripcion_command(const CommandContext& ctx) {
  return set_flag(ctx, "suscrito", MedioFlag::Suscrito);
}

}  // namespace zelvra
