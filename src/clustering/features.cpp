#include "clustering/features.h"

#include <algorithm>

#include "clustering/normalize_token.h"
#include "clustering/stop_words.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

constexpr size_t kMinTitleToken = 3;
constexpr size_t kMinLeadToken = 4;
constexpr size_t kLeadWords = 35;

void stem_title_token(std::string& t) {
  if (t.size() >= 6 && t.ends_with("es")) {
    t.resize(t.size() - 2);
  } else if (t.size() >= 5 && t.ends_with('s')) {
    t.pop_back();
  }
}

void stem_lead_token(std::string& t) {
  if (t.size() >= 6 && t.ends_with('s')) t.pop_back();
}

// `word` without its leading and trailing characters that are not alphanumeric.
std::string_view trim_to_alphanumeric(std::string_view word) {
  size_t begin = 0;
  while (begin < word.size()) {
    size_t next = begin;
    if (is_alphanumeric(next_code_point(word, next))) break;
    begin = next;
  }
  size_t end = word.size();
  while (end > begin) {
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
  const char32_t first = next_code_point(trimmed, pos);
  if (word_number != 0 && is_uppercase(first)) return true;
  if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  pos = 0;
  while (pos < trimmed.size()) {
    const char32_t cp = next_code_point(trimmed, pos);
    if (!is_uppercase(cp) || !is_alphabetic(cp)) return false;
  }
  return true;
}

void make_set(std::vector<TokenId>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

namespace {

uint64_t token_hash(std::string_view s) {
  uint64_t h = 0xcbf29ce484222325ULL;  // FNV-1a
  for (const char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace

TokenId TokenDictionary::number(std::string_view token) {
  if (slots_.size() < 2 * (texts_.size() + 1)) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = token_hash(token) & mask;; i = (i + 1) & mask) {
    if (slots_[i] == 0) {
      texts_.emplace_back(token);
      slots_[i] = static_cast<TokenId>(texts_.size());
      return slots_[i] - 1;
    }
    if (texts_[slots_[i] - 1] == token) return slots_[i] - 1;
  }
}

void TokenDictionary::grow() {
  std::vector<TokenId> slots(std::max<size_t>(1024, slots_.size() * 2), 0);
  const size_t mask = slots.size() - 1;
  for (size_t id = 0; id < texts_.size(); ++id) {
    size_t i = token_hash(texts_[id]) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<TokenId>(id + 1);
  }
  slots_ = std::move(slots);
}

TokenFeatures token_features(std::string_view titulo, std::string_view bajada,
                             TokenDictionary& dictionary) {
  TokenFeatures f;
  std::string t;
  const auto title_words = split_white_space(titulo);
  for (size_t number = 0; number < title_words.size(); ++number) {
    const std::string_view trimmed = trim_to_alphanumeric(title_words[number]);
    if (trimmed.empty()) continue;
    t.clear();
    append_normalized(trimmed, t);
    if (t.size() < kMinTitleToken || is_stop_word(t)) continue;
    stem_title_token(t);
    const TokenId id = dictionary.number(t);
    if (is_entity_word(trimmed, number)) f.entities.push_back(id);
    f.title_tokens.push_back(id);
  }
  const auto lead_words = split_white_space(bajada);
  const size_t lead_count = std::min(lead_words.size(), kLeadWords);
  for (size_t i = 0; i < lead_count; ++i) {
    t.clear();
    append_normalized(lead_words[i], t);
    if (t.size() < kMinLeadToken || is_stop_word(t)) continue;
    stem_lead_token(t);
    f.lead_tokens.push_back(dictionary.number(t));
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
  for (TokenId id : ids) texts.push_back(dictionary.text(id));
  std::sort(texts.begin(), texts.end());
  return texts;
}

ArticleFeatures article_features(std::string_view titulo, std::string_view bajada) {
  TokenDictionary dictionary;
  const TokenFeatures f = token_features(titulo, bajada, dictionary);
  return {token_texts(f.title_tokens, dictionary), token_texts(f.entities, dictionary),
          token_texts(f.lead_tokens, dictionary)};
}

double title_score(size_t shared_titles, size_t title_union, size_t shared_entities) {
  double score = static_cast<double>(shared_titles) / static_cast<double>(title_union);
  if (shared_entities == 1) {
    score += 0.10;
  } else if (shared_entities >= 2) {
    score += 0.24;
  }
  return score;
}

double with_lead_bonus(double title_score, size_t shared_leads) {
  if (shared_leads >= 2 && shared_leads <= 3) return title_score + 0.05;
  if (shared_leads >= 4) return title_score + kMaxLeadBonus;
  return title_score;
}

}  // namespace zelvra
