// The program's side of the translation bar (reader/translation_bar.h): the reader window's
// navigation hook reads each batch from the address the page navigates to, cancels that
// navigation, translates the texts four at a time and hands the translations back to the page.
//
// Nothing from the page or the translation service becomes script source except through our JSON
// writer, and the batch id only after it matched the form the page gives it ("b", a number, "-" and
// the document's token). That token is what keeps an answer to the document that asked for it: the
// answer goes to whatever page the reader shows when it is ready, and any other document has no
// batch of that id (reader/translation_bar.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/endpoints.h"
#include "platform/task_runtime.h"

namespace zelvra {

// Texts of one batch translated at a time.
inline constexpr std::ptrdiff_t kPageTranslationPermits = 4;
// The most texts the bar puts in one batch; a larger batch does not come from the bar.
inline constexpr std::size_t kMaxBatchTexts = 6;

struct PageTranslationBatch {
  std::string id;                  // "b1-{token}", "b2-{token}", ... (token: 16 hex digits, one per document)
  std::vector<std::string> texts;  // in node order
};

// The batch carried by a navigation to the translation host: the last "id" and the last "q" of the
// form-decoded query, q being a JSON array of strings. Nothing when the address is not on that host,
// when either is missing or empty, when q is not such an array, when it holds more texts than the
// bar ever sends (each text costs a request) or when the id is not "b", 1 to 9 digits (no leading
// zero), "-" and 16 lower-case hex digits.
std::optional<PageTranslationBatch> page_translation_batch(std::string_view uri);

// Where any reader window may go: http and https addresses and documents made inside the page
// (about:, data:, blob:), but never the translation host; zelvra:, file: and every other scheme
// are refused.
bool reader_may_visit(std::string_view uri);

// The navigation hook of a reader window with the translation bar: every navigation to the
// translation host is cancelled (false) and its batch, when it carries one, translated in the
// background; everything else as reader_may_visit says.
bool on_reader_navigation(const std::string& uri, const Endpoints& endpoints);

// One text of a batch: (index, its translation), or (index, the empty text) when translating fails.
// Waits for a permit of the batch first.
std::pair<std::size_t, std::string> translate_page_text(Semaphore& permits, std::size_t index, const std::string& text,
                                                         const Endpoints& endpoints);

// The translations of a batch, in its order: four texts at a time; a text that failed, or whose task
// ended abnormally, becomes the empty text (no translation: the page leaves its node as it is and a
// later pass asks for it again). A blank text needs no request and is the empty text too.
std::vector<std::string> translate_page_texts(const std::vector<std::string>& texts, const Endpoints& endpoints);

// Translates the batch and evaluates the answer in the reader window on the main thread; with no
// reader window open by then, the answer is dropped. Runs on a worker thread. The page shown by
// then may be another document than the one that asked: the answer's id matches none of its
// batches, and it changes nothing there.
void translate_page_batch(const PageTranslationBatch& batch, const Endpoints& endpoints);

// The answer script: window.__zelvraApplyTr && window.__zelvraApplyTr("b1-{token}", ["...", ...]);
std::string page_translation_answer(std::string_view id, const std::vector<std::string>& translations);

}  // namespace zelvra
