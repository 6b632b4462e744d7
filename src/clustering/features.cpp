#include "clustering/features.h"

#include <algorithm>
#include <bit>

#include "clustering/normalize_token.h"
#include "clustering/stop_words.h"
#include "clustering/text_table.h"
#include "clustering/words.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

constexpr size_t kMinTitleToken = 3;
constexpr size_t kMinLeadToken = 4;
constexpr size_t kLeadWords = 35;

// How many bytes stemming removes from the end of a title token: "es" from tokens of 6 or more
// bytes, else a final "s" from tokens of 5 or more.
size_t title_stem_cut(std::string_view t) {
  if (t.size() >= 6 && t.ends_with("es")) return 2;
  if (t.size() >= 5 && t.ends_with('s')) return 1;
  return 0;
}

// The same for a lead token: a final "s" from tokens of 6 or more bytes.
size_t lead_stem_cut(std::string_view t) { return t.size() >= 6 && t.ends_with('s') ? 1 : 0; }

// Whether the character at word[pos] is alphanumeric; moves `pos` past it.
bool next_is_alphanumeric(std::string_view word, size_t& pos) {
  if (is_ascii_byte(word[pos])) return is_ascii_alphanumeric(word[pos++]);
  return is_alphanumeric(next_code_point(word, pos));
}

// `word` without its leading and trailing characters that are not alphanumeric.
std::string_view trim_to_alphanumeric(std::string_view word) {
  size_t begin = 0;
  while (begin < word.size()) {
    size_t next = begin;
    if (next_is_alphanumeric(word, next)) break;
    begin = next;
  }
  size_t end = word.size();
  while (end > begin) {
    if (is_ascii_byte(word[end - 1])) {
      if (is_ascii_alphanumeric(word[end - 1])) break;
      --end;
      continue;
    }
    size_t start = end - 1;  // back to the first byte of the last character
    while (start > begin && end - start < 4 &&
           (static_cast<unsigned char>(word[start]) & 0xC0) == 0x80) {
      --start;
    }
    size_t after = start;
    const char32_t cp = next_code_point(word, after);
    if (after != end) {  // a stray byte, read as U+FFFD
      --end;
      continue;
    }
    if (is_alphanumeric(cp)) break;
    end = start;
  }
  return word.substr(begin, end - begin);
}

// Whether a trimmed title word names something: a capitalised word after the first, a word in
// capitals only, or one holding a digit.
bool is_entity_word(std::string_view trimmed, size_t word_number) {
  size_t pos = 0;
  const bool first_upper = is_ascii_byte(trimmed[0]) ? is_ascii_upper(trimmed[0])
                                                     : is_uppercase(next_code_point(trimmed, pos));
  if (word_number != 0 && first_upper) return true;
  if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  if (!first_upper) return false;
  pos = 0;
  while (pos < trimmed.size()) {
    if (is_ascii_byte(trimmed[pos])) {
      if (!is_ascii_upper(trimmed[pos++])) return false;
      continue;
    }
    const char32_t cp = next_code_point(trimmed, pos);
    if (!is_uppercase(cp) || !is_alphabetic(cp)) return false;
  }
  return true;
}

// Sorts `v` and drops repeated numbers. The sets of one article are short, where insertion into
// place beats a general sort.
void make_set(std::vector<TokenId>& v) {
  if (v.size() > 48) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return;
  }
  size_t kept = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const TokenId x = v[i];
    size_t at = kept;
    while (at > 0 && v[at - 1] > x) --at;
    if (at > 0 && v[at - 1] == x) continue;
    for (size_t k = kept; k > at; --k) v[k] = v[k - 1];
    v[at] = x;
    ++kept;
  }
  v.resize(kept);
}

}  // namespace

TokenId TokenDictionary::number(std::string_view token) {
  make_room(1);
  return find_or_add(token, text_hash(token));
}

void TokenDictionary::numbers(std::span<const std::string_view> tokens, std::vector<TokenId>& ids) {
  make_room(tokens.size());
  // The slots and texts that the look-ups will read are fetched ahead, all at once, so that their
  // memory latencies overlap instead of adding up.
  hashes_.resize(tokens.size());
  const size_t mask = slots_.size() - 1;
  for (size_t i = 0; i < tokens.size(); ++i) {
    hashes_[i] = text_hash(tokens[i]);
    __builtin_prefetch(&slots_[hashes_[i] & mask]);
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const uint64_t slot = slots_[hashes_[i] & mask];
    if (slot != 0) __builtin_prefetch(bytes_.data() + starts_[(slot & 0xFFFFFFFFu) - 1]);
  }
  ids.clear();
  for (size_t i = 0; i < tokens.size(); ++i) ids.push_back(find_or_add(tokens[i], hashes_[i]));
}

void TokenDictionary::make_room(size_t more) {
  const size_t needed = 2 * (size() + more);
  if (slots_.size() < needed + 2) grow(std::max(2 * slots_.size(), needed + 2));
}

TokenId TokenDictionary::find_or_add(std::string_view token, uint64_t hash) {
  const uint64_t tag = hash >> 32;
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const uint64_t slot = slots_[i];
    if (slot == 0) {
      bytes_.append(token);
      starts_.push_back(bytes_.size());
      slots_[i] = tag << 32 | size();
      return static_cast<TokenId>(size() - 1);
    }
    const auto id = static_cast<TokenId>((slot & 0xFFFFFFFFu) - 1);
    if (slot >> 32 == tag && text(id) == token) return id;
  }
}

void TokenDictionary::reserve(size_t tokens) {
  starts_.reserve(tokens + 1);
  bytes_.reserve(8 * tokens);
  if (slots_.size() < 2 * tokens + 2) grow(2 * tokens + 2);
}

void TokenDictionary::grow(size_t at_least) {
  std::vector<uint64_t> slots(std::bit_ceil(std::max<size_t>(1024, at_least)), 0);
  const size_t mask = slots.size() - 1;
  for (size_t id = 0; id < size(); ++id) {
    const uint64_t hash = text_hash(text(id));
    size_t i = hash & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = (hash >> 32) << 32 | (id + 1);
  }
  slots_ = std::move(slots);
}

namespace {

// The tokens of one article before they are numbered, in the order they were found; the texts
// live in one buffer kept between calls, of which the first `used` bytes are in use.
struct Candidates {
  enum Kind : uint8_t { title, title_entity, lead };
  std::string bytes;
  size_t used = 0;
  std::vector<size_t> ends;
  std::vector<Kind> kinds;
  std::vector<std::string_view> views;
  std::vector<TokenId> ids;

  void clear() {
    used = 0;
    ends.clear();
    kinds.clear();
  }
  // Writes `word` normalised after the last token and stems it with `stem_cut`; false, and
  // nothing kept, when it has fewer than `min_size` bytes or is a stop word (tested before
  // stemming). keep_open() then makes it a token.
  bool normalize(std::string_view word, size_t min_size, size_t (*stem_cut)(std::string_view)) {
    if (word.size() < min_size) return false;  // normalising never lengthens a word
    if (bytes.size() < used + word.size()) bytes.resize(std::max(2 * bytes.size(), used + word.size()));
    const size_t written = write_normalized(word, bytes.data() + used);
    const std::string_view t(bytes.data() + used, written);
    if (t.size() < min_size || is_stop_word(t)) return false;
    used += written - stem_cut(t);
    return true;
  }
  void keep_open(Kind kind) {
    ends.push_back(used);
    kinds.push_back(kind);
  }
};

}  // namespace

TokenFeatures token_features(std::string_view titulo, std::string_view bajada,
                             TokenDictionary& dictionary) {
  thread_local Candidates c;  // working room: a run extracts the tokens of every article
  c.clear();
  size_t number = 0;
  for_each_word(titulo, [&](std::string_view word) {
    const size_t this_number = number++;
    const std::string_view trimmed = trim_to_alphanumeric(word);
    if (trimmed.empty()) return true;
    if (c.normalize(trimmed, kMinTitleToken, title_stem_cut)) {
      c.keep_open(is_entity_word(trimmed, this_number) ? Candidates::title_entity
                                                        : Candidates::title);
    }
    return true;
  });
  size_t lead_words = 0;
  for_each_word(bajada, [&](std::string_view word) {
    if (lead_words++ == kLeadWords) return false;
    if (c.normalize(word, kMinLeadToken, lead_stem_cut)) c.keep_open(Candidates::lead);
    return true;
  });

  c.views.clear();
  for (size_t i = 0, begin = 0; i < c.ends.size(); begin = c.ends[i++]) {
    c.views.push_back(std::string_view(c.bytes.data() + begin, c.ends[i] - begin));
  }
  dictionary.numbers(c.views, c.ids);
  TokenFeatures f;
  const auto leads = static_cast<size_t>(std::count(c.kinds.begin(), c.kinds.end(), Candidates::lead));
  f.lead_tokens.reserve(leads);
  f.title_tokens.reserve(c.ids.size() - leads);
  f.entities.reserve(static_cast<size_t>(
      std::count(c.kinds.begin(), c.kinds.end(), Candidates::title_entity)));
  for (size_t i = 0; i < c.ids.size(); ++i) {
    if (c.kinds[i] == Candidates::lead) {
      f.lead_tokens.push_back(c.ids[i]);
    } else {
      if (c.kinds[i] == Candidates::title_entity) f.entities.push_back(c.ids[i]);
      f.title_tokens.push_back(c.ids[i]);
    }
  }
  make_set(f.title_tokens);
  make_set(f.entities);
  make_set(f.lead_tokens);
  return f;
}

std::vector<std::string> token_texts(const std::vector<TokenId>& ids,
                                     const TokenDictionary& dictionary) {
  std::vector<std::string> texts;
  texts.reserve(ids.size());
  for (TokenId id : ids) texts.emplace_back(dictionary.text(id));
  std::sort(texts.begin(), texts.end());
  return texts;
}

ArticleFeatures article_features(std::string_view titulo, std::string_view bajada) {
  TokenDictionary dictionary;
  const TokenFeatures f = token_features(titulo, bajada, dictionary);
  return {token_texts(f.title_tokens, dictionary), token_texts(f.entities, dictionary),
          token_texts(f.lead_tokens, dictionary)};
}

}  // namespace zelvra
