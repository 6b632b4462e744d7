#include "clustering/wire_copy.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

constexpr std::array<std::string_view, 7> kWireMarkers = {
    "(efe)", "agencia efe", "(afp)", "(reuters)", "associated press", "por efe", "por afp",
};
constexpr size_t kLongestMarker = std::max_element(kWireMarkers.begin(), kWireMarkers.end(),
                                                   [](std::string_view a, std::string_view b) {
                                                     return a.size() < b.size();
                                                   })->size();
constexpr size_t kShortestMarker = std::min_element(kWireMarkers.begin(), kWireMarkers.end(),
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
    std::vector<TokenId> all;
    for (const auto& g : groups) all.insert(all.end(), g.lead->begin(), g.lead->end());
    std::sort(all.begin(), all.end());
    // Tokens of two groups or more with their group counts, most widespread first.
    std::vector<std::pair<size_t, TokenId>> spread;
    for (size_t i = 0; i < all.size();) {
      size_t j = i;
      while (j < all.size() && all[j] == all[i]) ++j;
      if (j - i >= 2) spread.emplace_back(j - i, all[i]);
      i = j;
    }
    if (spread.size() > kMaxBitSetWords * 64) return;
    std::sort(spread.begin(), spread.end(),
              [](const auto& x, const auto& y) { return x.first > y.first; });
    std::vector<std::pair<TokenId, size_t>> bit_of;  // token -> bit, sorted by token
    for (size_t bit = 0; bit < spread.size(); ++bit) bit_of.emplace_back(spread[bit].second, bit);
    std::sort(bit_of.begin(), bit_of.end());

    words_ = std::max<size_t>(1, (spread.size() + 63) / 64);
    bits_.assign(groups.size() * words_, 0);
    beyond_first_word_.assign(groups.size(), 0);
    for (size_t g = 0; g < groups.size(); ++g) {
      for (TokenId t : *groups[g].lead) {
        const auto it =
            std::lower_bound(bit_of.begin(), bit_of.end(), std::make_pair(t, size_t{0}));
        if (it == bit_of.end() || it->first != t) continue;
        const size_t bit = it->second;
        bits_[g * words_ + bit / 64] |= uint64_t{1} << (bit % 64);
        if (bit >= 64) ++beyond_first_word_[g];
      }
    }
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
  static constexpr size_t kBitSetGroups = 16;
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

// The markers found in one pass that looks at a window of the shortest marker's length: the
// window's last byte tells how far the window can move on without passing the start of a marker
// (zero when a marker can start right at the window), and a pair of bytes that opens no marker
// settles most of the rest.
struct MarkerIndex {
  static constexpr size_t kWindow = kShortestMarker;
  std::array<uint8_t, 256> shift{};
  std::array<uint64_t, 1024> opening{};
  MarkerIndex() {
    shift.fill(static_cast<uint8_t>(kWindow));
    for (std::string_view m : kWireMarkers) {
      for (size_t p = 0; p < kWindow; ++p) {
        const auto to_end = static_cast<uint8_t>(kWindow - 1 - p);
        for (char c : {m[p], upper(m[p])}) {
          auto& s = shift[static_cast<unsigned char>(c)];
          s = std::min(s, to_end);
        }
      }
      const size_t pair = key(m[0], m[1]);
      opening[pair / 64] |= uint64_t{1} << (pair % 64);
    }
  }
  static size_t key(char first, char second) {
    return static_cast<size_t>(static_cast<unsigned char>(first)) << 8 |
           static_cast<unsigned char>(second);
  }
  static char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
  static char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
  bool opens(char first, char second) const {
    const size_t pair = key(lower(first), lower(second));
    return (opening[pair / 64] >> (pair % 64) & 1) != 0;
  }
  // Whether `text` with its ASCII letters lower-cased holds a marker.
  bool holds_marker(std::string_view text) const {
    size_t i = 0;
    while (i + kWindow <= text.size()) {
      const uint8_t s = shift[static_cast<unsigned char>(text[i + kWindow - 1])];
      if (s != 0) {
        i += s;
        continue;
      }
      if (opens(text[i], text[i + 1]) && marker_at(text, i)) return true;
      ++i;
    }
    return false;
  }
  static bool marker_at(std::string_view text, size_t i) {
    for (std::string_view marker : kWireMarkers) {
      if (text.size() - i < marker.size()) continue;
      size_t k = 0;
      while (k < marker.size() && lower(text[i + k]) == marker[k]) ++k;
      if (k == marker.size()) return true;
    }
    return false;
  }
};

}  // namespace

bool has_wire_marker(std::string_view titulo, std::string_view bajada) {
  static const MarkerIndex index;
  // Full lower-casing turns a non-ASCII character into ASCII only for U+0130 and U+212A; without
  // them, the ASCII bytes of the lower-cased text are the text's own ASCII bytes lower-cased, in
  // the same runs, which is all that the ASCII markers see.
  auto changes_ascii = [](std::string_view t) {
    return t.find("\xC4\xB0") != std::string_view::npos ||
           t.find("\xE2\x84\xAA") != std::string_view::npos;
  };
  if (changes_ascii(titulo) || changes_ascii(bajada)) {
    return index.holds_marker(to_lower(std::string(titulo) + " " + std::string(bajada)));
  }
  if (index.holds_marker(titulo) || index.holds_marker(bajada)) return true;
  // A marker across the space that joins them starts in the title's last bytes and ends in the
  // lead's first.
  thread_local std::string joint;  // kept between calls: every member of a run is checked
  const size_t reach = kLongestMarker - 1;
  joint.assign(titulo.substr(titulo.size() - std::min(titulo.size(), reach)));
  joint.append(" ").append(bajada.substr(0, reach));
  return index.holds_marker(joint);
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
