// Reading the answers of AI services over HTTP, the same way for every provider.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "ai/secret_masking.h"
#include "core/json_reader.h"
#include "core/result.h"
#include "net/http_client.h"

namespace zelvra {

// Longest piece of an error body quoted in an error text, in characters.
inline constexpr size_t kErrorBodyChars = 240;

bool is_success_status(long status);

// "401 Unauthorized"; "599 <unknown status code>" for a code without a standard phrase.
std::string ai_status_text(long code);

// The body of an error answer for an error text: decoded as UTF-8 (U+FFFD for bad sequences), the
// secret hidden in every spelling, then its first 240 characters (hidden before the cut, so a key
// that the cut would split is hidden whole). A body that could not be read whole counts as empty.
std::string cut_error_body(const HttpResponse& response, std::string_view secret);

// The answer body parsed as JSON (made valid UTF-8 first). Failure: the JSON reader's own
// description, with no prefix.
Result<Json> read_answer_json(const HttpResponse& response);

// How one provider words the failures of a request.
struct AiErrorWording {
  std::string connect;     // before the transport's description: "Error conectando con Claude: "
  std::string status;      // before the status text: "Claude respondió "
  bool with_body = true;   // the status text is followed by ": " and the cut error body
};

// Sends `request` (kept on its origin: no redirect elsewhere) and reads a 2xx answer as JSON.
// Errors: the connection wording with the transport's description (also for a body cut off), the
// status wording, or the JSON reader's description. Every error text passes through hide_secret
// with `secret` on its way out.
Result<Json> exchange_json(const HttpClient& client, HttpRequest request, const AiErrorWording& wording,
                           std::string_view secret);

// The member `key` of `v` when `v` is an object holding it, else nothing.
const Json* json_member(const Json& v, std::string_view key);

// The string found by following `path` from `answer`: a name steps into that member of an object,
// an empty name into the first element of a non-empty array. Nothing when a step fails or the end
// is not a string.
const std::string* json_text_at(const Json& answer, std::initializer_list<std::string_view> path);

// A base address as the settings give it: trimmed, every trailing "/" removed.
std::string_view trimmed_base(std::string_view address);

}  // namespace zelvra
