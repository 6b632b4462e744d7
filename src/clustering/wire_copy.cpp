#include "clustering/wire_copy.h"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>

#include "clustering/unicode_chars.h"

namespace zelvra {
namespace {

constexpr std::array<std::string_view, 7> kWireMarkers = {
    "(efe)", "agencia efe", "(afp)", "(reuters)", "associated press", "por efe", "por afp",
};
constexpr size_t kMinLeadTokens = 8;
constexpr double kSharedLeadShare = 0.72;

bool leads_overlap(const std::vector<TokenId>& a, const std::vector<TokenId>& b) {
  const size_t shared = count_common(a, b);
  const size_t smaller = std::min(a.size(), b.size());
  return static_cast<double>(shared) / static_cast<double>(smaller) >= kSharedLeadShare;
}

// Members with the same lead tokens, taken together: a pair of members is flagged by the overlap
// rule exactly when their groups overlap (a group always overlaps itself) and their outlets
// differ, so it is enough to settle the question once per group.
struct LeadGroup {
  const std::vector<TokenId>* lead = nullptr;
  std::vector<size_t> members;  // indices into the member list
  size_t outlet = 0;            // outlet of the first member
  bool several_outlets = false;
  bool flagged = false;  // some overlapping group holds an outlet other than this group's own
};

std::vector<LeadGroup> lead_groups(std::span<const size_t> members,
                                   std::span<const Articulo> articles,
                                   std::span<const TokenFeatures> features) {
  std::vector<size_t> eligible;
  for (size_t m = 0; m < members.size(); ++m) {
    if (features[members[m]].lead_tokens.size() >= kMinLeadTokens) eligible.push_back(m);
  }
  auto lead_of = [&](size_t m) -> const std::vector<TokenId>& {
    return features[members[m]].lead_tokens;
  };
  std::stable_sort(eligible.begin(), eligible.end(),
                   [&](size_t a, size_t b) { return lead_of(a) < lead_of(b); });
  std::unordered_map<std::string_view, size_t> outlet_numbers;
  std::vector<LeadGroup> groups;
  for (size_t m : eligible) {
    const std::string_view slug = articles[members[m]].medio_slug;
    const size_t outlet = outlet_numbers.try_emplace(slug, outlet_numbers.size()).first->second;
    if (groups.empty() || *groups.back().lead != lead_of(m)) {
      groups.push_back({&lead_of(m), {}, outlet, false, false});
    }
    LeadGroup& g = groups.back();
    g.members.push_back(m);
    if (outlet != g.outlet) g.several_outlets = g.flagged = true;
  }
  if (outlet_numbers.size() < 2) groups.clear();  // one outlet alone never shares text with itself
  return groups;
}

// Settles every group: flagged when an overlapping group brings another outlet. Each pair is
// tested at most once and only while it can still change a flag, so leads that all overlap are
// settled in one sweep.
void flag_overlapping_groups(std::vector<LeadGroup>& groups) {
  size_t open = static_cast<size_t>(
      std::count_if(groups.begin(), groups.end(), [](const LeadGroup& g) { return !g.flagged; }));
  for (size_t i = 0; i < groups.size() && open > 0; ++i) {
    for (size_t j = i + 1; j < groups.size() && open > 0; ++j) {
      LeadGroup& a = groups[i];
      LeadGroup& b = groups[j];
      const bool outlets_differ = a.several_outlets || b.several_outlets || a.outlet != b.outlet;
      const bool flags_a = !a.flagged && outlets_differ;
      const bool flags_b = !b.flagged && outlets_differ;
      if (!flags_a && !flags_b) continue;
      if (!leads_overlap(*a.lead, *b.lead)) continue;
      if (flags_a) {
        a.flagged = true;
        --open;
      }
      if (flags_b) {
        b.flagged = true;
        --open;
      }
    }
  }
}

}  // namespace

bool has_wire_marker(std::string_view titulo, std::string_view bajada) {
  std::string text;
  text.reserve(titulo.size() + 1 + bajada.size());
  text.append(titulo).append(" ").append(bajada);
  const std::string lower = clustering::to_lower(text);
  return std::any_of(kWireMarkers.begin(), kWireMarkers.end(), [&](std::string_view marker) {
    return lower.find(marker) != std::string::npos;
  });
}

std::vector<bool> wire_copy_flags(std::span<const size_t> members,
                                  std::span<const Articulo> articles,
                                  std::span<const TokenFeatures> features) {
  std::vector<bool> flags(members.size(), false);
  if (members.size() < 2) return flags;
  for (size_t m = 0; m < members.size(); ++m) {
    const Articulo& a = articles[members[m]];
    flags[m] = has_wire_marker(a.titulo, a.bajada);
  }
  auto groups = lead_groups(members, articles, features);
  flag_overlapping_groups(groups);
  for (const auto& g : groups) {
    if (!g.flagged) continue;
    for (size_t m : g.members) flags[m] = true;
  }
  return flags;
}

}  // namespace zelvra
