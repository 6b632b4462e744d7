// HTTP status codes as the error texts show them: the number and its standard reason phrase.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelvra {

// The standard reason phrase of `code` ("Too Many Requests" for 429); nothing when unknown.
std::optional<std::string_view> reason_phrase(long code);

// "429 Too Many Requests"; just "599" for a code without a standard phrase.
std::string status_with_reason(long code);

}  // namespace zelvra
