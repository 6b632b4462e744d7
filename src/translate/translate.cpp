/*
 * Translates a text into Spanish with one GET to the translate endpoint and reads the translation
 * out of the JSON answer. translate_text trims the input, builds the address with request_url,
 * checks the transport, the body and then the status in that order, parses the body, and joins its
 * pieces with translated_segments.
 */
#include "translate/translate.h"

#include <exception>

#include "net/http_client.h"
#include "net/http_status.h"
#include "net/url.h"
#include "text/unicode.h"

namespace zelvra {
namespace {

constexpr unsigned kTranslateTimeoutSeconds = 12;
constexpr std::string_view kTranslatePath = "/translate_a/single";
constexpr std::string_view kUserAgent = "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36";

// The query fixes the source to automatic detection and the target to "es". form_encode escapes
// the text, so spaces or "&" in it cannot break the query.
std::string request_url(std::string_view text, const Endpoints& endpoints) {
  const FormPairs query = {
      {"client", "gtx"}, {"sl", "auto"}, {"tl", "es"}, {"dt", "t"}, {"q", std::string(text)},
  };
  return endpoints.translate + std::string(kTranslatePath) + "?" + form_encode(query);
}

}  // namespace

// Example: [[["Hola ","Hello "],["mundo","world"]],null] gives "Hola mundo". Only the first
// element of each segment is kept, and later members of the answer are ignored.
std::string translated_segments(const Json& answer) {
  std::string out;
  if (!answer.is_array() || answer.empty()) return out;
  const Json& segments = answer.front();
  if (!segments.is_array()) return out;
  for (const Json& segment : segments) {
    if (segment.is_array() && !segment.empty() && segment.front().is_string()) {
      out += segment.front().get_ref<const std::string&>();
    }
  }
  return out;
}

Result<std::string> translate_text(std::string_view text, const Endpoints& endpoints) {
  const std::string_view trimmed = trim_space(text);
  if (trimmed.empty()) return std::string();

  const HttpClient client = make_client(kTranslateTimeoutSeconds);
  HttpResult result = client.get(request_url(trimmed, endpoints), {{"User-Agent", std::string(kUserAgent)}});
  if (!result.ok()) return Error{"Error conectando con Google Translate: " + result.error};
  const HttpResponse& response = *result.response;
  // An answer cut off while its body arrived was not completed either.
  if (response.body_error) return Error{"Error conectando con Google Translate: " + *response.body_error};
  if (response.status < 200 || response.status > 299) {
    return Error{"Google Translate respondió HTTP " + status_with_reason(response.status)};
  }

  Json answer;
  try {
    answer = Json::parse(response.body);
  } catch (const std::exception& e) {
    return Error{std::string("Error leyendo respuesta de traducción: ") + e.what()};
  }
  const std::string joined = translated_segments(answer);
  const std::string_view translated = trim_space(joined);
  // Unlike a blank input, an answer that yields only whitespace is an error.
  if (translated.empty()) return Error{"No se recibió texto traducido"};
  return std::string(translated);
}

}  // namespace zelvra
