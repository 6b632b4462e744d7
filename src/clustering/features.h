// Article features: the token sets that clustering compares, and the similarity score of two
// articles.
//
// Every article is reduced once to three sets of normalised tokens (see normalize_token.h): its
// title tokens, the subset of them that look like names or figures (entities), and the tokens of
// the first 35 words of its lead. Within a run each distinct token gets a number from the run's
// TokenDictionary, and sets are sorted vectors of numbers without duplicates: the same membership
// and sizes as sets of texts, intersected by one merge. Everything here is pure and never fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace zelvra {

template <class Token>
struct BasicFeatures {
  std::vector<Token> title_tokens;  // sorted, no duplicates
  std::vector<Token> entities;      // sorted, no duplicates; each also a title token
  std::vector<Token> lead_tokens;   // sorted, no duplicates

  bool operator==(const BasicFeatures&) const = default;
};

using TokenId = uint32_t;
using TokenFeatures = BasicFeatures<TokenId>;

// Tokens as texts, sorted byte-wise.
using ArticleFeatures = BasicFeatures<std::string>;

// The numbers of one run's tokens, given in order of first appearance. Numbers mean nothing
// across dictionaries.
class TokenDictionary {
 public:
  TokenId number(std::string_view token);
  std::string_view text(TokenId id) const {
    return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
  }

  // The numbers of `tokens` in order, into `ids`: the same as calling number() on each.
  void numbers(std::span<const std::string_view> tokens, std::vector<TokenId>& ids);

  // Makes room for `tokens` distinct tokens at once.
  void reserve(size_t tokens);

 private:
  void make_room(size_t more);
  void grow(size_t at_least);
  TokenId find_or_add(std::string_view token, uint64_t hash);

  size_t size() const { return starts_.size() - 1; }

  std::vector<uint64_t> hashes_;  // working room of numbers()
  std::string bytes_;             // the texts one after the other
  std::vector<size_t> starts_{0};  // where each text starts in bytes_, then where the last ends
  // Open addressing: the high 32 bits of the token's hash above id + 1, or 0 for an empty slot.
  std::vector<uint64_t> slots_;
};

// Title tokens and entities of `titulo` and lead tokens of `bajada`:
// - title: words split at white space and numbered from 0; each word loses its leading and
//   trailing non-alphanumeric characters and is normalised; tokens of fewer than 3 bytes and stop
//   words (tested before stemming) are dropped; then "es" is removed from tokens of 6 or more
//   bytes, else a final "s" from tokens of 5 or more. The token is also an entity when the trimmed
//   word is not word 0 and starts with an uppercase letter, or is all uppercase letters, or holds
//   an ASCII digit.
// - lead: the first 35 words, normalised; fewer than 4 bytes or stop word dropped; a final "s"
//   removed from tokens of 6 or more bytes.
TokenFeatures token_features(std::string_view titulo, std::string_view bajada,
                             TokenDictionary& dictionary);

// The same sets as texts.
ArticleFeatures article_features(std::string_view titulo, std::string_view bajada);

// Texts of `ids`, sorted byte-wise.
std::vector<std::string> token_texts(const std::vector<TokenId>& ids,
                                     const TokenDictionary& dictionary);

// Members common to two sorted vectors without duplicates. Numbers are merged without branches,
// which the processor cannot predict for sets of unrelated tokens; texts the ordinary way.
template <class Token>
size_t count_common(const std::vector<Token>& a, const std::vector<Token>& b) {
  size_t common = 0;
  size_t i = 0;
  size_t j = 0;
  if constexpr (std::is_integral_v<Token>) {
    // Sets whose ranges do not meet share nothing: frequent for unrelated articles, whose own
    // tokens were numbered as they came.
    if (a.empty() || b.empty() || a.back() < b.front() || b.back() < a.front()) return 0;
    const Token* x = a.data();
    const Token* y = b.data();
    while (i < a.size() && j < b.size()) {
      const Token u = x[i];
      const Token v = y[j];
      common += u == v ? 1 : 0;
      i += u <= v ? 1 : 0;
      j += v <= u ? 1 : 0;
    }
    return common;
  }
  while (i < a.size() && j < b.size()) {
    if (a[i] < b[j]) {
      ++i;
    } else if (b[j] < a[i]) {
      ++j;
    } else {
      ++common;
      ++i;
      ++j;
    }
  }
  return common;
}

// The most that the lead bonus can add to a title score.
inline constexpr double kMaxLeadBonus = 0.12;

// shared / union of the title tokens plus 0.10 for one shared entity or 0.24 for two or more, in
// double precision and in this order. Inline: grouping scores millions of pairs in its worst case.
inline double title_score(size_t shared_titles, size_t title_union, size_t shared_entities) {
  double score = static_cast<double>(shared_titles) / static_cast<double>(title_union);
  if (shared_entities == 1) {
    score += 0.10;
  } else if (shared_entities >= 2) {
    score += 0.24;
  }
  return score;
}

// `title_score` plus 0.05 for 2 or 3 shared lead tokens or 0.12 for four or more.
inline double with_lead_bonus(double title_score, size_t shared_leads) {
  if (shared_leads >= 2 && shared_leads <= 3) return title_score + 0.05;
  if (shared_leads >= 4) return title_score + kMaxLeadBonus;
  return title_score;
}

// Symmetric score of two articles: 0.0 when they share fewer than two title tokens (whatever
// their entities and leads share), otherwise up to 1.36.
template <class Token>
double similarity(const BasicFeatures<Token>& a, const BasicFeatures<Token>& b) {
  if (a.title_tokens.empty() || b.title_tokens.empty()) return 0.0;
  const size_t shared = count_common(a.title_tokens, b.title_tokens);
  if (shared < 2) return 0.0;
  return with_lead_bonus(title_score(shared, a.title_tokens.size() + b.title_tokens.size() - shared,
                                     count_common(a.entities, b.entities)),
                         count_common(a.lead_tokens, b.lead_tokens));
}

}  // namespace zelvra
