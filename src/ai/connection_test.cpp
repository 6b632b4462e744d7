/*
 * Runs the settings-page test prompt through call_ai. A reply becomes a confirmation quoting its
 * start, and an error passes through as its text.
 */
#include "ai/connection_test.h"

#include "ai/call_ai.h"
#include "text/unicode.h"
#include "text/utf8.h"

namespace zelvra {

std::string connection_confirmation(const AiReply& reply) {
  // The reply is trimmed first, then cut by characters rather than bytes.
  const std::string_view quoted = utf8_prefix(trim_space(reply.text), kConnectionTestQuoteChars);
  return "Conexión verificada con " + reply.proveedor + ": \"" + std::string(quoted) + "\"";
}

Result<std::string> test_ai_connection(const Ajustes& ajustes, const Endpoints& endpoints) {
  auto reply = call_ai(ajustes, kConnectionTestSystem, kConnectionTestUser, endpoints);
  if (!reply) return Error{reply.error()};
  return connection_confirmation(*reply);
}

}  // namespace zelvra
