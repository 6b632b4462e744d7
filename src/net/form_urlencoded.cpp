// application/x-www-form-urlencoded parsing and serialisation (declared in net/url.h).
#include "net/percent_encoding.h"
#include "net/url.h"
#include "text/utf8.h"

namespace zelvra {

namespace {

std::string decode_form_text(std::string_view s) {
  // Plus becomes space before percent decoding, so an encoded "%2B" still ends up as a literal
  // plus.
  std::string plus_as_space(s);
  for (char& c : plus_as_space) {
    if (c == '+') c = ' ';
  }
  // Percent decoding can yield bytes that are not valid UTF-8, so the text is passed through
  // repair_utf8.
  return repair_utf8(percent_decode(plus_as_space));
}

}  // namespace

FormPairs form_decode(std::string_view input) {
  FormPairs pairs;
  while (!input.empty()) {
    const auto amp = input.find('&');
    const std::string_view piece = input.substr(0, amp);
    input = amp == std::string_view::npos ? std::string_view() : input.substr(amp + 1);
    // Empty pieces, as in "a=1&&b=2" or a trailing "&", add no pair.
    if (piece.empty()) continue;
    const auto eq = piece.find('=');
    const std::string_view name = piece.substr(0, eq);
    // Only the first "=" splits: "a=b=c" gives ("a", "b=c"), and "flag" gives ("flag", "").
    const std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    pairs.emplace_back(decode_form_text(name), decode_form_text(value));
  }
  return pairs;
}

std::string form_encode_component(std::string_view text) {
  return percent_encode(text, EncodeSet::kFormUrlencoded);
}

std::string form_encode(const FormPairs& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    // The separator goes only between pairs, so an empty list encodes to "".
    if (!out.empty()) out += '&';
    percent_encode_append(out, name, EncodeSet::kFormUrlencoded);
    out += '=';
    percent_encode_append(out, value, EncodeSet::kFormUrlencoded);
  }
  return out;
}

}  // namespace zelvra
