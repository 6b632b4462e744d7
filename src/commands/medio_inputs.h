// The argument records of adding and editing an outlet, read from an object with their keys or
// from an array of their values in field order. Readers give the JSON reader's detail on failure,
// which the command layer wraps into its invalid-arguments answer.
#pragma once

#include <optional>
#include <string>

#include "core/json_reader.h"
#include "core/result.h"
#include "storage/medios_write.h"

namespace zelvra {

// What the sources page sends to add an outlet. Texts are kept as sent; the outlet built from them
// trims them (see agregar_medio.h).
struct NuevoMedioInput {
  std::string nombre;
  std::string pais;
  std::string region;
  std::optional<std::string> subregion;  // may be absent or null
  std::string idioma;
  std::string formato;
  std::string sesgo;
  std::string factualidad;
  std::string propiedad;
  std::string propietario;
  std::string sitio_web;
  std::string rss_url;  // one feed address, or blank
  std::optional<std::string> youtube_channel_id;  // may be absent or null
  bool tiene_paywall = false;
  bool favorito = true;  // absent reads true
  std::string descripcion;
};

// The user-editable ratings and flags of an outlet, in their field order: slug, sesgo,
// factualidad, propiedad, propietario, suscrito, activo; every field required.
using EditarMedioInput = MedioRatings;

Result<NuevoMedioInput> parse_nuevo_medio_input(const Json& v);
Result<EditarMedioInput> parse_editar_medio_input(const Json& v);

}  // namespace zelvra
