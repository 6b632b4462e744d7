/*
 * Keeps a fixed list of texts in an open-addressing hash table of places, with linear probing, and
 * finds a text's place without allocating. The constructor records the smallest and largest entry
 * sizes and a sketch bitmap, then inserts each place. find() rejects by size, then by sketch, and
 * only then walks the same probe sequence the insert used.
 */
#include "clustering/text_table.h"

#include <algorithm>
#include <bit>

namespace zelvra {

TextTable::TextTable(std::vector<std::string> texts) : texts_(std::move(texts)) {
  // At most a quarter full, so that a miss usually ends at the first empty slot.
  slots_.assign(std::bit_ceil(std::max<size_t>(16, 4 * texts_.size())), 0);
  const size_t mask = slots_.size() - 1;
  // Seeding with the first entry's size lets the loop take the minimum; an empty list gets min 1
  // and max 0, so every find() returns npos at the size check.
  min_size_ = texts_.empty() ? 1 : texts_.front().size();
  for (size_t place = 0; place < texts_.size(); ++place) {
    const std::string& t = texts_[place];
    min_size_ = std::min(min_size_, t.size());
    max_size_ = std::max(max_size_, t.size());
    if (!t.empty()) {
      const size_t bit = sketch_bit(t);
      sketch_[bit / 64] |= uint64_t{1} << (bit % 64);
    }
    size_t i = text_hash(t) & mask;
    for (; slots_[i] != 0; i = (i + 1) & mask) {
      if (texts_[slots_[i] - 1] == t) break;  // a repeated entry keeps its first place
    }
    if (slots_[i] == 0) slots_[i] = static_cast<uint32_t>(place + 1);
  }
}

size_t TextTable::find(std::string_view text) const {
  if (text.size() < min_size_ || text.size() > max_size_) return npos;
  if (!text.empty()) {
    const size_t bit = sketch_bit(text);
    if ((sketch_[bit / 64] >> (bit % 64) & 1) == 0) return npos;
  }
  const size_t mask = slots_.size() - 1;
  // Stops at the first empty slot, since no insert ever skipped past one.
  for (size_t i = text_hash(text) & mask; slots_[i] != 0; i = (i + 1) & mask) {
    if (texts_[slots_[i] - 1] == text) return slots_[i] - 1;
  }
  return npos;
}

}  // namespace zelvra
