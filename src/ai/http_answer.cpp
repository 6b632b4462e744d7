#include "ai/http_answer.h"

#include <exception>

#include "net/http_status.h"
#include "net/percent_encoding.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {
namespace {

void replace_all(std::string& text, std::string_view what, std::string_view with) {
  if (what.empty()) return;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

bool is_success_status(long status) { return status >= 200 && status <= 299; }

std::string ai_status_text(long code) {
  const auto phrase = reason_phrase(code);
  return std::to_string(code) + " " + std::string(phrase ? *phrase : "<unknown status code>");
}

std::string cut_error_body(const HttpResponse& response, std::string_view secret) {
  if (response.body_error) return {};
  const std::string body = hide_secret(repair_utf8(response.body), secret);
  return std::string(utf8_prefix(body, kErrorBodyChars));
}

Result<Json> read_answer_json(const HttpResponse& response) {
  try {
    return Json::parse(repair_utf8(response.body));
  } catch (const std::exception& e) {
    return Error{repair_utf8(e.what())};
  }
}

Result<Json> exchange_json(const HttpClient& client, HttpRequest request, const AiErrorWording& wording,
                           std::string_view secret) {
  request.same_origin_redirects = true;
  const HttpResult result = client.send(request);
  if (!result.ok()) return Error{hide_secret(wording.connect + result.error, secret)};
  const HttpResponse& response = *result.response;
  if (!is_success_status(response.status)) {
    std::string text = wording.status + ai_status_text(response.status);
    if (wording.with_body) text += ": " + cut_error_body(response, secret);
    return Error{hide_secret(text, secret)};
  }
  if (response.body_error) return Error{hide_secret(wording.connect + *response.body_error, secret)};
  auto answer = read_answer_json(response);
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

std::string hide_secret(std::string_view text, std::string_view secret) {
  std::string out(text);
  if (secret.empty()) return out;
  replace_all(out, secret, "***");
  for (const EncodeSet set : {EncodeSet::kComponent, EncodeSet::kFormUrlencoded}) {
    const std::string encoded = percent_encode(secret, set);
    if (encoded != secret) replace_all(out, encoded, "***");
  }
  return out;
}

}  // namespace zelvra
