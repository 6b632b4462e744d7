// Adding an outlet described by the user: its slug and initials from the name, the outlet row
// (replacing one with the same slug), a first download of its feeds, the articles stored and, when
// any came, the stories regrouped.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"
#include "commands/medio_inputs.h"
#include "core/clock.h"
#include "core/records.h"
#include "core/result.h"
#include "storage/app_state.h"

namespace zelvra {

// The rating source that marks an outlet as added by the user (the pages look for this text).
inline constexpr std::string_view kFuenteUsuario = "Agregado por el usuario";

// The name fully lower-cased as sent, every character but an ASCII letter or digit turned into
// "-", runs of dashes joined and dashes at both ends dropped; "medio-{now}" when nothing is left.
std::string slug_from_nombre(std::string_view nombre, int64_t now);

// The first character of each of the first two words, fully upper-cased; "ME" without words.
std::string siglas_from_nombre(std::string_view nombre);

// The outlet a new-outlet record describes: texts trimmed, the subregion derived from the region
// when blank, one feed or none, the YouTube channel page as its social link, not subscribed,
// active, rated by the user.
Medio medio_from_input(const NuevoMedioInput& input, int64_t now);

struct MedioAgregado {
  Medio medio;
  uint64_t articulos_cargados = 0;  // articles the first download brought, repeats included
};

// Stores the outlet, downloads its feeds, stores what came and regroups the stories when anything
// came. Fails on the outlet's own insert or on the regrouping (the outlet and its articles stay).
Result<MedioAgregado> agregar_medio(const AppState& state, const NuevoMedioInput& input, int64_t now = unix_now());

// {"medio":{...},"articulos_cargados":n}
std::string medio_agregado_json(const MedioAgregado& added);

Result<std::string> agregar_medio_command(const CommandContext& ctx);

}  // namespace zelvra
