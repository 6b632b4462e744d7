// The commands that change one outlet in place: its ratings and pause flag, its favourite and
// subscription flags, and its removal with its articles (after which the stories are regrouped).
// Each answers null; an unknown slug changes nothing and still answers null.
#pragma once

#include <string>

#include "commands/dispatcher.h"
#include "core/result.h"

namespace zelvra {

Result<std::string> editar_medio_command(const CommandContext& ctx);
Result<std::string> eliminar_medio_command(const CommandContext& ctx);
Result<std::string> toggle_favorito_command(const CommandContext& ctx);
Result<std::string> toggle_suscripcion_command(const CommandContext& ctx);

}  // namespace zelvra
