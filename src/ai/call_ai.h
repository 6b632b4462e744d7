// The one entry to every AI provider of the program.
//
// call_ai sends a system text and a user text to the provider named by the ai_provider setting
// (compared exactly: no trimming, case matters) and answers the model's text with the label that
// names provider and model. At most one request is sent (one HTTP request on a client of its own
// with a 60-second limit, or one run of a command-line tool); nothing is retried or stored.
//
// The user's key is sent only to the provider that needs it, in the header or query member of its
// protocol; requests that carry it follow no redirect to another origin, and no error text ever
// holds it. Local servers (Ollama, LM Studio) never receive it.
#pragma once

#include <string_view>

#include "ai/ai_reply.h"
#include "core/result.h"
#include "net/endpoints.h"
#include "storage/ajustes.h"

namespace zelvra {

inline constexpr unsigned kAiTimeoutSeconds = 60;

inline constexpr std::string_view kAiDisabled =
    "IA desactivada. Elige un proveedor en Ajustes (ChatGPT Plus, Claude Pro, Gemini Antigravity, APIs o Local).";

// Errors: the provider's missing-key message (before any request), the disabled-provider text for
// an unknown provider ("none" and the empty value included), or the error of the provider's request.
Result<AiReply> call_ai(const Ajustes& ajustes, std::string_view system, std::string_view user,
                        const Endpoints& endpoints);

}  // namespace zelvra
