#include "net/http_status.h"

#include <gtest/gtest.h>

namespace zelvra {
namespace {

TEST(HttpStatus, NumberAndStandardReason) {
  struct Case {
    long code;
    const char* want;
  };
  const Case cases[] = {
      {100, "100 Continue"},
      {200, "200 OK"},
      {304, "304 Not Modified"},
      {404, "404 Not Found"},
      {429, "429 Too Many Requests"},
      {451, "451 Unavailable For Legal Reasons"},
      {500, "500 Internal Server Error"},
      {511, "511 Network Authentication Required"},
      // Codes without a registered phrase keep just the number.
      {0, "0"},
      {99, "99"},
      {306, "306"},
      {499, "499"},
      {599, "599"},
      {-1, "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(status_with_reason(c.code), c.want) << c.code;
}

}  // namespace
}  // namespace zelvra
