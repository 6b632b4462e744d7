#include "shell/app_config.h"

#include <array>
#include <algorithm>

#include <re2/re2.h>

#include "version.h"

namespace zelvra {

namespace {

constexpr std::array<std::string_view, 3> kIcons{
    "icons/32x32.png",
    "icons/128x128.png",
    "icons/128x128@2x.png",
};

// Of the shell's module operations only the link opener exists here; every other module call is
// refused, so the main window's grants are just this one.
constexpr std::array kGrants{
    Grant{"main", "opener:open"},
};

}  // namespace

// Defined next to the embedded page table, from the PNG files in icons/.
std::span<const unsigned char> embedded_icon_png(int index);

const AppConfig& app_context() {
  static const AppConfig config{
      .product_name = "Zelvra",
      .version = kVersion,
      .identifier = "com.zelvra.noticias",
      .package_name = "mirvale-noticias",
      .package_description =
          "Mirvale Noticias — Agregador de noticias de escritorio con análisis de cobertura, sesgo, "
          "factualidad y propiedad para Chile, Américas e Internacional.",
      .main_window =
          WindowConfig{
              .label = "main",
              .page = "index.html",
              .title = "Zelvra — Cobertura, Sesgo y Factualidad",
              .width = 1280,
              .height = 860,
              .min_width = 900,
              .min_height = 640,
          },
      .icons = kIcons,
      .grants = kGrants,
  };
  return config;
}

bool is_granted(std::string_view window, std::string_view operation) {
  return std::any_of(kGrants.begin(), kGrants.end(),
                     [&](const Grant& g) { return g.window == window && g.operation == operation; });
}

bool opener_accepts(std::string_view url) {
  // "\w" spelled out as Unicode word characters: RE2's own "\w" is ASCII only, and an address
  // such as "https://ñuñoa.cl" is a valid link.
  static const RE2 pattern(
      R"(^((mailto:[\pL\pM\p{Nd}\p{Nl}\p{Pc}]+)|(tel:[\pL\pM\p{Nd}\p{Nl}\p{Pc}]+)|(https?://[\pL\pM\p{Nd}\p{Nl}\p{Pc}]+)).+)");
  return RE2::PartialMatch(url, pattern);
}

std::span<const unsigned char> icon_png(int size) {
  if (size <= 32) return embedded_icon_png(0);
  if (size <= 128) return embedded_icon_png(1);
  return embedded_icon_png(2);
}

}  // namespace zelvra
