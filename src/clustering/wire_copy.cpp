#include "clustering/wire_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelvra {
namespace {

constexpr std::array<std::string_view, 7> kWireMarkers = {
    "(efe)", "agencia efe", "(afp)", "(reuters)", "associated press", "por efe", "por afp",
};
constexpr size_t kLongestMarker = std::max_element(kWireMarkers.begin(), kWireMarkers.end(),
                                                   [](std::string_view a, std::string_view b) {
                                                     return a.size() < b.size();
                                                   })->size();
constexpr size_t kMinLeadTokens = 8;
constexpr double kSharedLeadShare = 0.72;

// Members with the same lead tokens, taken together: a pair of members is flagged by the overlap
// rule exactly when their groups overlap (a group always overlaps itself) and their outlets
// differ, so it is enough to settle the question once per group.
struct LeadGroup {
  const std::vector<TokenId>* lead = nullptr;
  size_t begin = 0;  // the group's members: eligible[begin, end) of lead_groups()
  size_t end = 0;
  std::string_view outlet_slug;  // outlet of the first member
  size_t outlet = 0;             // its number among the groups' first outlets
  bool several_outlets = false;
  bool flagged = false;  // some overlapping group holds an outlet other than this group's own
};

// The groups of the members with leads long enough to count, into `groups`; `eligible` receives
// those members (indices into the member list) in the groups' order. No groups when all of them
// come from one outlet: an outlet never shares text with itself.
void lead_groups(std::span<const size_t> members, std::span<const Articulo> articles,
                 std::span<const TokenFeatures> features, std::vector<size_t>& eligible,
                 std::vector<LeadGroup>& groups) {
  eligible.clear();
  groups.clear();
  for (size_t m = 0; m < members.size(); ++m) {
    if (features[members[m]].lead_tokens.size() >= kMinLeadTokens) eligible.push_back(m);
  }
  auto lead_of = [&](size_t m) -> const std::vector<TokenId>& {
    return features[members[m]].lead_tokens;
  };
  auto outlet_of = [&](size_t m) -> std::string_view { return articles[members[m]].medio_slug; };
  std::stable_sort(eligible.begin(), eligible.end(),
                   [&](size_t a, size_t b) { return lead_of(a) < lead_of(b); });
  bool one_outlet = true;
  for (size_t at = 0; at < eligible.size(); ++at) {
    const size_t m = eligible[at];
    const std::string_view outlet = outlet_of(m);
    if (outlet != outlet_of(eligible.front())) one_outlet = false;
    if (groups.empty() || *groups.back().lead != lead_of(m)) {
      groups.push_back({&lead_of(m), at, at, outlet, 0, false, false});
    }
    LeadGroup& g = groups.back();
    g.end = at + 1;
    if (outlet != g.outlet_slug) g.several_outlets = g.flagged = true;
  }
  if (one_outlet) {
    groups.clear();
    return;
  }
  // Numbers for the outlets, so that pairs of groups compare numbers rather than texts.
  thread_local std::vector<std::string_view> slugs;
  slugs.clear();
  for (const auto& g : groups) slugs.push_back(g.outlet_slug);
  std::sort(slugs.begin(), slugs.end());
  slugs.erase(std::unique(slugs.begin(), slugs.end()), slugs.end());
  for (auto& g : groups) {
    g.outlet = static_cast<size_t>(std::lower_bound(slugs.begin(), slugs.end(), g.outlet_slug) -
                                   slugs.begin());
  }
}

// Bits set in both of two bit sets of `words` words. Built twice, with and without the processor's
// population count instruction; the loader picks the one the processor runs.
__attribute__((target_clones("popcnt", "default"))) size_t common_bits(const uint64_t* x,
                                                                       const uint64_t* y,
                                                                       size_t words) {
  size_t common = 0;
  for (size_t w = 0; w < words; ++w) common += static_cast<size_t>(std::popcount(x[w] & y[w]));
  return common;
}

// Whether the leads of two groups overlap. For many groups the leads are turned into bit sets
// over the tokens that stand in two groups or more (a token of one group alone is never shared),
// so that a pair costs a few AND and popcount steps instead of a merge. The most widespread tokens
// take the first word: its count plus the fewest tokens either lead has in the other words bounds
// what the pair can share, which settles most pairs of similar leads on one word.
class LeadOverlap {
 public:
  explicit LeadOverlap(const std::vector<LeadGroup>& groups) : groups_(groups) {
    if (groups.size() < kBitSetGroups) return;
    // Per token number, working room kept between stories and left all zero: how many groups
    // hold the token, then its bit + 1.
    thread_local std::vector<uint32_t> per_token;
    TokenId max_id = 0;
    for (const auto& g : groups) max_id = std::max(max_id, g.lead->back());
    if (per_token.size() <= max_id) per_token.resize(static_cast<size_t>(max_id) + 1, 0);
    std::vector<TokenId> seen;
    for (const auto& g : groups) {
      for (TokenId t : *g.lead) {
        if (per_token[t]++ == 0) seen.push_back(t);
      }
    }
    // Tokens of two groups or more, most widespread first.
    std::vector<std::pair<uint32_t, TokenId>> spread;
    for (TokenId t : seen) {
      if (per_token[t] >= 2) spread.emplace_back(per_token[t], t);
      per_token[t] = 0;
    }
    if (spread.size() > kMaxBitSetWords * 64) return;
    std::sort(spread.begin(), spread.end(), [](const auto& x, const auto& y) {
      return x.first != y.first ? x.first > y.first : x.second < y.second;
    });
    for (size_t bit = 0; bit < spread.size(); ++bit) {
      per_token[spread[bit].second] = static_cast<uint32_t>(bit + 1);
    }

    words_ = std::max<size_t>(1, (spread.size() + 63) / 64);
    bits_.assign(groups.size() * words_, 0);
    beyond_first_word_.assign(groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
      for (TokenId t : *groups[g].lead) {
        if (per_token[t] == 0) continue;
        const size_t bit = per_token[t] - 1;
        bits_[g * words_ + bit / 64] |= uint64_t{1} << (bit % 64);
        if (bit >= 64) ++beyond_first_word_[g];
      }
    }
    for (const auto& [count, t] : spread) per_token[t] = 0;
  }

  bool operator()(size_t i, size_t j) const {
    const auto& a = *groups_[i].lead;
    const auto& b = *groups_[j].lead;
    const auto smaller = static_cast<double>(std::min(a.size(), b.size()));
    if (words_ == 0) {
      return static_cast<double>(count_common(a, b)) / smaller >= kSharedLeadShare;
    }
    const uint64_t* x = &bits_[i * words_];
    const uint64_t* y = &bits_[j * words_];
    const size_t first = common_bits(x, y, 1);
    const size_t bound = first + std::min(beyond_first_word_[i], beyond_first_word_[j]);
    if (static_cast<double>(bound) / smaller < kSharedLeadShare) return false;
    const size_t shared = first + common_bits(x + 1, y + 1, words_ - 1);
    return static_cast<double>(shared) / smaller >= kSharedLeadShare;
  }

 private:
  static constexpr size_t kBitSetGroups = 4;
  static constexpr size_t kMaxBitSetWords = 256;
  const std::vector<LeadGroup>& groups_;
  size_t words_ = 0;  // 0: compare the token lists themselves
  std::vector<uint64_t> bits_;
  std::vector<size_t> beyond_first_word_;  // per group: its bits after the first word
};

// Settles every group: flagged when an overlapping group brings another outlet. Each pair is
// tested at most once and only while it can still change a flag, so leads that all overlap are
// settled in one sweep.
void flag_overlapping_groups(std::vector<LeadGroup>& groups) {
  size_t open = static_cast<size_t>(
      std::count_if(groups.begin(), groups.end(), [](const LeadGroup& g) { return !g.flagged; }));
  if (open == 0) return;
  const LeadOverlap overlap(groups);
  for (size_t i = 0; i < groups.size() && open > 0; ++i) {
    for (size_t j = i + 1; j < groups.size() && open > 0; ++j) {
      LeadGroup& a = groups[i];
      LeadGroup& b = groups[j];
      const bool outlets_differ = a.several_outlets || b.several_outlets || a.outlet != b.outlet;
      const bool flags_a = !a.flagged && outlets_differ;
      const bool flags_b = !b.flagged && outlets_differ;
      if (!flags_a && !flags_b) continue;
      if (!overlap(i, j)) continue;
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

// Whether `marker` starts at text[i], with ASCII letters compared in lower case.
bool marker_at(std::string_view text, size_t i, std::string_view marker) {
  if (text.size() - i < marker.size()) return false;
  for (size_t k = 0; k < marker.size(); ++k) {
    char c = text[i + k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != marker[k]) return false;
  }
  return true;
}

bool any_marker_at(std::string_view text, size_t i) {
  return std::any_of(kWireMarkers.begin(), kWireMarkers.end(),
                     [&](std::string_view m) { return marker_at(text, i, m); });
}

// Where a marker may start: its first byte and one more of its bytes that seldom follow at that
// distance, compared with the text's bytes with bit 0x20 set (ASCII letters in lower case, '('
// and ')' as they are). Every marker has a probe.
struct Probe {
  char first;
  char other;
  size_t other_at;
};
constexpr std::array<Probe, 5> kProbes = {{
    {'(', 'f', 2},   // (efe) (afp)
    {'(', ')', 8},   // (reuters)
    {'a', 'f', 9},   // agencia efe
    {'a', 'p', 11},  // associated press
    {'p', 'f', 5},   // por efe, por afp
}};
constexpr bool every_marker_probed() {
  for (std::string_view m : kWireMarkers) {
    bool probed = false;
    for (const Probe& p : kProbes) {
      probed = probed || (p.other_at < m.size() && m[0] == p.first && m[p.other_at] == p.other);
    }
    if (!probed) return false;
  }
  return true;
}
static_assert(every_marker_probed());
constexpr size_t kFarthestProbe = std::max_element(kProbes.begin(), kProbes.end(),
                                                   [](const Probe& a, const Probe& b) {
                                                     return a.other_at < b.other_at;
                                                   })->other_at;

// Whether `text`, with its ASCII letters in lower case, holds a marker. Where the processor has
// SSE2, sixteen places are probed at once, the last ones in a copy padded with zero bytes, which
// match no probe.
bool holds_marker(std::string_view text) {
#if defined(__SSE2__)
  auto probe_hits = [](const char* p) {
    const __m128i fold = _mm_set1_epi8(0x20);
    auto load = [&](size_t at) {
      return _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)), fold);
    };
    const __m128i first = load(0);
    __m128i hit = _mm_setzero_si128();
    for (const Probe& probe : kProbes) {
      hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(probe.first)),
                                            _mm_cmpeq_epi8(load(probe.other_at),
                                                           _mm_set1_epi8(probe.other))));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hit));
  };
  auto marker_among = [&](size_t i, unsigned bits) {
    for (; bits != 0; bits &= bits - 1) {
      if (any_marker_at(text, i + static_cast<size_t>(std::countr_zero(bits)))) return true;
    }
    return false;
  };
  constexpr size_t kReach = 16 + kFarthestProbe;  // bytes one probe of sixteen places reads
  size_t i = 0;
  for (; i + kReach <= text.size(); i += 16) {
    if (marker_among(i, probe_hits(text.data() + i))) return true;
  }
  for (; i < text.size(); i += 16) {
    std::array<char, kReach> padded{};
    const size_t left = text.size() - i;
    std::memcpy(padded.data(), text.data() + i, std::min(left, kReach));
    const unsigned places = left >= 16 ? 0xFFFFu : (1u << left) - 1;
    if (marker_among(i, probe_hits(padded.data()) & places)) return true;
  }
  return false;
#else
  for (size_t i = 0; i < text.size(); ++i) {
    if (any_marker_at(text, i)) return true;
  }
  return false;
#endif
}

// Full lower-casing turns a non-ASCII character into ASCII only for U+0130, which becomes "i" and
// a combining dot, and U+212A, which becomes "k". No marker holds a "k" or ends in "i", so the
// markers of the lower-cased text are those of the text with its ASCII letters in lower case.
constexpr bool lower_casing_adds_no_marker() {
  for (std::string_view m : kWireMarkers) {
    if (m.find('k') != std::string_view::npos || m.back() == 'i') return false;
  }
  return true;
}
static_assert(lower_casing_adds_no_marker());

}  // namespace

bool has_wire_marker(std::string_view titulo, std::string_view bajada) {
  if (holds_marker(titulo) || holds_marker(bajada)) return true;
  // A marker across the space that joins them starts in the title's last bytes and ends in the
  // lead's first.
  thread_local std::string joint;  // kept between calls: every member of a run is checked
  const size_t reach = kLongestMarker - 1;
  joint.assign(titulo.substr(titulo.size() - std::min(titulo.size(), reach)));
  joint.append(" ").append(bajada.substr(0, reach));
  return holds_marker(joint);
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
  thread_local std::vector<size_t> eligible;  // working room kept between stories
  thread_local std::vector<LeadGroup> groups;
  lead_groups(members, articles, features, eligible, groups);
  flag_overlapping_groups(groups);
  for (const auto& g : groups) {
    if (!g.flagged) continue;
    for (size_t at = g.begin; at < g.end; ++at) flags[eligible[at]] = true;
  }
  return flags;
}

}  // namespace zelvra
