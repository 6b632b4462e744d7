// Names, locations and languages guessed from page titles, hosts and declared language codes.
#include <array>

#include "fetcher/discovery_helpers.h"
#include "text/clean_text.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

// These bounds count bytes, not characters, on a name cut from a title. A name outside them falls
// back to the host.
constexpr size_t kMinSiteNameBytes = 2;
constexpr size_t kMaxSiteNameBytes = 48;

// Separators between an outlet's name and the rest of a page title, cut in this order.
constexpr std::string_view kTitleSeparators[] = {" | ", " \u2014 ", " - "};

// The ending is compared with exactly the last three bytes, so only rows of a dot plus two letters
// can match a host's ending.
struct LocationRow {
  std::string_view ending;  // the last three bytes of the lower-cased host
  std::string_view region, subregion, pais, idioma;
};

// Rows are searched in order. The empty ending of the last row matches any host, so that row must
// stay last.
constexpr std::array<LocationRow, 17> kLocations = {{
    {".cl", "chile", "nacional", "Chile", "es"},
    {".ar", "americas", "latam", "Argentina", "es"},
    {".pe", "americas", "latam", "Perú", "es"},
    {".co", "americas", "latam", "Colombia", "es"},
    {".mx", "americas", "latam", "México", "es"},
    {".uy", "americas", "latam", "Uruguay", "es"},
    {".br", "americas", "latam", "Brasil", "pt"},
    {".ca", "americas", "norteamerica", "Canadá", "en"},
    {".es", "internacional", "europa", "España", "es"},
    {".uk", "internacional", "europa", "Reino Unido", "en"},
    {".fr", "internacional", "europa", "Francia", "fr"},
    {".de", "internacional", "europa", "Alemania", "de"},
    {".au", "internacional", "oceania", "Australia / Oceanía", "en"},
    {".nz", "internacional", "oceania", "Australia / Oceanía", "en"},
    {".jp", "internacional", "asia", "Asia", "en"},
    {".kr", "internacional", "asia", "Asia", "en"},
    {"", "internacional", "europa", "Internacional", "es"},  // any other ending
}};

constexpr std::string_view kKnownLanguages[] = {"es", "en", "pt", "fr", "de"};

std::string_view strip_leading(std::string_view s, std::string_view prefix) {
  while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
  return s;
}

// Cuts at the first occurrence of the separator; without one, the whole text is kept.
std::string_view before(std::string_view s, std::string_view separator) {
  const size_t at = s.find(separator);
  return at == std::string_view::npos ? s : s.substr(0, at);
}

}  // namespace

std::string site_name_from_title(std::string_view title, std::string_view host) {
  const std::string cleaned = clean_text(title);
  std::string_view name = cleaned;
  // Each separator cuts in turn. For example, "Diario | Portada - Hoy" becomes "Diario" at " | ",
  // and " - " then finds nothing more to cut.
  for (std::string_view separator : kTitleSeparators) name = before(name, separator);
  name = trim_space(name);
  // A name of zero or one byte, such as an empty title, or one longer than 48 bytes, takes the
  // host's name instead.
  if (name.size() >= kMinSiteNameBytes && name.size() <= kMaxSiteNameBytes) return std::string(name);
  return site_name_from_host(host);
}

std::string site_name_from_host(std::string_view host) {
  const std::string_view label = before(strip_leading(strip_leading(host, "www."), "m."), ".");
  if (label.empty()) return std::string(host);
  size_t rest = 0;
  // Only the first code point is upper-cased and re-encoded; the remaining bytes are kept as they
  // are, so "example" becomes "Example".
  const char32_t first = next_code_point(label, rest);
  std::string first_text;
  append_utf8(first_text, first);
  return to_upper(first_text) + std::string(label.substr(rest));
}

LocationGuess guess_location(std::string_view host) {
  const std::string lower = to_lower(host);
  // A host shorter than three bytes gets an empty ending, which only the catch-all row matches.
  // "diario.cl" ends in ".cl" and gets chile, nacional, Chile, es; "news.com" ends in "com" and
  // falls to the last row.
  const std::string_view ending = lower.size() >= 3 ? std::string_view(lower).substr(lower.size() - 3) : "";
  for (const LocationRow& row : kLocations) {
    if (row.ending.empty() || row.ending == ending) {
      return {std::string(row.region), std::string(row.subregion), std::string(row.pais), std::string(row.idioma)};
    }
  }
  return {};  // not reached: the last row takes every host
}

std::string normalize_lang(std::string_view text, std::string_view fallback) {
  const std::string lower = to_lower(trim_space(text));
  // Keeps the part before the first "-" or "_", so "EN-us" becomes "en". Without either, npos
  // keeps the whole string. A code outside the five known ones answers `fallback`.
  const std::string_view code = std::string_view(lower).substr(0, lower.find_first_of("-_"));
  for (std::string_view known : kKnownLanguages) {
    if (code == known) return std::string(code);
  }
  return std::string(fallback);
}

}  // namespace zelvra
