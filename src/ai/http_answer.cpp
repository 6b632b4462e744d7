/*
 * Sends one AI request and reads its JSON answer. exchange_json keeps redirects on the origin,
 * send_and_read checks transport, status and body in that order, read_answer_json parses, and
 * every error leaves through hide_secret. json_member and json_text_at then walk the answer
 * without throwing.
 */
#include "ai/http_answer.h"

#include <exception>

#include "net/http_status.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

// exchange_json before the secret is hidden in its error texts (the quoted body has it hidden
// already, before it was cut).
Result<Json> send_and_read(const HttpClient& client, const HttpRequest& request, const AiErrorWording& wording,
                           std::string_view secret) {
  const HttpResult result = client.send(request);
  if (!result.ok()) return Error{wording.connect + result.error};
  const HttpResponse& response = *result.response;
  // A non-2xx answer is reported before body_error is looked at, and a cut-off body then quotes as
  // empty.
  if (!is_success_status(response.status)) {
    std::string text = wording.status + ai_status_text(response.status);
    if (wording.with_body) text += ": " + cut_error_body(response, secret);
    return Error{std::move(text)};
  }
  // A 2xx answer whose body was cut off is a connection error and is never parsed.
  if (response.body_error) return Error{wording.connect + *response.body_error};
  return read_answer_json(response);
}

}  // namespace

bool is_success_status(long status) { return status >= 200 && status <= 299; }

std::string ai_status_text(long code) {
  const auto phrase = reason_phrase(code);
  return std::to_string(code) + " " + std::string(phrase ? *phrase : "<unknown status code>");
}

std::string cut_error_body(const HttpResponse& response, std::string_view secret) {
  if (response.body_error) return {};
  return hide_secret(repair_utf8(response.body), secret, kErrorBodyChars);
}

Result<Json> read_answer_json(const HttpResponse& response) {
  try {
    return Json::parse(repair_utf8(response.body));
  } catch (const std::exception& e) {
    // The reader's message is repaired to valid UTF-8 before it becomes the error text.
    return Error{repair_utf8(e.what())};
  }
}

Result<Json> exchange_json(const HttpClient& client, HttpRequest request, const AiErrorWording& wording,
                           std::string_view secret) {
  request.same_origin_redirects = true;
  auto answer = send_and_read(client, request, wording, secret);
  // The key is hidden again over the whole text with no length limit, so it is also caught in
  // transport descriptions and status wording.
  if (!answer) return Error{hide_secret(answer.error(), secret)};
  return answer;
}

const Json* json_member(const Json& v, std::string_view key) {
  if (!v.is_object()) return nullptr;
  const auto it = v.find(key);
  return it == v.end() ? nullptr : &*it;
}

const std::string* json_text_at(const Json& answer, std::initializer_list<std::string_view> path) {
  const Json* at = &answer;
  for (const std::string_view step : path) {
    if (step.empty()) {
      // An empty step picks the first element: the path {"choices","","text"} reaches
      // choices[0].text.
      at = at->is_array() && !at->empty() ? &at->front() : nullptr;
    } else {
      at = json_member(*at, step);
    }
    if (at == nullptr) return nullptr;
  }
  return at->is_string() ? &at->get_ref<const std::string&>() : nullptr;
}

std::string_view trimmed_base(std::string_view address) {
  address = trim_space(address);
  while (address.ends_with('/')) address.remove_suffix(1);
  return address;
}

}  // namespace zelvra
