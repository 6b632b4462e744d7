#include "reader/page_translation.h"

#include <future>
#include <memory>

#include "core/json_reader.h"
#include "core/json_writer.h"
#include "net/url.h"
#include "reader/reader_window.h"
#include "reader/translation_bar.h"
#include "shell/main_thread.h"
#include "shell/windows.h"
#include "translate/translate.h"

namespace zelvra {

namespace {

constexpr std::size_t kMaxIdDigits = 9;
constexpr std::size_t kDocumentTokenDigits = 16;

bool all_of_digits(std::string_view text, std::string_view digits) {
  return text.find_first_not_of(digits) == std::string_view::npos;
}

// The form the page gives its batch ids: "b", a sequence number from 1, "-" and the document's
// token of 16 lower-case hex digits.
bool is_batch_id(std::string_view id) {
  const auto dash = id.find('-');
  if (dash == std::string_view::npos || id[0] != 'b') return false;
  const std::string_view number = id.substr(1, dash - 1);
  const std::string_view token = id.substr(dash + 1);
  return !number.empty() && number.size() <= kMaxIdDigits && number[0] != '0' && all_of_digits(number, "0123456789") &&
         token.size() == kDocumentTokenDigits && all_of_digits(token, "0123456789abcdef");
}

bool on_translation_host(const Url& url) { return url.host() && *url.host() == kTranslationHost; }

}  // namespace

bool reader_may_visit(std::string_view uri) {
  auto url = Url::parse(uri);
  if (!url || on_translation_host(*url)) return false;
  const std::string& scheme = url->scheme();
  return scheme == "http" || scheme == "https" || scheme == "about" || scheme == "data" || scheme == "blob";
}

std::optional<PageTranslationBatch> page_translation_batch(std::string_view uri) {
  auto url = Url::parse(uri);
  if (!url || !on_translation_host(*url)) return std::nullopt;
  std::string id;
  std::string q;
  for (auto& [key, value] : form_decode(url->query().value_or(""))) {
    if (key == "id") id = std::move(value);
    if (key == "q") q = std::move(value);
  }
  if (id.empty() || q.empty() || !is_batch_id(id)) return std::nullopt;
  auto parsed = parse_json_text(q);
  if (!parsed) return std::nullopt;
  PageTranslationBatch batch{std::move(id), {}};
  if (!read_json_value(parsed->value, batch.texts) || batch.texts.size() > kMaxBatchTexts) return std::nullopt;
  return batch;
}

bool on_reader_navigation(const std::string& uri, const Endpoints& endpoints) {
  auto url = Url::parse(uri);
  if (!url || !on_translation_host(*url)) return reader_may_visit(uri);
  if (auto batch = page_translation_batch(uri)) {
    try {
      spawn([batch = std::move(*batch), endpoints] { translate_page_batch(batch, endpoints); });
    } catch (...) {
      // No thread for it: no answer comes, so after its time-out the page counts every text of the
      // batch as failed and leaves them as they are.
    }
  }
  return false;
}

std::pair<std::size_t, std::string> translate_page_text(Semaphore& permits, std::size_t index, const std::string& text,
                                                         const Endpoints& endpoints) {
  const auto permit = permits.acquire();
  auto translated = translate_text(text, endpoints);
  // A text that failed comes back as no translation, so the page can tell it from one.
  if (!translated) return {index, std::string()};
  return {index, std::move(*translated)};
}

std::vector<std::string> translate_page_texts(const std::vector<std::string>& texts, const Endpoints& endpoints) {
  // The tasks own what they use, so none points into this frame.
  const auto permits = std::make_shared<Semaphore>(kPageTranslationPermits);
  const auto shared_endpoints = std::make_shared<const Endpoints>(endpoints);
  std::vector<std::future<std::pair<std::size_t, std::string>>> tasks;
  tasks.reserve(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    tasks.push_back(spawn_joinable([permits, shared_endpoints, i, text = texts[i]] {
      return translate_page_text(*permits, i, text, *shared_endpoints);
    }));
  }
  std::vector<std::string> results(texts.size());
  for (auto& task : tasks) {
    try {
      auto [index, text] = task.get();
      if (index < results.size()) results[index] = std::move(text);
    } catch (...) {
      // The position stays empty; the page leaves that node for a later pass.
    }
  }
  return results;
}

void translate_page_batch(const PageTranslationBatch& batch, const Endpoints& endpoints) {
  std::string answer = page_translation_answer(batch.id, translate_page_texts(batch.texts, endpoints));
  post_to_main([answer = std::move(answer)] {
    Windows& all = windows();
    if (auto label = find_reader_window(all)) all.evaluate(*label, answer);
  });
}

std::string page_translation_answer(std::string_view id, const std::vector<std::string>& translations) {
  std::string script = "window.__zelvraApplyTr && window.__zelvraApplyTr(";
  append_json_string(script, id);
  script += ", ";
  JsonWriter(script).string_list(translations);
  script += ");";
  return script;
}

}  // namespace zelvra
