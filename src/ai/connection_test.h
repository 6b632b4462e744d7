// The connection test of the settings page: one minimal prompt through call_ai with the settings
// as the form holds them (nothing is read from or written to the database).
#pragma once

#include <string>
#include <string_view>

#include "ai/ai_reply.h"
#include "core/result.h"
#include "net/endpoints.h"
#include "storage/ajustes.h"

namespace zelvra {

inline constexpr std::string_view kConnectionTestSystem = "Responde únicamente con la palabra OK.";
inline constexpr std::string_view kConnectionTestUser = "Prueba de conexión.";
// Characters of the reply quoted in the confirmation.
inline constexpr size_t kConnectionTestQuoteChars = 40;

// "Conexión verificada con {proveedor}: \"{first 40 characters of the trimmed reply}\"". Any reply
// confirms the connection; its content is not judged.
std::string connection_confirmation(const AiReply& reply);

// The confirmation, or call_ai's error text unchanged.
Result<std::string> test_ai_connection(const Ajustes& ajustes, const Endpoints& endpoints);

}  // namespace zelvra
