/*
 * Builds one story from a cluster's member positions. It gathers the distinct outlets and picks a
 * representative article by score. From that article's publication time and title tokens it
 * derives the id. It flags wire copies, appending one assignment per member, and then fills
 * region, language, category, blindspot, timeline, image and lead texts. make_outlet_map stores
 * pointers into the outlet span, which must outlive the map.
 */
#include "clustering/story.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "clustering/category.h"
#include "clustering/grouping.h"
#include "clustering/wire_copy.h"
#include "text/siphash.h"

namespace zelvra {
namespace {

// The timeline holds 12 buckets of 2 hours each, covering the last 24 hours.
constexpr size_t kTimelineBuckets = 12;
constexpr int64_t kBucketSeconds = 7200;
constexpr int64_t kTimelineSeconds = 86400;
constexpr size_t kIdTokens = 5;
constexpr size_t kCategoryTitles = 5;
// Lead lengths are measured in bytes, not characters.
constexpr size_t kLongLead = 41;
constexpr size_t kUsableLead = 26;

const Medio* find_outlet(const OutletMap& outlets, std::string_view slug) {
  const auto it = outlets.find(slug);
  return it == outlets.end() ? nullptr : it->second;
}

int64_t saturating_sub(int64_t a, int64_t b) {
  int64_t out;
  if (!__builtin_sub_overflow(a, b, &out)) return out;
  // a - b can only overflow upward when b is negative. For example, now = INT64_MAX and ts = -1
  // clamp to INT64_MAX.
  return b < 0 ? INT64_MAX : INT64_MIN;
}

// The value counted most often, the first to reach that count winning a tie.
std::string most_common(const std::vector<std::string_view>& values) {
  // A linear search keeps values in first-appearance order, which decides ties below.
  std::vector<std::pair<std::string_view, size_t>> counts;
  for (std::string_view v : values) {
    auto it =
        std::find_if(counts.begin(), counts.end(), [v](const auto& c) { return c.first == v; });
    if (it == counts.end()) {
      counts.emplace_back(v, 1);
    } else {
      ++it->second;
    }
  }
  // max_element returns the first of equal maxima, so the earliest-counted value wins a tie.
  // `values` must not be empty; the callers check this.
  const auto best =
      std::max_element(counts.begin(), counts.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  return std::string(best->first);
}

struct BiasCounts {
  uint64_t izq = 0;
  uint64_t centro = 0;
  uint64_t der = 0;
};

std::optional<std::string> blindspot_of(uint64_t medios_count, const BiasCounts& bias) {
  // The returned side is the one with no coverage. For example, three outlets with no left outlet
  // and two right outlets give "izquierda".
  if (medios_count < 3) return std::nullopt;
  if (bias.izq == 0 && bias.der >= 2) return "izquierda";
  if (bias.der == 0 && bias.izq >= 2) return "derecha";
  return std::nullopt;
}

std::string fallback_lead(uint64_t medios_count, uint64_t articulos) {
  return "Cobertura detectada en " + std::to_string(medios_count) +
         (medios_count == 1 ? " medio (" : " medios (") + std::to_string(articulos) +
         " artículos publicados).";
}

std::string summary(const Historia& h, const BiasCounts& bias) {
  // A single-outlet story's summary is its lead alone, with no distribution.
  if (h.medios_count == 1) return h.entradilla;
  std::string out = h.entradilla + " Distribución actual: " + std::to_string(bias.izq) +
                    " de izquierda/centro-izquierda, " + std::to_string(bias.centro) +
                    " de centro y " + std::to_string(bias.der) + " de derecha/centro-derecha.";
  if (h.cables_agencia > 0) {
    out += " Se detectaron " + std::to_string(h.cables_agencia) +
           " piezas basadas en cable de agencia o texto compartido.";
  }
  return out;
}

// story_id() of token texts already sorted.
std::string id_of(int64_t publicado_ts, std::span<const std::string_view> sorted_tokens) {
  // Times in the same 259200-second block give the same prefix. For example, 259199 gives 0 and
  // 259200 gives 1.
  std::string key = std::to_string(publicado_ts / kStoryWindowSeconds) + ":";
  const size_t n = std::min(sorted_tokens.size(), kIdTokens);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0) key += '-';
    key += sorted_tokens[i];
  }
  const uint64_t low48 = hash_text(key) & 0xFFFFFFFFFFFFULL;
  char id[16];
  // "h-" plus 12 hex digits plus the terminator is 15 bytes, which fits in 16.
  std::snprintf(id, sizeof id, "h-%012llx", static_cast<unsigned long long>(low48));
  return id;
}

}  // namespace

OutletMap make_outlet_map(std::span<const Medio> medios) {
  OutletMap map;
  map.reserve(medios.size());
  // When two outlets share a slug, the later one replaces the earlier one.
  for (const Medio& m : medios) map[m.slug] = &m;
  return map;
}

std::pair<int, int64_t> representative_score(const Articulo& articulo, const OutletMap& outlets) {
  int f = 1;
  int s = 0;
  int l = 0;
  if (const Medio* m = find_outlet(outlets, articulo.medio_slug)) {
    // Factuality is weighted four times. For example, "alta", "centro", "es", a long lead and no
    // video give 12+2+2+2+2 = 20. An unknown outlet gets f = 1, s = 0 and l = 0.
    f = m->factualidad == "alta" ? 3 : m->factualidad == "mixta" ? 2 : 1;
    s = m->sesgo == "centro" ? 2 : 0;
    l = m->idioma == "es" ? 2 : 0;
  }
  const int t = articulo.bajada.size() >= kLongLead ? 2 : 0;
  const int v = articulo.formato == "video" ? 0 : 2;
  // The publication time is the second key, so the newer article wins an equal score.
  return {4 * f + s + l + t + v, articulo.publicado_ts};
}

std::vector<uint64_t> zero_timeline() { return std::vector<uint64_t>(kTimelineBuckets, 0); }

std::vector<uint64_t> story_timeline(std::span<const int64_t> publicado_ts, int64_t now) {
  auto timeline = zero_timeline();
  for (int64_t ts : publicado_ts) {
    // Future times count as age 0 and fall in the newest bucket. For example, age 10800 gives
    // 10800/7200 = 1, so bucket 10. Ages of 24 hours or more all go to bucket 0.
    const int64_t age = std::max<int64_t>(saturating_sub(now, ts), 0);
    const size_t bucket = age >= kTimelineSeconds
                              ? 0
                              : kTimelineBuckets - 1 - static_cast<size_t>(age / kBucketSeconds);
    ++timeline[bucket];
  }
  return timeline;
}

std::string story_id(int64_t publicado_ts, std::span<const std::string> sorted_tokens) {
  // The caller must pass the tokens already sorted; only the first five are used.
  const std::vector<std::string_view> views(sorted_tokens.begin(), sorted_tokens.end());
  return id_of(publicado_ts, views);
}

Historia build_story(std::span<const size_t> members, const StoryInputs& in,
                     std::vector<StoryAssignment>& assignments) {
  Historia h;
  // Outlets in order of first appearance: looked for in the list itself while it is short, as
  // most stories' lists are, and through a set once it is long.
  constexpr size_t kShortList = 24;
  std::unordered_set<std::string_view> seen;
  for (size_t m : members) {
    const std::string& slug = in.articles[m].medio_slug;
    // From the 24th distinct outlet on, the set is seeded with the list and looked up instead of
    // the list.
    if (h.fuentes.size() < kShortList) {
      if (std::find(h.fuentes.begin(), h.fuentes.end(), slug) != h.fuentes.end()) continue;
      h.fuentes.push_back(slug);
      if (h.fuentes.size() == kShortList) seen.insert(h.fuentes.begin(), h.fuentes.end());
    } else if (seen.insert(slug).second) {
      h.fuentes.push_back(slug);
    }
  }
  h.medios_count = h.fuentes.size();
  h.articulos = members.size();

  // `members` must be non-empty: both front() here and the later min/max over times rely on it.
  size_t rep = members.front();
  auto rep_score = representative_score(in.articles[rep], in.outlets);
  for (size_t m : members.subspan(1)) {
    const auto score = representative_score(in.articles[m], in.outlets);
    // Because of >=, a later member with an equal score and time replaces the current one.
    if (score >= rep_score) {
      rep = m;
      rep_score = score;
    }
  }
  const Articulo& representative = in.articles[rep];
  {
    // Only the first five tokens in byte order make the id: views of the dictionary's texts are
    // ordered that far, with nothing copied.
    thread_local std::vector<std::string_view> tokens;
    // The buffer is reused per thread across calls. It holds views into the dictionary's texts,
    // which must outlive the id computation.
    tokens.clear();
    for (TokenId t : in.features[rep].title_tokens) tokens.push_back(in.dictionary.text(t));
    const auto end = tokens.begin() + static_cast<std::ptrdiff_t>(std::min(tokens.size(), kIdTokens));
    // Only the first five positions are put in order; the rest stay unsorted.
    std::partial_sort(tokens.begin(), end, tokens.end());
    h.id = id_of(representative.publicado_ts, std::span(tokens.begin(), end));
  }

  // The flags run parallel to `members`, and one assignment is appended per member in member
  // order.
  const auto flags = wire_copy_flags(members, in.articles, in.features);
  h.cables_agencia = static_cast<uint64_t>(std::count(flags.begin(), flags.end(), true));
  for (size_t i = 0; i < members.size(); ++i) {
    assignments.push_back({in.articles[members[i]].id, h.id, flags[i]});
  }

  std::vector<std::string_view> regions;
  std::vector<std::string_view> subregions;
  BiasCounts bias;
  // Bias is counted per outlet, not per article. Outlets missing from the map add neither region
  // nor bias, and any other sesgo value counts as centro.
  for (const std::string& slug : h.fuentes) {
    const Medio* m = find_outlet(in.outlets, slug);
    if (m == nullptr) continue;
    regions.push_back(m->region);
    subregions.push_back(m->subregion);
    if (m->sesgo == "izquierda" || m->sesgo == "centro-izquierda") {
      ++bias.izq;
    } else if (m->sesgo == "derecha" || m->sesgo == "centro-derecha") {
      ++bias.der;
    } else {
      ++bias.centro;
    }
  }
  h.region = regions.empty() ? "internacional" : most_common(regions);
  h.subregion = subregions.empty() ? "nacional" : most_common(subregions);

  const Medio* rep_outlet = find_outlet(in.outlets, representative.medio_slug);
  h.idioma = rep_outlet != nullptr ? rep_outlet->idioma : "es";

  std::string titles;
  // The titles of the first five members, joined by spaces, decide the category.
  for (size_t i = 0; i < std::min(members.size(), kCategoryTitles); ++i) {
    if (i > 0) titles += ' ';
    titles += in.articles[members[i]].titulo;
  }
  const Category category = categorize(titles);
  h.categoria = category.categoria;
  h.imagen_tema = category.imagen_tema;

  h.blindspot = blindspot_of(h.medios_count, bias);

  std::vector<int64_t> times;
  times.reserve(members.size());
  for (size_t m : members) times.push_back(in.articles[m].publicado_ts);
  h.timeline = story_timeline(times, in.now);
  h.actualizado_ts = *std::max_element(times.begin(), times.end());
  h.publicado_ts = *std::min_element(times.begin(), times.end());

  for (size_t m : members) {
    // The image is taken from the first member in cluster order that has one.
    if (in.articles[m].imagen_url) {
      h.imagen_url = in.articles[m].imagen_url;
      break;
    }
  }

  // A non-empty lead from the representative is used even when it is short. Otherwise the first
  // member whose lead has at least 26 bytes is used. Failing that, a generated sentence such as
  // "Cobertura detectada en 2 medios (5 artículos publicados)." is used.
  if (!representative.bajada.empty()) {
    h.entradilla = representative.bajada;
  } else {
    const auto usable = std::find_if(members.begin(), members.end(), [&](size_t m) {
      return in.articles[m].bajada.size() >= kUsableLead;
    });
    h.entradilla = usable != members.end() ? in.articles[*usable].bajada
                                           : fallback_lead(h.medios_count, h.articulos);
  }
  // This must follow the lead and outlet count, since summary() reads h.entradilla and
  // h.medios_count.
  h.resumen = summary(h, bias);
  h.titulo = representative.titulo;
  h.titulo_es = representative.titulo_es;
  h.entradilla_es = representative.bajada_es;
  return h;
}

}  // namespace zelvra
