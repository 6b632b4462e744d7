#include "clustering/features.h"

#include <algorithm>
#include <unordered_map>

#include "clustering/normalize_token.h"
#include "clustering/stop_words.h"
#include "clustering/unicode_chars.h"

namespace zelvra {
namespace {

constexpr size_t kMinTitleToken = 3;
constexpr size_t kMinLeadToken = 4;
constexpr size_t kLeadWords = 35;

bool ends_with(const std::string& s, std::string_view tail) { return s.ends_with(tail); }

std::string stem_title_token(std::string t) {
  if (t.size() >= 6 && ends_with(t, "es")) {
    t.resize(t.size() - 2);
  } else if (t.size() >= 5 && ends_with(t, "s")) {
    t.pop_back();
  }
  return t;
}

std::string stem_lead_token(std::string t) {
  if (t.size() >= 6 && ends_with(t, "s")) t.pop_back();
  return t;
}

// `word` without its leading and trailing characters that are not alphanumeric.
std::string_view trim_to_alphanumeric(std::string_view word) {
  size_t first = std::string_view::npos;
  size_t end = 0;
  size_t pos = 0;
  while (pos < word.size()) {
    const size_t at = pos;
    if (clustering::is_alphanumeric(clustering::next_code_point(word, pos))) {
      if (first == std::string_view::npos) first = at;
      end = pos;
    }
  }
  return first == std::string_view::npos ? std::string_view{} : word.substr(first, end - first);
}

// Whether a trimmed title word names something: a capitalised word after the first, a word in
// capitals only, or one holding a digit.
bool is_entity_word(std::string_view trimmed, size_t word_number) {
  size_t pos = 0;
  const char32_t first = clustering::next_code_point(trimmed, pos);
  if (word_number != 0 && clustering::is_uppercase(first)) return true;
  if (std::any_of(trimmed.begin(), trimmed.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return true;
  }
  pos = 0;
  while (pos < trimmed.size()) {
    const char32_t cp = clustering::next_code_point(trimmed, pos);
    if (!clustering::is_uppercase(cp) || !clustering::is_alphabetic(cp)) return false;
  }
  return true;
}

void make_set(std::vector<std::string>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

}  // namespace

ArticleFeatures article_features(std::string_view titulo, std::string_view bajada) {
  ArticleFeatures f;
  const auto title_words = clustering::split_white_space(titulo);
  for (size_t number = 0; number < title_words.size(); ++number) {
    const std::string_view trimmed = trim_to_alphanumeric(title_words[number]);
    if (trimmed.empty()) continue;
    std::string t = normalize_token(trimmed);
    if (t.size() < kMinTitleToken || is_stop_word(t)) continue;
    std::string s = stem_title_token(std::move(t));
    if (is_entity_word(trimmed, number)) f.entities.push_back(s);
    f.title_tokens.push_back(std::move(s));
  }
  const auto lead_words = clustering::split_white_space(bajada);
  const size_t lead_count = std::min(lead_words.size(), kLeadWords);
  for (size_t i = 0; i < lead_count; ++i) {
    std::string t = normalize_token(lead_words[i]);
    if (t.size() < kMinLeadToken || is_stop_word(t)) continue;
    f.lead_tokens.push_back(stem_lead_token(std::move(t)));
  }
  make_set(f.title_tokens);
  make_set(f.entities);
  make_set(f.lead_tokens);
  return f;
}

std::vector<TokenFeatures> number_tokens(std::span<const ArticleFeatures> features) {
  std::unordered_map<std::string_view, TokenId> numbers;
  auto convert = [&numbers](const std::vector<std::string>& tokens) {
    std::vector<TokenId> ids;
    ids.reserve(tokens.size());
    for (const auto& t : tokens) {
      ids.push_back(numbers.try_emplace(t, static_cast<TokenId>(numbers.size())).first->second);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  std::vector<TokenFeatures> out;
  out.reserve(features.size());
  for (const auto& f : features) {
    out.push_back({convert(f.title_tokens), convert(f.entities), convert(f.lead_tokens)});
  }
  return out;
}

double similarity_from_counts(size_t shared_titles, size_t title_union, size_t shared_entities,
                              size_t shared_leads) {
  double score = static_cast<double>(shared_titles) / static_cast<double>(title_union);
  if (shared_entities == 1) {
    score += 0.10;
  } else if (shared_entities >= 2) {
    score += 0.24;
  }
  if (shared_leads >= 2 && shared_leads <= 3) {
    score += 0.05;
  } else if (shared_leads >= 4) {
    score += 0.12;
  }
  return score;
}

}  // namespace zelvra
