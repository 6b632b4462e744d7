/*
 * Turns the built-in catalogue entries into Medio records, with builtin_medios mapping each entry
 * through new_medio in catalogue order. new_medio copies the descriptive fields and builds social
 * links from handles. It then sets the user state of a fresh outlet: active, not subscribed, not a
 * favourite, and no articles today.
 */
#include "main/catalogue.h"

#include <optional>
#include <string>

namespace zelvra {
namespace {

// `prefix` followed by `value`, or absent when there is no value.
std::optional<std::string> link(std::string_view prefix, std::string_view value) {
  // An empty value gives absent rather than a bare prefix, so an outlet without a handle has no
  // link.
  if (value.empty()) return std::nullopt;
  std::string out(prefix);
  out += value;
  return out;
}

}  // namespace

Medio new_medio(const CatalogueEntry& e) {
  Medio m;
  m.slug = e.slug;
  m.nombre = e.nombre;
  m.siglas = e.siglas;
  m.pais = e.pais;
  m.region = e.region;
  m.subregion = e.subregion;
  m.idioma = e.idioma;
  m.formato = e.formato;
  m.sesgo = e.sesgo;
  m.factualidad = e.factualidad;
  m.propiedad = e.propiedad;
  m.propietario = e.propietario;
  m.sitio_web = e.sitio_web;
  m.rss_urls.assign(e.rss_urls.begin(), e.rss_urls.end());
  m.youtube_channel_id = link("", e.youtube_channel_id);
  // A handle is appended after the base and a slash as it stands, so "diario" gives kXBase +
  // "/diario". Bluesky adds "/profile/", while the YouTube id and URL are taken whole with no
  // prefix.
  m.redes.x = link(std::string(kXBase) + "/", e.x_handle);
  m.redes.instagram = link(std::string(kInstagramBase) + "/", e.instagram_handle);
  m.redes.youtube = link("", e.youtube_url);
  m.redes.bluesky = link(std::string(kBlueskyBase) + "/profile/", e.bluesky_handle);
  m.tiene_paywall = e.tiene_paywall;
  m.suscrito = false;
  m.favorito = false;
  m.activo = true;
  m.descripcion = e.descripcion;
  m.fuente_rating = e.fuente_rating;
  m.articulos_hoy = 0;
  return m;
}

std::vector<Medio> builtin_medios() {
  std::vector<Medio> out;
  const auto entries = catalogue_entries();
  out.reserve(entries.size());
  for (const CatalogueEntry& e : entries) out.push_back(new_medio(e));
  return out;
}

}  // namespace zelvra
