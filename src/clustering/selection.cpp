/*
 * Sorts the built stories into the story order and keeps some of them in three quota passes.
 * Sorted holds a permutation of positions into the built list. Selection records taken ids as
 * views into those stories' strings, so the stories stay in place until the passes end. Only then
 * are the chosen ones moved out.
 */
#include "clustering/selection.h"

#include <algorithm>
#include <numeric>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace zelvra {

bool historia_before(const Historia& a, const Historia& b) {
  if (a.medios_count != b.medios_count) return a.medios_count > b.medios_count;
  if (a.articulos != b.articulos) return a.articulos > b.articulos;
  // When all three keys are equal this answers false both ways, so the stable sort keeps the built
  // order.
  return a.actualizado_ts > b.actualizado_ts;
}

namespace {

// Stories by their place in the story order.
class Sorted {
 public:
  explicit Sorted(const std::vector<Historia>& built) : built_(built), order_(built.size()) {
    std::iota(order_.begin(), order_.end(), size_t{0});
    // Numbers are sorted rather than the stories themselves, which are much larger to move.
    std::stable_sort(order_.begin(), order_.end(),
                     [&](size_t a, size_t b) { return historia_before(built[a], built[b]); });
  }
  const Historia& operator[](size_t i) const { return built_[order_[i]]; }
  size_t position(size_t i) const { return order_[i]; }  // in the built list
  size_t size() const { return order_.size(); }

 private:
  const std::vector<Historia>& built_;
  std::vector<size_t> order_;
};

class Selection {
 public:
  explicit Selection(const Sorted& sorted) : sorted_(sorted) {}

  // Taken is judged by id, so a later story with an already taken id is never taken.
  bool taken(size_t i) const { return ids_.contains(sorted_[i].id); }

  void take(size_t i) {
    // A repeated id leaves chosen_ unchanged, so no position is listed twice.
    if (ids_.insert(sorted_[i].id).second) chosen_.push_back(i);
  }

  size_t size() const { return chosen_.size(); }

  std::vector<size_t> chosen() const { return chosen_; }

 private:
  const Sorted& sorted_;
  std::unordered_set<std::string_view> ids_;
  std::vector<size_t> chosen_;
};

}  // namespace

std::vector<Historia> select_stories(std::vector<Historia> built, const OutletMap& outlets) {
  const Sorted sorted(built);
  Selection selection(sorted);

  std::unordered_map<std::string_view, size_t> favourite_counts;
  for (size_t i = 0; i < sorted.size(); ++i) {
    // Every favourite outlet of the story that is still under its quota is counted, even when the
    // story's id was already taken. The story is taken when at least one count was raised.
    bool marked = false;
    for (const std::string& slug : sorted[i].fuentes) {
      const auto it = outlets.find(slug);
      if (it == outlets.end() || !it->second->favorito) continue;
      size_t& count = favourite_counts[slug];
      if (count < kFavouriteQuota) {
        ++count;
        marked = true;
      }
    }
    if (marked) selection.take(i);
  }

  std::unordered_map<std::string, size_t> region_counts;
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (selection.taken(i)) continue;
    // The count rises whenever the pair is under quota, even if take() then refuses a repeated id.
    size_t& count = region_counts[sorted[i].region + ":" + sorted[i].subregion];
    if (count < kRegionQuota) {
      ++count;
      selection.take(i);
    }
  }

  // When the first two passes already hold 480 or more, this pass takes nothing.
  for (size_t i = 0; i < sorted.size() && selection.size() < kStoryTarget; ++i) {
    if (!selection.taken(i)) selection.take(i);
  }

  std::vector<size_t> chosen = selection.chosen();
  std::stable_sort(chosen.begin(), chosen.end(),
                   [&](size_t a, size_t b) { return historia_before(sorted[a], sorted[b]); });
  std::vector<Historia> out;
  out.reserve(chosen.size());
  // position() maps the sorted index back to the built list. `built` is owned by value, so its
  // stories can be moved out.
  for (size_t i : chosen) out.push_back(std::move(built[sorted.position(i)]));
  return out;
}

}  // namespace zelvra
