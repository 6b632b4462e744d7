// The built-in outlet catalogue: the rated outlets the program ships with.
//
// The data lives in data/catalogue.txt and is compiled into a table at build time. builtin_medios
// turns every table entry into a Medio through new_medio, in catalogue order; set-up seeds them
// into the database at every start (insert-if-absent).
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "core/records.h"

namespace zelvra {

// One catalogue entry, fields in the order new_medio takes them. An empty optional field (channel
// id, handles, YouTube address) means the outlet has none.
struct CatalogueEntry {
  std::string_view slug;
  std::string_view nombre;
  std::string_view siglas;
  std::string_view pais;
  std::string_view region;
  std::string_view subregion;
  std::string_view idioma;
  std::string_view formato;
  std::string_view sesgo;
  std::string_view factualidad;
  std::string_view propiedad;
  std::string_view propietario;
  std::string_view sitio_web;
  std::span<const std::string_view> rss_urls;
  std::string_view youtube_channel_id;
  std::string_view x_handle;
  std::string_view instagram_handle;
  std::string_view youtube_url;       // the full channel page address, kept unchanged
  std::string_view bluesky_handle;
  bool tiene_paywall = false;
  std::string_view descripcion;
  std::string_view fuente_rating;
};

// Base addresses of the social profiles built from handles.
inline constexpr std::string_view kXBase = "https://x.com";
inline constexpr std::string_view kInstagramBase = "https://www.instagram.com";
inline constexpr std::string_view kBlueskyBase = "https://bsky.app";

// The compiled catalogue table, in catalogue order (generated from data/catalogue.txt).
std::span<const CatalogueEntry> catalogue_entries();

// One Medio from an entry: every text copied; handles become profile addresses (X and Instagram:
// base, "/", handle; Bluesky: base, "/profile/", handle); not subscribed, not a favourite, active,
// 0 articles.
Medio new_medio(const CatalogueEntry& entry);

// Every catalogue outlet as a Medio, in catalogue order. Built anew on every call.
std::vector<Medio> builtin_medios();

}  // namespace zelvra
